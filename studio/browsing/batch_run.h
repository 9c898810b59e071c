#pragma once
// The batch work itself, without widgets: the planned items run on worker threads of the
// run's own, each one file read, changed and written; progress and each item's end come back
// to the thread the run lives on. Cancelling stops the items not yet begun and the effects
// under way; a file half made is never left behind. The batch dialog and the benchmark use it.

#include "batch_rules.h"
#include "studio/studio_export.h"

#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <memory>
#include <vector>

namespace ks::platform {
struct EffectProgress;
}

namespace pixmoor {

class PIXMOOR_EXPORT BatchRun : public QObject {
    Q_OBJECT
public:
    explicit BatchRun(QObject* parent = nullptr);
    ~BatchRun() override; // cancels, and waits for the items under way

    // Starts the items (the settings must have passed SettingsRefusal); false while a run is
    // under way. threads 0: one per core.
    bool start(std::vector<BatchItem> items, const BatchSettings& settings, int threads = 0);
    void cancel();
    bool running() const { return m_running; }
    int total() const { return int(m_results.size()); }
    int finishedCount() const { return m_finished; }
    const std::vector<BatchItemResult>& results() const { return m_results; }

Q_SIGNALS:
    void itemFinished(int index);
    void progress(int finished, int total);
    void finished(); // every item has its result

private:
    void itemEnded(int index, BatchItemResult result);

    QThreadPool m_pool;
    std::vector<BatchItemResult> m_results;
    std::vector<std::unique_ptr<ks::platform::EffectProgress>> m_effects;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    int m_finished = 0;
    bool m_running = false;
};

} // namespace pixmoor
