#include "file_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace ks {
namespace {

constexpr QChar kSeparator = QLatin1Char('/');

FileHelperUi& ui()
{
    static FileHelperUi instance;
    return instance;
}

void tell(const QString& text)
{
    if (ui().showMessage)
        ui().showMessage(text);
}

} // namespace

FileHelperState& FileHelpers()
{
    static FileHelperState state;
    return state;
}

void SetFileHelperUi(FileHelperUi newUi)
{
    ui() = std::move(newUi);
}

QString AddSeparator(const QString& path)
{
    return path.endsWith(kSeparator) ? path : path + kSeparator;
}

QString SplitPath(const QString& path, int mode)
{
    const qsizetype last = path.lastIndexOf(kSeparator);
    switch (mode) {
    case 1:
        return last < 0 ? QString() : path.left(last + 1);
    case 2:
        return last < 0 ? path : path.mid(last + 1);
    default:
        tell(QStringLiteral("There was an error, please contact Korvane as to reagrad a 0026 "
                            "error. Thank You"));
        return {};
    }
}

QString FolderPart(const QString& path)
{
    return SplitPath(path, 1);
}

QString FileNamePart(const QString& path)
{
    return SplitPath(path, 2);
}

QString ParentFolder(const QString& path)
{
    // A folder at the top of the tree ("/", "/a/") has no parent worth climbing to.
    const QString folder = SplitPath(path, 1);
    if (folder.size() < 4)
        return path;
    return SplitPath(folder.chopped(1) + QStringLiteral(".tmp"), 1);
}

QString ExtensionOf(const QString& path)
{
    const QString name = FileNamePart(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot alone (".bashrc") marks a hidden file, not an extension.
    if (dot <= 0)
        return {};
    return name.mid(dot + 1);
}

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QFileInfo(path).isFile();
}

bool FolderExists(const QString& path)
{
    if (path.trimmed().isEmpty() || !path.startsWith(kSeparator))
        return false;
    const QFileInfo info(path);
    // Changing into the folder needs it to be a folder we may enter.
    return info.isDir() && info.isExecutable();
}

bool CopyFileTo(const QString& source, const QString& target)
{
    FileHelpers().lastCopyFolder = FolderPart(target);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Write beside the target and rename, so an existing target is replaced whole or not at all.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[1 << 16];
    for (;;) {
        const qint64 got = in.read(buffer, sizeof(buffer));
        if (got < 0) {
            out.cancelWriting();
            return false;
        }
        if (got == 0)
            break;
        if (out.write(buffer, got) != got) {
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit())
        return false;
    QFile::setPermissions(target, in.permissions());
    return true;
}

bool MoveFileTo(const QString& oldPath, const QString& newPath)
{
    FileHelpers().lastMoveFolder = FolderPart(newPath);
    // QFile::rename never replaces an existing file, and copies across file systems.
    return QFile::rename(oldPath, newPath);
}

bool DeleteToBin(const QString& path, bool toRecycleBin)
{
    if (!QFileInfo::exists(path))
        return false;
    if (toRecycleBin)
        return QFile::moveToTrash(path);
    const QString question = QStringLiteral("Are you sure you want to permanently delete \"%1\"?")
                                 .arg(FileNamePart(path));
    if (!ui().confirm || !ui().confirm(question))
        return false;
    return QFile::remove(path);
}

bool GetFileInfo(const QString& path, FileInfoRecord& record)
{
    record.fullPath = path;
    record.fileName = FileNamePart(path);
    record.folder = FolderPart(path);
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return false;
    record.size = info.size();
    record.written = info.lastModified();
    record.accessed = info.lastRead();
    // Not every file system records a birth time; the last status change is the nearest.
    record.created = info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime();
    QFile probe(path);
    return probe.open(QIODevice::ReadOnly);
}

QString SpecialFolder(SpecialFolderId id)
{
    QStandardPaths::StandardLocation location = QStandardPaths::HomeLocation;
    switch (id) {
    case SpecialFolderId::Desktop:
        location = QStandardPaths::DesktopLocation;
        break;
    case SpecialFolderId::Documents:
        location = QStandardPaths::DocumentsLocation;
        break;
    case SpecialFolderId::Pictures:
        location = QStandardPaths::PicturesLocation;
        break;
    case SpecialFolderId::Music:
        location = QStandardPaths::MusicLocation;
        break;
    case SpecialFolderId::Favorites:
        // The desktop has no favourites folder; the home folder is where bookmarks start.
        location = QStandardPaths::HomeLocation;
        break;
    }
    const QString folder = QStandardPaths::writableLocation(location);
    if (folder.isEmpty()) {
        tell(QStringLiteral("The special folder could not be found."));
        return {};
    }
    return AddSeparator(folder);
}

QString DesktopFolder()
{
    return SpecialFolder(SpecialFolderId::Desktop);
}

QString FavoritesFolder()
{
    return SpecialFolder(SpecialFolderId::Favorites);
}

QString MyDocumentsFolder()
{
    return SpecialFolder(SpecialFolderId::Documents);
}

QString WindowsFolder(bool withSeparator)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/kelbrin-studio");
    QDir().mkpath(folder);
    return withSeparator ? AddSeparator(folder) : folder;
}

} // namespace ks
