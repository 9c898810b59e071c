#include "image_effects.h"

#include "editing_host.h"
#include "effect_progress_panel.h"
#include "effect_table.h"
#include "image_merge.h"
#include "platform/image/effects/operations.h"
#include "studio/imaging/frm_image.h"
#include "studio/imaging/image_window_rules.h"
#include "suite/menu_switch.h"
#include "suite/value_prompt.h"

#include <QFutureWatcher>
#include <QMenu>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace pixmoor {
namespace {

using ks::platform::ImageDocument;
using ks::platform::ImagingControl;

const char kBusyText[] = "Appling Image Effact";
const char kPollName[] = "CheckVal";

// The document level that a row raises, if any.
std::optional<ImageDocument::Level> RaisedLevel(EffectArgs source)
{
    switch (source) {
    case EffectArgs::NextSharpen:
        return ImageDocument::Level::Sharpen;
    case EffectArgs::NextSoften:
        return ImageDocument::Level::Soften;
    case EffectArgs::NextMosaic:
        return ImageDocument::Level::Mosaic;
    default:
        return std::nullopt;
    }
}

bool InMenu(const EffectRow& row)
{
    // Chop sits under "&Selection" and merging under "&Enhancement", both the window's own.
    return row.kind == EffectKind::Operation;
}

} // namespace

ImageEffects::ImageEffects(EditingHost& host, ImageMerge& merge, QObject* parent)
    : QObject(parent), m_host(host), m_merge(merge)
{
}

ImageEffects::~ImageEffects() = default;

void ImageEffects::buildEffectsMenu(frmImage& window, QMenu* menu)
{
    QPointer<frmImage> target(&window);
    for (const EffectRow& row : EffectTable()) {
        if (!InMenu(row))
            continue;
        QAction* item = menu->addAction(QString::fromLatin1(row.caption));
        const QString word = QString::fromLatin1(row.word);
        const bool asks = row.source == EffectArgs::CustomValue;
        connect(item, &QAction::triggered, this, [this, target, word, asks] {
            if (!target)
                return;
            if (asks)
                askCustomRotation(*target);
            else
                applyWord(*target, word);
        });
    }
}

bool ImageEffects::applyWord(frmImage& window, const QString& word)
{
    const EffectRow* row = FindEffect(word);
    if (!row)
        return false;
    ApplyEffect(window, QString::fromLatin1(row->word));
    return true;
}

bool ImageEffects::running(const frmImage& window) const
{
    return m_running.contains(&window);
}

void ImageEffects::ApplyEffect(frmImage& window, const QString& word)
{
    apply(window, word, std::nullopt);
}

void ImageEffects::applyWithArguments(frmImage& window, const QString& word,
                                      const QList<double>& args)
{
    const EffectRow* row = FindEffect(word);
    if (row && row->kind == EffectKind::Operation)
        apply(window, QString::fromLatin1(row->word), args);
}

void ImageEffects::apply(frmImage& window, const QString& word,
                         const std::optional<QList<double>>& args)
{
    // The window takes no second effect while one works on its image.
    if (running(window))
        return;
    ImagingControl* control = window.ImagX();
    // A band limits the effect; bandRect() is already the absolute rectangle of a band
    // dragged up or left.
    const QRect band = control->bandRect();
    if (control->hasBand() && band.width() != 0)
        control->setEffectArea(true, band);
    else
        control->setEffectArea(false);

    if (word.isEmpty())
        return;
    const EffectRow* row = FindEffect(word);
    if (row && row->kind == EffectKind::Crop && band.isEmpty())
        return; // nothing to chop: the image stays as it is, unmarked

    m_host.runBusy(QString::fromLatin1(kBusyText));
    if (!row) {
        afterEffect(window);
        return;
    }
    switch (row->kind) {
    case EffectKind::Crop:
        control->setImageHandle(control->bandImage());
        control->removeBand();
        ks::ShowMenu(window.mnuSelection(), false);
        window.RefreshFull();
        afterEffect(window);
        return;
    case EffectKind::Merge:
        m_merge.open(window);
        afterEffect(window);
        return;
    case EffectKind::Operation:
        start(window, *row, args);
        return;
    }
}

void ImageEffects::applyOperation(frmImage& window, ks::platform::ImageOp op,
                                  const QList<double>& args)
{
    if (running(window))
        return;
    window.ImagX()->setEffectArea(false);
    m_host.runBusy(QString::fromLatin1(kBusyText));
    start(window, EffectRow{"", "", EffectKind::Operation, op, EffectArgs::Fixed, args});
}

