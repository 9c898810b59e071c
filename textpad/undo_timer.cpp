/*
 * Backs UndoTimer with a QTimer: timeouts reach the handler through fire(), and restart resets the
 * interval to kUndoPauseMs each time.
 */
#include "undo_timer.h"

namespace ink {

QtUndoTimer::QtUndoTimer()
{
    m_timer.setInterval(kUndoPauseMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { fire(); });
}

void QtUndoTimer::restart()
{
    m_timer.stop();
    m_timer.setInterval(kUndoPauseMs);
    m_timer.start();
}

void QtUndoTimer::stop()
{
    m_timer.stop();
}

bool QtUndoTimer::isActive() const
{
    return m_timer.isActive();
}

} // namespace ink
