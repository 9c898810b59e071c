#pragma once
// Size and times of the files of one folder, one statx call each relative to the open
// folder: a list of 100 000 files reads them without walking the folder's path every time.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ks::platform {

// File names are bytes; most are UTF-8, some come from other systems in another encoding.
// A byte that is not part of valid UTF-8 is kept in the text as the lone surrogate
// U+DC80 + byte (as Python does), so the name goes back to the same bytes. Qt's own
// conversion turns such bytes into U+FFFD, which names no file.
QString PathFromNative(const QByteArray& bytes);
QByteArray NativePath(const QString& path);
// The name for the eye: a kept byte shows as its Latin-1 letter, or U+FFFD below 0xA0.
QString ReadableName(const QString& name);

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
