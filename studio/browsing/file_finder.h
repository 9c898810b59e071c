#pragma once
// The finder the file viewer's "Find Files" runs: the walk of find_walk.h for each pattern in
// turn, on a worker thread, its finds handed to the window thread in batches.

#include "find_walk.h"
#include "studio/studio_export.h"

#include <QFuture>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <memory>

namespace pixmoor {

class PIXMOOR_EXPORT FileFinder : public QObject {
    Q_OBJECT
public:
    explicit FileFinder(QObject* parent = nullptr);
    ~FileFinder() override; // stops a running search and waits for its thread

    // Walks root once per pattern. False, with no events, for an empty root or no patterns,
    // and while a search runs (that search is stopped, as a second click asks).
    bool start(const QString& root, const QStringList& patterns, int limit = 0);
    void stop();
    bool searching() const { return m_searching; }
    // Blocks until the worker has ended; its last events are still to be delivered.
    void waitForWorker();

Q_SIGNALS:
    void begun(const QString& pattern);
    void found(const QStringList& paths);
    void ended(const QString& pattern, int count);
    // After the last pattern or the stop; no event of this search follows it.
    void finished(int total, bool stopped, bool limitReached);

private:
    void post(quint64 run, std::function<void()> event);

    // A thread of its own: a long walk must not hold up the studio's other workers
    // (thumbnails, big folder fills) in the shared pool.
    QThreadPool m_pool;
    std::shared_ptr<std::atomic<bool>> m_stop;
    QFuture<void> m_worker;
    quint64 m_run = 0;
    bool m_searching = false;
};

} // namespace pixmoor
