#include "file_associations.h"
#include "platform/files/replacing_file.h"
#include "platform/process/desktop_tool.h"
#include "xdg_mime_package.h"
#include "xdg_mimeapps.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace ks::platform {
namespace {

constexpr int kToolTimeoutMs = 60000;
constexpr int kTypeIconSize = 48;
constexpr int kProgramIconSize = 64;
const QString kPackageName = QStringLiteral("kelbrin-studio.xml");
const QString kOwnPrefix = QStringLiteral("x-kelbrin-");

// Runs a tool to its end; the error line, or empty when it succeeded.
QString RunTool(const QString& tool, const QStringList& arguments, QString* output = nullptr)
{
    return RunDesktopTool(tool, arguments, output, kToolTimeoutMs);
}

// Written through a temporary file beside it, so a failed write leaves the old file whole.
QString WriteFile(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("Could not create the folder of ") + path;
    ReplacingFile file(path);
    if (!file.open() || file.device().write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("Could not write ") + path + QStringLiteral(": ") +
               file.errorString();
    return {};
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file that is there but cannot be read is no empty file: what it holds would be lost when
// it is written back. The error line, or empty when it was read or is not there.
QString ReadExistingFile(const QString& path, QByteArray& bytes)
{
    bytes.clear();
    if (!QFileInfo::exists(path))
        return {};
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return {};
    }
    return QStringLiteral("Could not read %1 (%2), so nothing was written.")
        .arg(path, file.errorString());
}

QString WriteIcon(const QString& path, const QImage& icon, int size)
{
    const QImage scaled =
        icon.size() == QSize(size, size)
            ? icon
            : icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!scaled.save(&buffer, "PNG"))
        return QStringLiteral("Could not make the icon ") + path;
    return WriteFile(path, bytes);
}

void Note(QStringList& errors, const QString& error)
{
    if (!error.isEmpty() && !errors.contains(error))
        errors << error;
}

// The default entry of a type as the desktop resolves it now.
QString CurrentDefault(const QString& mimeType, const QByteArray& userMimeApps)
{
    QString answer;
    if (RunTool(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), mimeType}, &answer)
            .isEmpty())
        return answer.section(QLatin1Char('\n'), 0, 0).trimmed();
    return DefaultInMimeApps(userMimeApps, mimeType);
}

} // namespace

XdgFolders XdgFolders::Current()
{
    return {QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)};
}

QString OwnMimeType(const QString& extension, bool image)
{
    return (image ? QStringLiteral("image/") : QStringLiteral("application/")) + kOwnPrefix +
           extension.toLower();
}

QString MimeTypeForExtension(const QString& extension, bool image)
{
    // The database's own type even for a suite format it names otherwise (ief, pcf): readers
    // that take an extension's first type from the system's globs (xdg-mime's) would never
    // see a type of ours for it, and the file would not open with the program.
    const QList<QMimeType> known =
        QMimeDatabase().mimeTypesForFileName(QStringLiteral("a.") + extension);
    for (const QMimeType& type : known) {
        // A type of our own package says nothing about what the database holds.
        if (!type.name().contains(kOwnPrefix))
            return type.name();
    }
    return OwnMimeType(extension, image);
}

QString TypeIconName(const QString& mimeType)
{
    QString name = mimeType;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return QStringLiteral("kelbrin-") + name;
}

