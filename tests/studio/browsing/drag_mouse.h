#pragma once
// The pointer moved with the left button held, as a user starting a drag does; QTest's own
// move carries no buttons on every platform.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace pixmoor {

inline void moveWithLeftButton(QWidget* widget, const QPoint& at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace pixmoor
