#pragma once
// Binding file extensions to the suite's programs for the current user. On Linux this is
// the freedesktop way: a desktop entry per program, the extension's MIME type (a type of our
// own in the suite's MIME package where the database has none), the program made the type's
// default in mimeapps.list, a type icon in the hicolor theme, and the desktop told.

#include "xdg_desktop_entry.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace ks::platform {

struct ExtensionToBind {
    QString extension;   // without the dot: "jpg"
    QString displayName; // "Image File (jpg)"
    bool image = false;  // our own type for it is image/..., else application/...
    QImage icon;         // the type's icon; null: none
};

struct ProgramBinding {
    DesktopProgram program;
    QImage programIcon; // installed under the entry's icon name; null: none
    QList<ExtensionToBind> extensions;
};

struct BoundExtension {
    QString extension;
    QString mimeType;
    QString desktopFile;
    QString previousDefault; // the type's default entry before this write; empty: none
};

struct BindResult {
    QList<BoundExtension> bound;
    QStringList errors; // one line each; empty when everything was written
};

// Where the files go; by default $XDG_DATA_HOME and $XDG_CONFIG_HOME.
struct XdgFolders {
    QString dataHome;
    QString configHome;
    static XdgFolders Current();
};

// "image/x-kelbrin-pic": the type the suite's package declares for an extension.
QString OwnMimeType(const QString& extension, bool image);
// The type an extension is bound through: the shared database's type for that name, or ours
// where the database has none.
QString MimeTypeForExtension(const QString& extension, bool image);
// The icon name given to a type: "kelbrin-image-jpeg".
QString TypeIconName(const QString& mimeType);

// Writes everything for the given programs. Nothing at all is touched when no extension
// is given, or when the user's mimeapps.list is there but cannot be read (reported); a
// program that is not there is reported and passed over. Each other failing step is
// reported and the next one still runs.
BindResult BindExtensions(const QList<ProgramBinding>& programs,
                          const XdgFolders& folders = XdgFolders::Current());

} // namespace ks::platform
