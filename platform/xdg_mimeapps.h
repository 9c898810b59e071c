#pragma once
// The user's mimeapps.list as text: defaults set without touching any other line.

#include <QList>
#include <QString>

namespace ks::platform {

struct MimeDefault {
    QString mimeType;
    QString desktopId; // "kelbrin-pixmoor.desktop"
};

// Each type's line under [Default Applications] names the entry alone; under
// [Added Associations] the entry goes first in the type's list, the others stay after it.
// Missing sections and lines are added; every other line comes back as it was.
QString MergeMimeApps(const QString& text, const QList<MimeDefault>& defaults);

// The first entry named for the type under [Default Applications]; empty when none.
QString DefaultInMimeApps(const QString& text, const QString& mimeType);

} // namespace ks::platform
