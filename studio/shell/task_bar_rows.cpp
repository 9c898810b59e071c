/*
 * Makes one row per non-null, visible window, in input order, from its title and native window id.
 */
#include "task_bar_rows.h"

#include <QWidget>

namespace pixmoor {

QList<TaskBarRow> TaskBarRows(const QList<QWidget*>& loadedWindows)
{
    QList<TaskBarRow> rows;
    for (QWidget* window : loadedWindows) {
        if (window && window->isVisible())
            rows.append({window->windowTitle(), static_cast<quint64>(window->winId())});
    }
    return rows;
}

} // namespace pixmoor
