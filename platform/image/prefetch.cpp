/*
 * Keeps a small most-recently-used cache of images decoded ahead on a single-thread pool. ahead
 * replaces the list of wanted paths and starts one worker loop if none is running. The loop takes
 * paths one at a time under the mutex, decodes each outside it in run, and stores the result at
 * the front of the list, trimming by count and bytes. find compares the file's current size and
 * modification time with the stamp taken before decoding, and drops a stale entry. setFolder bumps
 * a generation number, so a decode that finishes for an earlier folder is thrown away instead of
 * stored.
 */
#include "prefetch.h"

#include "display_colour.h"
#include "platform/files/folder_stat.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <list>
#include <sys/stat.h>

namespace ks::platform {
namespace {

struct FileStamp {
    qint64 mtimeNs = -1;
    qint64 size = -1;
    bool operator==(const FileStamp&) const = default;
};

// Size and modification time in nanoseconds; for example, 2 s and 5 ns give 2000000005. A failed
// stat returns -1 for both, which run treats as unreadable and which never equals a real stamp in
// find.
FileStamp stampOf(const QString& path)
{
    struct stat info {};
    if (::stat(NativePath(path).constData(), &info) != 0)
        return {};
    return {qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
            qint64(info.st_size)};
}

} // namespace

// Everything the worker and the callers share; each member function reads and writes it only while
// holding mutex.
struct ImagePrefetch::State {
    struct Entry {
        QString path;
        FileStamp stamp;
        QSize box;
        DecodedImage decoded;
    };

    mutable QMutex mutex;
    int capacity = 4;
    qint64 maxBytes = 0;
    QString folder;
    // Bumped by each folder change; run compares it with the value taken when its path was handed
    // out.
    quint64 generation = 0;
    QStringList wanted;
    QSize box;
    std::list<Entry> entries; // newest use first
    bool running = false;
    int decoded = 0;

    // A linear search keyed by path and box only; find checks the stamp, not this search.
    std::list<Entry>::iterator findEntry(const QString& path, const QSize& size)
    {
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->path == path && it->box == size)
                return it;
        }
        return entries.end();
    }
    qint64 bytes() const
    {
        qint64 total = 0;
        for (const Entry& entry : entries) {
            total += entry.decoded.image.sizeInBytes();
            // When the display copy shares the decoded pixels (same cache key), they are counted
            // once.
            if (entry.decoded.display.cacheKey() != entry.decoded.image.cacheKey())
                total += entry.decoded.display.sizeInBytes(); // a converted copy
        }
        return total;
    }
    void trim()
    {
        // Drops entries from the least recently used end. The byte limit never removes the last
        // entry, so a single image larger than maxBytes is still held.
        while (!entries.empty() &&
               (int(entries.size()) > capacity || (entries.size() > 1 && bytes() > maxBytes)))
            entries.pop_back();
    }
    // The next path to decode, taken off the wanted list; empty when none is left.
    QString next()
    {
        // Paths already held at the current box are taken off the list without being decoded
        // again.
        while (!wanted.isEmpty()) {
            const QString path = wanted.takeFirst();
            if (findEntry(path, box) == entries.end())
                return path;
        }
        return {};
    }
};

ImagePrefetch::ImagePrefetch(int capacity, qint64 bytes, QObject* parent)
    : QObject(parent), m_state(std::make_shared<State>())
{
    // Capacity is at least 1; with 1, ahead keeps no paths, since it takes at most capacity - 1.
    m_state->capacity = std::max(1, capacity);
    m_state->maxBytes = bytes;
    // One worker: the neighbours come one after the other, nearest first, and the window
    // thread and the other core stay free.
    m_worker.setMaxThreadCount(1);
}

ImagePrefetch::~ImagePrefetch()
{
    // A folder change clears entries and wanted and bumps the generation, so a running decode's
    // result is discarded and the loop finds nothing more before waitForDone returns.
    setFolder(QStringLiteral("\n")); // no folder: drops what waits
    m_worker.waitForDone();
}

ImagePrefetch& ImagePrefetch::shared()
{
    // Built on the first call; the language makes this initialisation happen once, even across
    // threads.
    static ImagePrefetch prefetch;
    return prefetch;
}

void ImagePrefetch::setFolder(const QString& folder)
{
    const QMutexLocker lock(&m_state->mutex);
    if (folder == m_state->folder)
        return;
    m_state->folder = folder;
    ++m_state->generation;
    m_state->entries.clear();
    m_state->wanted.clear();
}

QString ImagePrefetch::folder() const
{
    const QMutexLocker lock(&m_state->mutex);
    return m_state->folder;
}

