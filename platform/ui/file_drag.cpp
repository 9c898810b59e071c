/*
 * Gives files dragged out of the program to other programs as a list of local file URLs, and runs
 * Qt's drag for them.
 */
#include "file_drag.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QUrl>

namespace ks::platform {

QMimeData* FileDragData(const QStringList& paths)
{
    QList<QUrl> urls;
    urls.reserve(paths.size());
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

bool PastDragDistance(const QPoint& pressed, const QPoint& now)
{
    // Measured as the Manhattan length of the pointer's travel against the platform's start
    // distance.
    return (now - pressed).manhattanLength() >= QApplication::startDragDistance();
}

Qt::DropAction DragFilesOut(QObject* source, const QStringList& paths)
{
    if (paths.isEmpty())
        return Qt::IgnoreAction;
    // Qt's drag deletes itself when it ends; Shift turns the copy into a move.
    auto* drag = new QDrag(source);
    drag->setMimeData(FileDragData(paths));
    // Copy is the default action and move is also allowed. exec returns only when the drag ends,
    // with the target's action.
    return drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

} // namespace ks::platform
