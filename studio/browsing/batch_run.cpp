/*
 * Runs a planned batch of image files on the run's own thread pool and gathers one result per
 * item. start gives every item a result slot and an effect watch at the same index. Items with a
 * skip reason end at once; the others are queued as workers. Each worker renames, copies or
 * converts its file, then posts its result back to the run's thread. There, itemEnded stores the
 * result, counts it and signals progress. cancel sets a shared flag for items not yet begun and a
 * flag on every effect watch.
 */
#include "batch_run.h"

#include "platform/image/effect_progress.h"
#include "platform/image/file_convert.h"

#include <QPointer>
#include <QTimer>

namespace pixmoor {
namespace {

using ks::platform::ConvertRequest;

// Percent 50 gives scale 0.5 and FitWithin passes the box; any other resize setting leaves both
// unset.
ConvertRequest requestFor(const BatchItem& item, const BatchSettings& settings,
                          const std::optional<BatchEffect>& effect)
{
    ConvertRequest request;
    request.source = item.source;
    request.target = item.target;
    if (settings.resize == BatchResize::Percent)
        request.scale = settings.percent / 100.0;
    else if (settings.resize == BatchResize::FitWithin)
        request.box = settings.box;
    if (effect) {
        request.effect = effect->op;
        request.effectArgs = effect->args;
    }
    request.replaceSource = item.replacesSource;
    request.options.jpegQuality = settings.jpegQuality;
    return request;
}

} // namespace

BatchRun::BatchRun(QObject* parent)
    : QObject(parent), m_cancelled(std::make_shared<std::atomic<bool>>(false))
{
}

BatchRun::~BatchRun()
{
    cancel();
    // The workers read the effects and post to this object until they end.
    m_pool.waitForDone();
}

bool BatchRun::start(std::vector<BatchItem> items, const BatchSettings& settings, int threads)
{
    if (m_running)
        return false;
    // Workers hold raw pointers into m_effects, so none may still be running when that vector is
    // cleared below.
    m_pool.waitForDone(); // the last run's workers have all posted by now
    // A fresh flag means a cancel of the last run does not carry into this one, while its workers
    // keep their own captured copy.
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    m_results.assign(items.size(), BatchItemResult{});
    m_effects.clear();
    m_finished = 0;
    m_running = true;
    // A thread count of 0 or less uses one thread per core, and never fewer than one.
    m_pool.setMaxThreadCount(threads > 0 ? threads : std::max(1, QThread::idealThreadCount()));
    const std::optional<BatchEffect> effect = BatchEffectForWord(settings.effect);
    const bool renameOnly = settings.renameOnly();
    const bool copy = !settings.outputFolder.isEmpty();
    for (size_t i = 0; i < items.size(); ++i) {
        BatchItemResult& result = m_results[i];
        result.source = items[i].source;
        result.target = items[i].target;
        // A watch is added even for skipped items, so m_effects and m_results share indices.
        m_effects.push_back(std::make_unique<ks::platform::EffectProgress>());
        if (!items[i].skipReason.isEmpty()) {
            result.outcome = BatchOutcome::Skipped;
            result.reason = items[i].skipReason;
            ++m_finished;
            continue;
        }
        const ConvertRequest request = requestFor(items[i], settings, effect);
        ks::platform::EffectProgress* watch = m_effects.back().get();
        const int index = int(i);
        // The watch stays owned by m_effects; it lives until the next start or the destructor, and
        // both wait for the pool first.
        m_pool.start([this, index, request, renameOnly, copy, watch, cancelled = m_cancelled] {
            BatchItemResult ended{request.source, request.target, BatchOutcome::Done, {}};
            // An item cancelled before it begins reports Cancelled without touching any file.
            if (*cancelled) {
                ended.outcome = BatchOutcome::Cancelled;
            } else if (renameOnly) {
                QString why;
                const bool ok =
                    copy ? ks::platform::CopyWithoutReplacing(request.source, request.target, &why)
                         : ks::platform::MoveWithoutReplacing(request.source, request.target, &why);
                if (!ok) {
                    ended.outcome = BatchOutcome::Failed;
                    ended.reason = why;
                }
            } else {
                const ks::platform::ConvertResult made =
                    ks::platform::ConvertImageFile(request, watch);
                if (!made.ok) {
                    // The watch's flag tells a conversion stopped by cancel from one that failed.
                    ended.outcome =
                        watch->cancelled ? BatchOutcome::Cancelled : BatchOutcome::Failed;
                    ended.reason = made.error;
                }
            }
            // The queued call runs itemEnded on the run's thread, so the results and the count are
            // updated there rather than on the worker.
            QMetaObject::invokeMethod(
                this, [this, index, ended] { itemEnded(index, ended); }, Qt::QueuedConnection);
        });
    }
    // Told from the event loop, as when items run, so the caller has connected by then.
    if (m_finished == total()) {
        QTimer::singleShot(0, this, [this] {
            m_running = false;
            Q_EMIT progress(m_finished, total());
            Q_EMIT finished();
        });
    }
    return true;
}

void BatchRun::cancel()
{
    *m_cancelled = true;
    for (const auto& effect : m_effects)
        effect->cancelled = true;
}

void BatchRun::itemEnded(int index, BatchItemResult result)
{
    // An index outside the results is ignored.
    if (index < 0 || index >= total())
        return;
    // A cancelled item with no reason of its own gets one.
    if (result.outcome == BatchOutcome::Cancelled && result.reason.isEmpty())
        result.reason = QStringLiteral("Cancelled.");
    m_results[size_t(index)] = std::move(result);
    ++m_finished;
    Q_EMIT itemFinished(index);
    Q_EMIT progress(m_finished, total());
    if (m_finished == total()) {
        m_running = false;
        Q_EMIT finished();
    }
}

} // namespace pixmoor
