#pragma once
// The task bar's rows: every visible studio window in load order, its caption and a number
// that identifies it.

#include "studio/studio_export.h"

#include <QList>
#include <QString>

class QWidget;

namespace pixmoor {

struct TaskBarRow {
    QString caption;
    quint64 id = 0;
    friend bool operator==(const TaskBarRow&, const TaskBarRow&) = default;
};

PIXMOOR_EXPORT QList<TaskBarRow> TaskBarRows(const QList<QWidget*>& loadedWindows);

} // namespace pixmoor