void ImageEffects::start(frmImage& window, const EffectRow& row,
                         const std::optional<QList<double>>& given)
{
    ImagingControl* control = window.ImagX();
    ImageDocument& document = control->document();
    EffectInputs inputs;
    inputs.sharpenLevel = document.level(ImageDocument::Level::Sharpen);
    inputs.softenLevel = document.level(ImageDocument::Level::Soften);
    inputs.mosaicLevel = document.level(ImageDocument::Level::Mosaic);
    inputs.customValue = window.customValue();
    if (row.source == EffectArgs::ClientSize) {
        // The control fills the client area, which the tiled picture then covers.
        if (QWidget* client = control->parentWidget()) {
            control->setGeometry(client->rect());
            inputs.clientWidth = client->width();
            inputs.clientHeight = client->height();
        }
    }
    const QList<double> args = given ? *given : EffectArguments(row, inputs);
    if (!EffectRuns(row, args) || !document.hasImage()) {
        afterEffect(window);
        return;
    }
    const ks::platform::ImageOp op = row.op;
    const std::optional<ImageDocument::Level> raised = RaisedLevel(row.source);
    const ImageDocument::OperationJob job = document.beginOperation();

    QPointer<frmImage> target(&window);
    m_running.insert(&window, target);
    const auto progress = std::make_shared<ks::platform::EffectProgress>();
    // Over the picture, in the client area; it goes with a closed window.
    QWidget* client = control->parentWidget() ? control->parentWidget() : &window;
    const QPointer<EffectProgressPanel> panel = new EffectProgressPanel(client, progress);
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [=, this, key = &window] {
        const QImage result = watcher->result();
        watcher->deleteLater();
        // Read before the panel goes, which cancels the (ended) work.
        const bool cancelled = progress->cancelled;
        delete panel.data();
        m_running.remove(key);
        // A window closed meanwhile takes its result with it; a cancelled effect, though it
        // may have ended just before the click was seen, leaves the picture as it was.
        if (target && !cancelled) {
            ImageDocument& now = target->ImagX()->document();
            // A failed effect still marks the image, as the menu promised a change.
            if (now.finishOperation(job, result) && raised)
                now.setLevel(*raised, int(args.value(0)));
        }
        finish(key, target, cancelled);
    });
    watcher->setFuture(QtConcurrent::run(&m_pool, [job, op, args, progress] {
        return ImageDocument::runOperation(job, [&](const QImage& pixels) {
            return ks::platform::RunImageOp(op, args, pixels, ks::platform::PixelPath::Usual,
                                            progress.get());
        });
    }));
}

void ImageEffects::finish(const frmImage* key, const QPointer<frmImage>& window, bool cancelled)
{
    const QList<std::function<void()>> waiting = m_waiting.take(key);
    if (window) {
        window->layoutNow();
        afterEffect(*window, cancelled);
    } else if (m_running.isEmpty()) {
        m_host.stopBusy();
    }
    Q_EMIT effectFinished(window.data());
    if (!window)
        return;
    // In order; one of them may start the next effect, and the rest wait for that one.
    for (int i = 0; i < waiting.size(); ++i) {
        if (!window)
            return;
        if (running(*window)) {
            m_waiting[key].append(waiting.mid(i));
            return;
        }
        waiting.at(i)();
    }
}

void ImageEffects::whenFree(frmImage& window, std::function<void()> work)
{
    if (running(window))
        m_waiting[&window].append(std::move(work));
    else
        work();
}

void ImageEffects::afterEffect(frmImage& window, bool cancelled)
{
    if (!cancelled && window.mergeTimer().isActive())
        m_merge.targetChanged(window);
    const QString mark = QLatin1String(kChangedMark);
    if (!cancelled && !window.caption().startsWith(mark)) {
        window.setCaption(mark + window.caption());
        m_host.refreshWindowList();
    }
    // Another window's effect may still be working: the animation runs until the last ends.
    if (m_running.isEmpty())
        m_host.stopBusy();
}

void ImageEffects::askCustomRotation(frmImage& window)
{
    ks::frmValue* prompt = ks::ShowValuePrompt(QStringLiteral("90"));
    auto* poll = window.findChild<QTimer*>(QLatin1String(kPollName));
    if (!poll) {
        poll = new QTimer(&window);
        poll->setObjectName(QLatin1String(kPollName));
        poll->setInterval(100);
        connect(poll, &QTimer::timeout, this,
                [this, target = &window] { pollCustomValue(*target); });
        // An answer that arrives after the asking window has closed belongs to no one.
        connect(&window, &QObject::destroyed, this, [this, key = &window] {
            if (!m_asking.contains(key))
                return;
            const QPointer<ks::frmValue> open = m_asking.take(key);
            if (open)
                open->close();
            ks::ValueResult() = 0;
        });
    }
    m_asking.insert(&window, prompt);
    poll->start();
}

void ImageEffects::pollCustomValue(frmImage& window)
{
    auto* poll = window.findChild<QTimer*>(QLatin1String(kPollName));
    int& value = ks::ValueResult();
    if (value == ks::kValueRejected) {
        value = 0;
        m_asking.remove(&window);
        if (poll)
            poll->stop();
        return;
    }
    if (value <= 0)
        return;
    if (poll)
        poll->stop();
    m_asking.remove(&window);
    window.setCustomValue(QString::number(value));
    value = 0;
    ApplyEffect(window, QStringLiteral("rotateany"));
}

} // namespace pixmoor
