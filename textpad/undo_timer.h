#pragma once
// The snapshot timer tUndo (500 ms). Behind a small interface so the history's timing can
// be driven by a test clock instead of real waiting.

#include <QTimer>
#include <functional>

namespace ink {

inline constexpr int kUndoPauseMs = 500;

class UndoTimer {
public:
    virtual ~UndoTimer() = default;
    // Switch off, set the interval, switch on.
    virtual void restart() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    void setTimeoutHandler(std::function<void()> handler) { m_handler = std::move(handler); }

protected:
    void fire()
    {
        if (m_handler)
            m_handler();
    }

private:
    std::function<void()> m_handler;
};

class QtUndoTimer : public UndoTimer {
public:
    QtUndoTimer();
    void restart() override;
    void stop() override;
    bool isActive() const override;

private:
    QTimer m_timer;
};

} // namespace ink
