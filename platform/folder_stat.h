#pragma once
// Size and times of the files of one folder, one statx call each relative to the open
// folder: a list of 100 000 files reads them without walking the folder's path every time.

#include <QString>
#include <QStringList>

namespace ks::platform {

struct FileStat {
    qint64 size = 0;
    qint64 writtenMs = 0; // milliseconds since the epoch
    qint64 accessedMs = 0;
    qint64 createdMs = 0;
    bool hasCreated = false; // the file system keeps a birth time
};

class FolderStat {
public:
    explicit FolderStat(const QString& folder);
    ~FolderStat();
    FolderStat(const FolderStat&) = delete;
    FolderStat& operator=(const FolderStat&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // The names of the regular files (links followed), hidden ones left out, in no order:
    // one read of the folder, a stat only where the folder entry does not tell the type.
    QStringList fileNames() const;
    // False when the name is gone or not a regular file.
    bool stat(const QString& name, FileStat& out) const;

private:
    int m_fd = -1;
};

} // namespace ks::platform
