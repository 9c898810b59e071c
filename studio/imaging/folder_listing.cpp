#include "folder_listing.h"

#include "platform/files/folder_stat.h"
#include "platform/image/readable_formats.h"

#include <QtConcurrent/QtConcurrentRun>
#include <sys/stat.h>

namespace pixmoor {
namespace {

// The folder's modification time in nanoseconds: it moves whenever a name is added, removed
// or renamed. -1 when the folder cannot be read.
qint64 folderStamp(const QString& folder)
{
    struct stat info {};
    if (::stat(ks::platform::NativePath(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return -1;
    return qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

} // namespace

FolderListing::FolderListing(QObject* parent) : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcher<Result>::finished, this, &FolderListing::finished);
}

// A read still running holds nothing of ours (the folder's name by value, its own result):
// a window closed meanwhile does not wait for it.
FolderListing::~FolderListing() = default;

std::optional<QStringList> FolderListing::current(const QString& folder) const
{
    if (folder.isEmpty() || folder != m_folder || m_stamp < 0 || folderStamp(folder) != m_stamp)
        return std::nullopt;
    return m_names;
}

void FolderListing::read(const QString& folder)
{
    if (m_watcher.isRunning() && m_readingFolder == folder)
        return;
    // The stamp is taken before the read: a change during it makes the next look read again.
    m_readingFolder = folder;
    m_watcher.setFuture(QtConcurrent::run([folder] {
        Result result;
        result.folder = folder;
        result.stamp = folderStamp(folder);
        result.names = ks::platform::ImageFolderNames(folder);
        return result;
    }));
}

void FolderListing::finished()
{
    // A read replaced by one of another folder reports that one only.
    const QFuture<Result> future = m_watcher.future();
    if (future.resultCount() == 0)
        return;
    Result result = future.result();
    if (result.folder != m_readingFolder)
        return;
    m_folder = result.folder;
    m_stamp = result.stamp;
    m_names = std::move(result.names);
    Q_EMIT listed(m_folder);
}

} // namespace pixmoor
