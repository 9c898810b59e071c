#pragma once
// A snapshot timer driven by the test's own clock: advance() moves time on and fires the
// timer when its 500 ms have run out, so undo timing is tested without waiting.

#include "textpad/undo_timer.h"

class ManualUndoTimer : public ink::UndoTimer {
public:
    void restart() override { m_deadline = m_now + ink::kUndoPauseMs; }
    void stop() override { m_deadline = -1; }
    bool isActive() const override { return m_deadline >= 0; }

    void advance(int ms)
    {
        m_now += ms;
        if (m_deadline >= 0 && m_now >= m_deadline)
            fire();
    }

private:
    qint64 m_now = 0;
    qint64 m_deadline = -1;
};
