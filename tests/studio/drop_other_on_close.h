#pragma once
// For tests of loops that close windows one after another while events run: when one of two
// windows is asked to close, the other is deleted as soon as events run.

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace testing {

class DropOtherOnClose : public QObject {
public:
    DropOtherOnClose(QWidget* first, QWidget* second) : m_first(first), m_second(second)
    {
        first->installEventFilter(this);
        second->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && !dropped) {
            dropped = true;
            other = watched == m_first ? m_second : m_first;
            QTimer::singleShot(0, other, [target = other] { delete target; });
        }
        return false;
    }
    bool dropped = false;
    QPointer<QWidget> other;

private:
    QPointer<QWidget> m_first;
    QPointer<QWidget> m_second;
};

} // namespace testing
