#pragma once
// The files a user picks or drops to open: the open dialog, its file types, and which dropped
// files are pictures. The routing that opens them is image_open.h's.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QMimeData;
class QWidget;

namespace pixmoor {

// The open dialog's file types, the image types first and preselected. The one place the
// dialog takes them from.
QStringList ImageOpenFilters();
// A name the studio opens as an image (its extension is one of the image types).
bool IsImageFileName(const QString& name);
// The image files among dropped URLs: local files only, that exist, in the order dropped.
QStringList DroppedImageFiles(const QList<QUrl>& urls);
// The same for a drop's data; empty without a URL list.
QStringList DroppedImageFiles(const QMimeData* data);
// Asks for image files with Qt's own dialog over owner, starting in the folder used last
// (the Pictures folder the first time), and remembers the folder of the answer. Empty when
// cancelled.
QStringList AskImagesToOpen(QWidget* owner);

} // namespace pixmoor