BindResult BindExtensions(const QList<ProgramBinding>& programs, const XdgFolders& folders)
{
    BindResult result;
    const bool anything =
        std::any_of(programs.begin(), programs.end(),
                    [](const ProgramBinding& p) { return !p.extensions.isEmpty(); });
    if (!anything)
        return result;

    const QString applications = folders.dataHome + QStringLiteral("/applications");
    const QString mimeFolder = folders.dataHome + QStringLiteral("/mime");
    const QString hicolor = folders.dataHome + QStringLiteral("/icons/hicolor");
    const QString mimeAppsPath = folders.configHome + QStringLiteral("/mimeapps.list");
    // Read before anything is written: a list that cannot be read stops the whole binding.
    QByteArray userMimeApps;
    Note(result.errors, ReadExistingFile(mimeAppsPath, userMimeApps));
    if (!result.errors.isEmpty())
        return result;

    QList<MimePackageType> packageTypes;
    QList<MimeDefault> defaults;
    QHash<QString, QString> previous; // by type: asked once, before anything changes
    QStringList iconed;
    const QMimeDatabase database;

    for (const ProgramBinding& binding : programs) {
        if (binding.extensions.isEmpty())
            continue;
        const DesktopProgram& program = binding.program;
        // A default that names a program which is not there would leave the files unopened.
        if (!QFileInfo(program.executable).isExecutable()) {
            Note(result.errors,
                 program.name + QStringLiteral(" could not be located: ") + program.executable);
            continue;
        }
        QStringList types;
        for (const ExtensionToBind& ext : binding.extensions) {
            const QString type = MimeTypeForExtension(ext.extension, ext.image);
            const bool own = type.contains(kOwnPrefix);
            if (!previous.contains(type))
                previous.insert(type, CurrentDefault(type, userMimeApps));
            MimePackageType entry{type, {}, {}, {}};
            if (own) {
                entry.comment = ext.displayName;
                entry.globs << QStringLiteral("*.") + ext.extension.toLower();
            } else {
                // The user's definition of a known type is read before the system's: it
                // carries the database's description so that nothing goes missing.
                entry.comment = database.mimeTypeForName(type).comment();
            }
            // One icon per type: the first of its extensions in the list (jpg, not jpe).
            if (!ext.icon.isNull() && !iconed.contains(type)) {
                iconed << type;
                entry.icon = TypeIconName(type);
                Note(result.errors, WriteIcon(QStringLiteral("%1/%2x%2/mimetypes/%3.png")
                                                  .arg(hicolor)
                                                  .arg(kTypeIconSize)
                                                  .arg(entry.icon),
                                              ext.icon, kTypeIconSize));
            }
            if (own || !entry.icon.isEmpty())
                packageTypes << entry;
            if (!types.contains(type))
                types << type;
            defaults.append({type, program.desktopFile()});
            result.bound.append({ext.extension, type, program.desktopFile(), previous.value(type)});
        }
        if (!binding.programIcon.isNull() && !program.icon.isEmpty())
            Note(result.errors, WriteIcon(QStringLiteral("%1/%2x%2/apps/%3.png")
                                              .arg(hicolor)
                                              .arg(kProgramIconSize)
                                              .arg(program.icon),
                                          binding.programIcon, kProgramIconSize));
        // Types bound earlier stay listed, so their defaults keep pointing at a valid entry.
        const QString entryPath = applications + QLatin1Char('/') + program.desktopFile();
        QStringList listed = MimeTypesOfEntry(QString::fromUtf8(ReadFile(entryPath)));
        for (const QString& type : types) {
            if (!listed.contains(type))
                listed << type;
        }
        Note(result.errors, WriteFile(entryPath, DesktopEntryText(program, listed).toUtf8()));
    }

    if (!packageTypes.isEmpty()) {
        const QString packagePath = mimeFolder + QStringLiteral("/packages/") + kPackageName;
        const QList<MimePackageType> merged =
            MergeMimePackage(ReadMimePackage(ReadFile(packagePath)), packageTypes);
        const QString error = WriteFile(packagePath, WriteMimePackage(merged));
        Note(result.errors, error);
        if (error.isEmpty())
            Note(result.errors, RunTool(QStringLiteral("update-mime-database"), {mimeFolder}));
    }

    Note(result.errors, WriteFile(mimeAppsPath, MergeMimeApps(userMimeApps, defaults)));
    Note(result.errors, RunTool(QStringLiteral("update-desktop-database"), {applications}));
    if (QFileInfo::exists(hicolor + QStringLiteral("/icon-theme.cache")))
        Note(result.errors,
             RunTool(QStringLiteral("gtk-update-icon-cache"),
                     {QStringLiteral("-f"), QStringLiteral("-t"), QStringLiteral("-q"), hicolor}));
    return result;
}

} // namespace ks::platform
