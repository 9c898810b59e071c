/*
 * Opens one folder once and answers every lookup relative to its descriptor, which the destructor
 * closes. fileNames reads the folder through a duplicate descriptor; stat runs one statx per name
 * against the same descriptor.
 */
#include "folder_stat.h"

#include <QFile>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ks::platform {
namespace {

qint64 milliseconds(const statx_timestamp& at)
{
    // Sub-millisecond nanoseconds are dropped: 2 s and 1 500 000 ns give 2001.
    return at.tv_sec * 1000 + at.tv_nsec / 1000000;
}

} // namespace

FolderStat::FolderStat(const QString& folder)
{
    // On failure m_fd stays -1, and every call then returns an empty list or false.
    m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

FolderStat::~FolderStat()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QStringList FolderStat::fileNames() const
{
    QStringList names;
    if (m_fd < 0)
        return names;
    // fdopendir takes the descriptor over; read through a duplicate so ours stays open.
    const int reading = ::dup(m_fd);
    DIR* folder = reading >= 0 ? ::fdopendir(reading) : nullptr;
    if (!folder) {
        if (reading >= 0)
            ::close(reading);
        return names;
    }
    ::rewinddir(folder);
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            // Flags 0 follow links: a link to a regular file counts, a broken link does not.
            regular = ::fstatat(m_fd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
        }
        if (regular)
            names << QFile::decodeName(entry->d_name);
    }
    ::closedir(folder);
    return names;
}

bool FolderStat::stat(const QString& name, FileStat& out) const
{
    if (m_fd < 0)
        return false;
    struct statx info {};
    const unsigned mask = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_ATIME | STATX_BTIME;
    if (::statx(m_fd, QFile::encodeName(name).constData(), AT_STATX_SYNC_AS_STAT, mask, &info) !=
            0 ||
        !S_ISREG(info.stx_mode))
        return false;
    out.size = static_cast<qint64>(info.stx_size);
    out.writtenMs = milliseconds(info.stx_mtime);
    out.accessedMs = milliseconds(info.stx_atime);
    // The birth time is only trusted when statx reports filling it.
    out.hasCreated = (info.stx_mask & STATX_BTIME) != 0;
    out.createdMs = out.hasCreated ? milliseconds(info.stx_btime) : 0;
    return true;
}

} // namespace ks::platform
