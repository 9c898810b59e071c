#pragma once
// Files dragged out of the suite's lists to other programs: their file URLs as
// text/uri-list, copied unless the user holds Shift, which moves them, as file managers do.

#include <QPoint>
#include <QStringList>
#include <Qt>

class QMimeData;
class QObject;

namespace ks::platform {

// The data other programs take dragged files from; the caller owns it.
QMimeData* FileDragData(const QStringList& paths);
// True once the pointer is the desktop's drag distance away from where the button went down.
bool PastDragDistance(const QPoint& pressed, const QPoint& now);
// Runs the drag from source until the user drops or cancels; what the target did.
Qt::DropAction DragFilesOut(QObject* source, const QStringList& paths);

} // namespace ks::platform
