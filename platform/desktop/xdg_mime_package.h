#pragma once
// The suite's package for the shared MIME database ($XDG_DATA_HOME/mime/packages): the types
// of its own extensions, and the icons it gives to types the database already has.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace ks::platform {

struct MimePackageType {
    QString mimeType;
    QString comment;   // display name; empty: none written
    QStringList globs; // "*.edb"
    QString icon;      // icon name; empty: none
};

QList<MimePackageType> ReadMimePackage(const QByteArray& xml); // empty for text that is not one
QByteArray WriteMimePackage(const QList<MimePackageType>& types);

// The package with the given types added, or their fields replaced where the new entry sets
// them; types it held before and not given stay as they were.
QList<MimePackageType> MergeMimePackage(QList<MimePackageType> held,
                                        const QList<MimePackageType>& given);

} // namespace ks::platform
