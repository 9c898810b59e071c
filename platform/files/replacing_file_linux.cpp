#include "replacing_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ks::platform {
namespace {

// Room for the dot, ".saving-" and six letters within a name's 255 bytes.
constexpr qsizetype kMaxNameBytes = 240;

QByteArray randomLetters()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray out(6, Qt::Uninitialized);
    for (char& letter : out)
        letter = letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))];
    return out;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Takes away the temporaries of writers that are gone: a live one holds its file's lock.
void removeLeftovers(const QByteArray& folder, const QByteArray& prefix)
{
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(prefix) || name.size() != prefix.size() + 6)
            continue;
        const int fd =
            ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(opened, named))
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace

// Writes straight to the descriptor and keeps the errno of a failed write, which QFile
// words only as "Unknown error" for some (a file size limit).
class ReplacingFile::Device : public QIODevice {
public:
    explicit Device(int fd) : m_fd(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    int failure = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        qint64 done = 0;
        while (done < length) {
            const ssize_t step = ::write(m_fd, data + done, size_t(length - done));
            if (step < 0 && errno == EINTR)
                continue;
            if (step <= 0) {
                failure = step < 0 ? errno : ENOSPC;
                setErrorString(qt_error_string(failure));
                return -1;
            }
            done += step;
        }
        return done;
    }

private:
    int m_fd;
};

ReplacingFile::ReplacingFile(const QString& path)
{
    // Follow links as far as they go, so the link stays and the file it names is replaced.
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    m_path = info.isSymLink() ? path : info.absoluteFilePath();
    m_folder = QFile::encodeName(QFileInfo(m_path).absolutePath());
    m_prefix =
        '.' + QFile::encodeName(QFileInfo(m_path).fileName()).left(kMaxNameBytes) + ".saving-";
}

ReplacingFile::~ReplacingFile()
{
    discard();
}

int ReplacingFile::errorCode() const
{
    return m_errorCode == 0 && m_device ? m_device->failure : m_errorCode;
}

QString ReplacingFile::errorString() const
{
    if (m_errorString.isEmpty() && m_device && m_device->failure != 0)
        return qt_error_string(m_device->failure);
    return m_errorString;
}

QIODevice& ReplacingFile::device()
{
    if (!m_device)
        m_device = std::make_unique<Device>(-1); // not open: every write fails
    return *m_device;
}

void ReplacingFile::fail(int code, const QString& why)
{
    m_errorCode = code;
    m_errorString = why.isEmpty() ? qt_error_string(code) : why;
}

void ReplacingFile::discard()
{
    m_device.reset();
    if (!m_named.isEmpty())
        ::unlink(m_named.constData());
    m_named.clear();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool ReplacingFile::open()
{
    discard();
    m_errorCode = 0;
    m_errorString.clear();
    const QByteArray target = QFile::encodeName(m_path);
    struct stat existing {};
    const bool exists = ::stat(target.constData(), &existing) == 0;
    if (exists && ::access(target.constData(), W_OK) != 0) {
        fail(errno);
        return false;
    }
    removeLeftovers(m_folder, m_prefix);

    // Unnamed: nothing to be seen in the folder until it is complete.
    m_fd = ::open(m_folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    const bool canLink = ::access("/proc/self/fd", X_OK) == 0;
    if (m_fd >= 0 && !canLink) {
        ::close(m_fd);
        m_fd = -1;
        errno = EOPNOTSUPP;
    }
    if (m_fd < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            fail(errno);
            return false;
        }
        for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
            const QByteArray name = m_folder + '/' + m_prefix + randomLetters();
            m_fd = ::open(name.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
            if (m_fd >= 0)
                m_named = name;
            else if (errno != EEXIST)
                break;
        }
        if (m_fd < 0) {
            fail(errno);
            return false;
        }
    }
    // Held until the end, so the next writer knows this file is not left over.
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    if (exists)
        ::fchmod(m_fd, existing.st_mode & 07777);
    m_device = std::make_unique<Device>(m_fd);
    return true;
}

bool ReplacingFile::commit()
{
    if (m_fd < 0) {
        if (m_errorString.isEmpty())
            fail(EBADF);
        return false;
    }
    // A write that failed (a full disk) is told here.
    if (m_device && m_device->failure != 0) {
        fail(m_device->failure);
        discard();
        return false;
    }
    // On the disk before the name moves, so a power cut cannot leave an empty file.
    if (::fdatasync(m_fd) != 0 && errno != EINVAL) {
        fail(errno);
        discard();
        return false;
    }
    if (m_named.isEmpty()) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        for (int attempt = 0; attempt < 16 && m_named.isEmpty(); ++attempt) {
            const QByteArray name = m_folder + '/' + m_prefix + randomLetters();
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(),
                         AT_SYMLINK_FOLLOW) == 0)
                m_named = name;
            else if (errno != EEXIST)
                break;
        }
        if (m_named.isEmpty()) {
            fail(errno);
            discard();
            return false;
        }
    }
    if (::rename(m_named.constData(), QFile::encodeName(m_path).constData()) != 0) {
        fail(errno);
        discard();
        return false;
    }
    m_named.clear();
    ::close(m_fd);
    m_fd = -1;
    return true;
}

} // namespace ks::platform
