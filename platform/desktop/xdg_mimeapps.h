#pragma once
// The user's mimeapps.list as bytes: defaults set without touching any other line. The file
// may hold bytes that are not UTF-8 (another program's or an old locale's); they come back as
// they were.

#include <QByteArray>
#include <QList>
#include <QString>

namespace ks::platform {

struct MimeDefault {
    QString mimeType;
    QString desktopId; // "kelbrin-pixmoor.desktop"
};

// Each type's line under [Default Applications] names the entry alone; under
// [Added Associations] the entry goes first in the type's list, the others stay after it.
// Missing sections and lines are added; every other line comes back byte for byte.
QByteArray MergeMimeApps(const QByteArray& text, const QList<MimeDefault>& defaults);

// The first entry named for the type under [Default Applications]; empty when none.
QString DefaultInMimeApps(const QByteArray& text, const QString& mimeType);

} // namespace ks::platform
