/*
 * Runs a file search on one worker thread in the finder's own pool, walking root once for each
 * pattern. Every event goes through post, which queues it to the finder's thread. An event is
 * dropped there unless its run number still matches m_run, so a newer search mutes an older one.
 * stop only raises the shared flag. m_searching is cleared by the posted finished event.
 */
#include "file_finder.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace pixmoor {

FileFinder::FileFinder(QObject* parent) : QObject(parent)
{
}

FileFinder::~FileFinder()
{
    stop();
    waitForWorker();
}

void FileFinder::post(quint64 run, std::function<void()> event)
{
    // Events reach the window thread in the order posted; those of an earlier search that
    // arrive after a new one began are dropped.
    QMetaObject::invokeMethod(
        this,
        [this, run, event = std::move(event)] {
            // Each start raises m_run, so events still queued from an earlier search fail this
            // test.
            if (run == m_run)
                event();
        },
        Qt::QueuedConnection);
}

bool FileFinder::start(const QString& root, const QStringList& patterns, int limit)
{
    // A second start while one search runs only stops that search; the caller starts again after
    // finished.
    if (m_searching) {
        stop();
        return false;
    }
    if (root.isEmpty() || patterns.isEmpty())
        return false;
    // The previous worker has already posted finished by now; waiting lets its thread end before
    // the future is replaced.
    waitForWorker();
    m_searching = true;
    m_stop = std::make_shared<std::atomic<bool>>(false);
    const quint64 run = ++m_run;
    m_worker = QtConcurrent::run(&m_pool, [this, run, root, patterns, limit, stop = m_stop] {
        int total = 0;
        bool limitReached = false;
        for (const QString& pattern : patterns) {
            if (stop->load() || limitReached)
                break;
            post(run, [this, pattern] { Q_EMIT begun(pattern); });
            FindWalkOptions options;
            options.root = root;
            options.pattern = pattern;
            // The limit is shared across patterns: with limit 100 and 60 found for the first
            // pattern, the second may find 40. A limit of 0 means none.
            options.limit = limit > 0 ? limit - total : 0;
            const FindWalkResult result =
                FindWalk(options).run(*stop, [this, run](const QStringList& paths) {
                    post(run, [this, paths] { Q_EMIT found(paths); });
                });
            total += result.found;
            limitReached = result.limitReached;
            post(run, [this, pattern, count = result.found] { Q_EMIT ended(pattern, count); });
        }
        const bool stopped = stop->load();
        post(run, [this, total, stopped, limitReached] {
            m_searching = false;
            Q_EMIT finished(total, stopped, limitReached);
        });
    });
    return true;
}

void FileFinder::stop()
{
    if (m_stop)
        m_stop->store(true);
}

void FileFinder::waitForWorker()
{
    m_worker.waitForFinished();
}

} // namespace pixmoor
