#pragma once
// Thumbnails made off the window thread: each picture comes from the desktop's thumbnail
// cache when it holds a fresh one, else it is decoded small (JPEGs shrink while they load)
// and written to the cache for the next time and for other programs. A pool of workers, one
// per core, takes one page of requests; a new page drops what the old one had not started.

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <memory>

namespace ks::platform {

struct ThumbnailResult {
    QImage picture;         // at most side x side; null when the file cannot be read
    bool locked = false;    // a password-protected picture: the cell shows a lock
    bool fromCache = false; // found in the desktop's cache
    QString error;          // why it cannot be read
};

// The whole work of one cell, on any thread: cache, decode, cache write. side is the cell's
// picture size in pixels.
ThumbnailResult LoadThumbnail(const QString& path, int side);

class ThumbnailPool : public QObject {
    Q_OBJECT
public:
    // threads 0: one per core.
    explicit ThumbnailPool(QObject* parent = nullptr, int threads = 0);
    ~ThumbnailPool() override;

    // Begins a new page: requests of earlier pages that have not started are dropped, and
    // results of those already running are not delivered. Returns the page's number.
    quint64 newPage();
    quint64 page() const { return m_page; }
    void request(quint64 page, int slot, const QString& path, int side);
    // Requests started so far (for benchmarks and tests).
    int started() const { return m_started->load(); }

    // Makes the cache's pictures of these files behind the pages, as other viewers do, so a
    // later page shows at once: on the same workers, each taking a page's requests before the
    // next file of the fill. A new call drops the last one's files not yet started.
    void fillCache(const QStringList& paths, int side);
    // Files of the last fillCache done (cached, or found unreadable), for benchmarks and tests.
    int cacheFilled() const { return m_filled->load(); }

Q_SIGNALS:
    void ready(int slot, const QString& path, const ks::platform::ThumbnailResult& result);

private:
    QThreadPool m_pool;
    std::shared_ptr<std::atomic<quint64>> m_liveFill;
    std::shared_ptr<std::atomic<int>> m_filled;
    quint64 m_page = 0;
    std::shared_ptr<std::atomic<quint64>> m_livePage;
    std::shared_ptr<std::atomic<int>> m_started;
};

} // namespace ks::platform

Q_DECLARE_METATYPE(ks::platform::ThumbnailResult)
