#include "adjust_preview.h"

#include "platform/image/display_colour.h"
#include "platform/image/document.h"
#include "platform/image/effects/operations.h"
#include "platform/ui/imaging.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

namespace pixmoor {

using ks::platform::ImageDocument;
using ks::platform::ImagingControl;

namespace {

// A view smaller than this still gets a preview worth looking at.
constexpr int kLeastBox = 64;

QRect Scaled(const QRect& band, double sx, double sy)
{
    if (band.isEmpty())
        return {};
    const int left = int(std::floor(band.left() * sx));
    const int top = int(std::floor(band.top() * sy));
    const int right = int(std::ceil((band.right() + 1) * sx));
    const int bottom = int(std::ceil((band.bottom() + 1) * sy));
    return QRect(QPoint(left, top), QPoint(std::max(left, right - 1), std::max(top, bottom - 1)));
}

} // namespace

AdjustPreview::AdjustPreview(ImagingControl& control, const AdjustRow& row, QThreadPool& pool,
                             QObject* parent)
    : QObject(parent), m_control(&control), m_row(row), m_pool(pool)
{
    takeSource();
    // Another picture meanwhile (a script's effect, say): the preview starts again from it.
    connect(&control, &ImagingControl::imageChanged, this, [this] {
        takeSource();
        if (!m_stopped && m_last)
            show(*m_last);
    });
}

AdjustPreview::~AdjustPreview()
{
    stop();
}

void AdjustPreview::takeSource()
{
    m_reduced = QImage();
    if (!m_control || !m_control->hasImage()) {
        m_source = QImage();
        return;
    }
    const ImageDocument& document = m_control->document();
    m_source = document.heldImage();
    m_full = document.imageSize();
    m_colours = document.colourSpace();
    const QRect band = m_control->bandRect();
    // As the effect will run: a band limits it.
    m_band = m_control->hasBand() && band.width() != 0 ? band.intersected(QRect(QPoint(), m_full))
                                                       : QRect();
    // The part of the window the picture shows in: at actual size the control is as large as
    // the picture, and only the window's share of it is seen.
    const QSize view = m_control->viewport()->size().boundedTo(m_control->window()->size());
    m_box = (view * m_control->devicePixelRatio()).expandedTo(QSize(kLeastBox, kLeastBox));
}

void AdjustPreview::show(const QList<int>& values)
{
    m_stopped = false;
    m_last = values;
    ++m_generation;
    if (m_running) {
        // The run under way is out of date: called off, and the latest values wait for it.
        m_waiting = values;
        if (m_progress)
            m_progress->cancelled = true;
        return;
    }
    startRun(values);
}

void AdjustPreview::stop()
{
    m_stopped = true;
    m_waiting.reset();
    ++m_generation;
    if (m_progress)
        m_progress->cancelled = true;
    if (m_control)
        m_control->clearPreview();
}

void AdjustPreview::startRun(const QList<int>& values)
{
    if (m_source.isNull() || m_full.isEmpty())
        return;
    m_running = true;
    m_progress = std::make_shared<ks::platform::EffectProgress>();
    const quint64 generation = m_generation;
    const QImage source = m_source;
    const qint64 sourceKey = m_source.cacheKey();
    const QImage reduced = m_reduced;
    const QSize full = m_full;
    const QSize box = m_box;
    const QRect band = m_band;
    const QColorSpace colours = m_colours;
    const double knownScale = m_scale;
    const ks::platform::ImageOp op = EffectOf(m_row).op;
    const AdjustRow& row = m_row;
    const auto progress = m_progress;
    auto* watcher = new QFutureWatcher<Result>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, sourceKey] {
        const Result result = watcher->result();
        watcher->deleteLater();
        take(result, generation, sourceKey);
    });
    watcher->setFuture(QtConcurrent::run(&m_pool, [=, &row] {
        Result result;
        result.reduced = reduced;
        result.scale = knownScale;
        if (result.reduced.isNull()) {
            // Reduced once, here rather than on the window thread, and kept for later values.
            result.reduced = source.width() > box.width() || source.height() > box.height()
                                 ? source.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                 : source;
            result.scale = double(result.reduced.width()) / full.width();
        }
        const double sx = double(result.reduced.width()) / full.width();
        const double sy = double(result.reduced.height()) / full.height();
        ImageDocument::OperationJob job;
        job.before = result.reduced;
        job.area = Scaled(band, sx, sy).intersected(result.reduced.rect());
        const QList<double> args = AdjustArguments(row, values, result.scale);
        const QImage changed = ImageDocument::runOperation(job, [&](const QImage& pixels) {
            return ks::platform::RunImageOp(op, args, pixels, ks::platform::PixelPath::Usual,
                                            progress.get());
        });
        if (!changed.isNull() && !progress->cancelled)
            result.shown = ks::platform::ToDisplayColours(changed, colours);
        return result;
    }));
}

void AdjustPreview::take(const Result& result, quint64 generation, qint64 sourceKey)
{
    m_running = false;
    m_progress.reset();
    // The reduced copy stays good for any values, unless the picture changed meanwhile.
    if (m_reduced.isNull() && !result.reduced.isNull() && sourceKey == m_source.cacheKey()) {
        m_reduced = result.reduced;
        m_scale = result.scale;
    }
    if (m_stopped)
        return;
    if (m_waiting) {
        const QList<int> values = *std::exchange(m_waiting, std::nullopt);
        startRun(values);
        return;
    }
    if (generation != m_generation || !m_control)
        return;
    // A failed run (values the effect refuses) shows the picture as it is.
    if (result.shown.isNull())
        m_control->clearPreview();
    else
        m_control->setPreview(result.shown, result.scale);
    ++m_shown;
    Q_EMIT shown();
}

} // namespace pixmoor