void ImagePrefetch::ahead(const QStringList& paths, const QSize& box)
{
    const QMutexLocker lock(&m_state->mutex);
    QStringList wanted;
    for (const QString& path : paths) {
        // Empty and repeated paths are skipped; with capacity 4, at most the first 3 distinct
        // paths are kept.
        if (!path.isEmpty() && !wanted.contains(path) && wanted.size() < m_state->capacity - 1)
            wanted << path;
    }
    // Those held already count as just used, nearest first, so they outlive older ones.
    for (auto it = wanted.crbegin(); it != wanted.crend(); ++it) {
        // Walking backwards and moving each one to the front leaves them in the order given: for
        // [a, b], b goes to the front first, then a goes ahead of it.
        const auto held = m_state->findEntry(*it, box);
        if (held != m_state->entries.end())
            m_state->entries.splice(m_state->entries.begin(), m_state->entries, held);
    }
    // Replacing the list drops any waiting path not named this time; a loop already running picks
    // up the new list and box on its next turn.
    m_state->wanted = wanted;
    m_state->box = box;
    // running is set and cleared under the same mutex, so a loop about to stop either sees the new
    // list or has already cleared running before this check.
    if (m_state->running || wanted.isEmpty() || box.isEmpty())
        return;
    m_state->running = true;
    m_worker.start([this] {
        for (;;) {
            QString path;
            QSize size;
            quint64 generation = 0;
            {
                const QMutexLocker inner(&m_state->mutex);
                path = m_state->box.isEmpty() ? QString() : m_state->next();
                if (path.isEmpty()) {
                    m_state->running = false;
                    return;
                }
                size = m_state->box;
                generation = m_state->generation;
            }
            // The decode runs without the lock, so find and ahead are not held up while it works.
            run(generation, path, size);
        }
    });
}

void ImagePrefetch::run(quint64 generation, const QString& path, const QSize& box)
{
    // The stamp is taken before decoding, so a change to the file during the decode makes the
    // stored entry a miss in find.
    const FileStamp stamp = stampOf(path);
    // A protected file needs its password: that open stays with the window.
    if (stamp.size < 0 || IsProtectedImageFile(path))
        return;
    DecodedImage decoded = DecodeImageFile(path, box);
    if (!decoded.ok() || decoded.locked)
        return;
    // The copy shown is made here too, so that stepping to it converts nothing.
    decoded.displayGeneration = DisplayColourGeneration();
    decoded.display = ToDisplayColours(decoded.image);
    {
        const QMutexLocker lock(&m_state->mutex);
        if (generation != m_state->generation)
            return; // another folder meanwhile
        // An entry for the same path and box stored meanwhile is replaced, so each key appears at
        // most once.
        const auto old = m_state->findEntry(path, box);
        if (old != m_state->entries.end())
            m_state->entries.erase(old);
        m_state->entries.push_front({path, stamp, box, std::move(decoded)});
        m_state->trim();
        ++m_state->decoded;
    }
    // Queued to the thread that owns this object, so stored is emitted there and not on the
    // worker.
    QMetaObject::invokeMethod(
        this, [this, path] { Q_EMIT stored(path); }, Qt::QueuedConnection);
}

std::optional<DecodedImage> ImagePrefetch::find(const QString& path, const QSize& box)
{
    const QMutexLocker lock(&m_state->mutex);
    const auto held = m_state->findEntry(path, box);
    if (held == m_state->entries.end())
        return std::nullopt;
    // The stat runs under the lock; a file deleted since then gives -1 stamps and so a miss.
    if (stampOf(path) != held->stamp) {
        m_state->entries.erase(held); // changed since: decoded again by whoever asks
        return std::nullopt;
    }
    // A hit moves to the front, so trim drops it last.
    m_state->entries.splice(m_state->entries.begin(), m_state->entries, held);
    return held->decoded;
}

bool ImagePrefetch::holds(const QString& path, const QSize& box) const
{
    const QMutexLocker lock(&m_state->mutex);
    return m_state->findEntry(path, box) != m_state->entries.end();
}

int ImagePrefetch::heldCount() const
{
    const QMutexLocker lock(&m_state->mutex);
    return int(m_state->entries.size());
}

qint64 ImagePrefetch::heldBytes() const
{
    const QMutexLocker lock(&m_state->mutex);
    return m_state->bytes();
}

int ImagePrefetch::decoded() const
{
    const QMutexLocker lock(&m_state->mutex);
    return m_state->decoded;
}

bool ImagePrefetch::busy() const
{
    const QMutexLocker lock(&m_state->mutex);
    return m_state->running;
}

} // namespace ks::platform
