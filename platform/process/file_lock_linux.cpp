#include "file_lock.h"

#include <QFile>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ks::platform {
namespace {

// Never blocks: a FIFO at the path must not stall the window thread.
int openWithoutWaiting(const QByteArray& path, int flags)
{
    int fd;
    do {
        fd = ::open(path.constData(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool isRegular(int fd, struct stat* info)
{
    return ::fstat(fd, info) == 0 && S_ISREG(info->st_mode);
}

// True when the open file is still the one the path names (a holder may have removed it
// between our open and our lock).
bool stillAtPath(const QByteArray& path, const struct stat& opened)
{
    struct stat current {};
    return ::lstat(path.constData(), &current) == 0 && current.st_dev == opened.st_dev &&
           current.st_ino == opened.st_ino;
}

} // namespace

ExclusiveFileLock::ExclusiveFileLock(const QString& path) : m_path(path)
{
}

ExclusiveFileLock::~ExclusiveFileLock()
{
    unlock();
}

ExclusiveFileLock::Result ExclusiveFileLock::lock(int timeoutMs)
{
    if (m_fd >= 0)
        return Result::Locked;
    const QByteArray path = QFile::encodeName(m_path);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const int fd = openWithoutWaiting(path, O_RDWR | O_CREAT);
        if (fd < 0)
            return Result::Unusable;
        struct stat opened {};
        if (!isRegular(fd, &opened)) {
            ::close(fd);
            return Result::Unusable;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (stillAtPath(path, opened)) {
                m_fd = fd;
                return Result::Locked;
            }
            ::close(fd);
            continue;
        }
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK && error != EINTR)
            return Result::Unusable;
        if (std::chrono::steady_clock::now() >= deadline)
            return Result::Busy;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void ExclusiveFileLock::unlock()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so whoever opened it meanwhile sees it gone and opens afresh.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

bool RemoveAbandonedLockFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = openWithoutWaiting(name, O_RDONLY);
    if (fd < 0)
        return errno == ENOENT;
    struct stat opened {};
    if (!isRegular(fd, &opened)) {
        ::close(fd);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillAtPath(name, opened))
        ::unlink(name.constData());
    ::close(fd);
    return true;
}

} // namespace ks::platform
