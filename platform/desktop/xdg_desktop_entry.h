#pragma once
// Desktop entries (the freedesktop "Desktop Entry" format) for the programs files open with.

#include <QString>
#include <QStringList>

namespace ks::platform {

struct DesktopProgram {
    QString id;         // file name without ".desktop": "kelbrin-pixmoor"
    QString name;       // "Pixmoor Studio"
    QString comment;    // one line
    QString categories; // "Graphics;Viewer;"
    QString executable; // full path
    QString icon;       // icon name
    QString desktopFile() const { return id + QStringLiteral(".desktop"); }
};

// One argument of Exec: quoted and escaped when the path holds a reserved character, then
// escaped once more as a string value; "%" doubled.
QString ExecArgument(const QString& argument);

QString DesktopEntryText(const DesktopProgram& program, const QStringList& mimeTypes);

// The MimeType list of an entry's text; empty when it has none.
QStringList MimeTypesOfEntry(const QString& text);

} // namespace ks::platform
