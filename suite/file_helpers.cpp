#include "file_helpers.h"

#include "platform/files/folder_stat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

using platform::NativePath;

bool makeFolder(const QByteArray& path)
{
    return ::mkdir(path.constData(), 0700) == 0 || errno == EEXIST;
}

// A trash folder we may use: a real folder (not a link) of ours.
bool ownFolder(const QByteArray& path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid();
}

QByteArray parentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// The trash for a file on device: the home trash when it is on the same file system (a
// move there is a rename), else the one at the top of the file's own file system.
QByteArray trashFor(const QByteArray& file, dev_t device)
{
    const QByteArray data =
        NativePath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QDir().mkpath(platform::PathFromNative(data));
    struct stat info {};
    if (::stat(data.constData(), &info) == 0 && info.st_dev == device) {
        // The user's own: it may be a link to a folder elsewhere.
        const QByteArray home = data + "/Trash";
        return makeFolder(home) && ::stat(home.constData(), &info) == 0 && S_ISDIR(info.st_mode)
                   ? home
                   : QByteArray();
    }
    QByteArray top = parentOf(file);
    while (top != "/") {
        const QByteArray up = parentOf(top);
        if (::stat(up.constData(), &info) != 0 || info.st_dev != device)
            break;
        top = up;
    }
    if (top == "/")
        top.clear();
    const QByteArray uid = QByteArray::number(::getuid());
    // A shared ".Trash" the administrator made (sticky, not a link) holds one folder a user.
    const QByteArray shared = top + "/.Trash";
    if (::lstat(shared.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        (info.st_mode & S_ISVTX)) {
        const QByteArray mine = shared + '/' + uid;
        if (makeFolder(mine) && ownFolder(mine))
            return mine;
    }
    const QByteArray mine = top + "/.Trash-" + uid;
    return makeFolder(mine) && ownFolder(mine) ? mine : QByteArray();
}

// The name in the trash for the nth try: "a.png", then "a.2.png", "a.3.png"...
QByteArray trashName(const QByteArray& name, int n)
{
    if (n == 1)
        return name;
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArray number = '.' + QByteArray::number(n);
    return dot > 0 ? name.left(dot) + number + name.mid(dot) : name + number;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}

// The desktop's trash: the information file is made first (exclusively, so two programs
// never take one name), then the file is moved in. Its path is written percent-encoded,
// byte for byte, so every desktop restores it to the same place.
bool moveToTrash(const QString& path)
{
    const QByteArray file = NativePath(QFileInfo(path).absoluteFilePath());
    struct stat info {};
    if (::lstat(file.constData(), &info) != 0)
        return false;
    const QByteArray trash = trashFor(file, info.st_dev);
    if (trash.isEmpty() || !makeFolder(trash + "/files") || !makeFolder(trash + "/info"))
        return false;
    const QByteArray entry =
        "[Trash Info]\nPath=" + file.toPercentEncoding("/") + "\nDeletionDate=" +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'hh:mm:ss")).toLatin1() +
        '\n';
    const QByteArray name = file.mid(file.lastIndexOf('/') + 1);
    for (int n = 1; n < 10000; ++n) {
        const QByteArray inTrash = trashName(name, n);
        const QByteArray infoPath = trash + "/info/" + inTrash + ".trashinfo";
        const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        const bool written = writeAll(fd, entry);
        ::close(fd);
        const QByteArray target = trash + "/files/" + inTrash;
        // Never over an entry another program put there since the info file was made.
        int moved = -1;
        int error = 0;
        if (written) {
            moved = ::renameat2(AT_FDCWD, file.constData(), AT_FDCWD, target.constData(),
                                RENAME_NOREPLACE);
            error = moved == 0 ? 0 : errno;
            if (moved != 0 && error == EINVAL) { // a file system that cannot promise that
                struct stat taken {};
                if (::lstat(target.constData(), &taken) == 0) {
                    error = EEXIST;
                } else {
                    moved = ::rename(file.constData(), target.constData());
                    error = moved == 0 ? 0 : errno;
                }
            }
        }
        if (moved == 0)
            return true;
        ::unlink(infoPath.constData());
        if (!written || error != EEXIST)
            return false;
    }
    return false;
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
    struct stat info {};
    return !path.isEmpty() && ::stat(NativePath(path).constData(), &info) == 0 &&
           S_ISREG(info.st_mode);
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
    struct stat info {};
    if (path.isEmpty() || ::lstat(NativePath(path).constData(), &info) != 0)
        return false;
    if (toRecycleBin)
        return moveToTrash(path);
    const QString question = QStringLiteral("Are you sure you want to permanently delete \"%1\"?")
                                 .arg(FileNamePart(path));
    if (!ui().confirm || !ui().confirm(question))
        return false;
    return ::unlink(NativePath(path).constData()) == 0;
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
