/*
 * Offers the slider effects as a submenu and as a command word. Each menu row opens a frmAdjust
 * dialog whose value changes drive an AdjustPreview running on this object's one-thread pool. On
 * OK the preview is stopped and the effect is handed to ImageEffects through whenFree, so it waits
 * for any effect already running on that window. The command word skips the dialog and queues the
 * same way. Each deferred step holds the window through a QPointer and does nothing once the
 * window has gone.
 */
#include "image_adjust.h"

#include "adjust_preview.h"
#include "adjust_rules.h"
#include "frm_adjust.h"
#include "image_effects.h"
#include "studio/imaging/frm_image.h"
#include "studio/studio_state.h"

#include <QMenu>
#include <QPointer>

namespace pixmoor {
namespace {

using ks::platform::ImageDocument;

// Gathers the same document levels and custom value that ImageEffects::start reads, so the
// dialog's defaults match what the plain menu item would use.
EffectInputs InputsOf(frmImage& window)
{
    const ImageDocument& document = window.ImagX()->document();
    EffectInputs inputs;
    inputs.sharpenLevel = document.level(ImageDocument::Level::Sharpen);
    inputs.softenLevel = document.level(ImageDocument::Level::Soften);
    inputs.mosaicLevel = document.level(ImageDocument::Level::Mosaic);
    inputs.customValue = window.customValue();
    return inputs;
}

} // namespace

ImageAdjust::ImageAdjust(StudioState& state, ImageEffects& effects, QObject* parent)
    : QObject(parent), m_state(state), m_effects(effects)
{
    // With one thread, a new preview request queues behind the current one instead of running
    // alongside it.
    m_pool.setMaxThreadCount(1);
}

// Previews still running were called off with their dialogs: the pool's end waits briefly.
ImageAdjust::~ImageAdjust() = default;

void ImageAdjust::buildMenu(frmImage& window, QMenu* menu)
{
    // A menu action triggered after its window has closed finds target null and opens nothing.
    QPointer<frmImage> target(&window);
    menu->addSeparator();
    QMenu* adjust = menu->addMenu(QStringLiteral("Ad&just"));
    for (const AdjustRow& row : AdjustTable()) {
        const QString word = QString::fromLatin1(row.word);
        connect(adjust->addAction(QString::fromLatin1(row.caption)), &QAction::triggered, this,
                [this, target, word] {
                    if (target)
                        open(*target, word);
                });
    }
}

frmAdjust* ImageAdjust::open(frmImage& window, const QString& word)
{
    const AdjustRow* row = FindAdjust(word);
    ks::platform::ImagingControl* control = window.ImagX();
    if (!row || !control->hasImage())
        return nullptr;
    auto* dialog =
        new frmAdjust(&window, m_state.SkinNumber, *row, AdjustDefaults(*row, InputsOf(window)));
    // The preview is parented to the dialog, so both are deleted when the dialog closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* preview = new AdjustPreview(*control, *row, m_pool, dialog);
    connect(dialog, &frmAdjust::valuesChanged, preview,
            [dialog, preview] { preview->show(dialog->values()); });
    QPointer<frmImage> target(&window);
    const QString effect = QString::fromLatin1(row->word);
    // The preview is stopped first, even when the window has already closed.
    connect(dialog, &QDialog::accepted, this, [this, target, dialog, preview, effect] {
        preview->stop();
        if (!target)
            return;
        // Read now and captured by value, because the dialog deletes itself on close and may be
        // gone before whenFree runs the work.
        const QList<double> args = dialog->arguments();
        m_effects.whenFree(*target, [this, target, effect, args] {
            if (target)
                m_effects.applyWithArguments(*target, effect, args);
        });
    });
    connect(dialog, &QDialog::rejected, preview, &AdjustPreview::stop);
    dialog->open();
    // Shows the starting values at once instead of waiting for the first slider change.
    preview->show(dialog->values());
    return dialog;
}

QString ImageAdjust::applyWord(frmImage& window, const QString& argument)
{
    // For "WORD,3,5", the word is "WORD" and section 1 onward hands "3,5" to AdjustWordValues.
    const QString word = argument.section(QLatin1Char(','), 0, 0).trimmed();
    const AdjustRow* row = FindAdjust(word);
    if (!row)
        return QStringLiteral("no effect with sliders is called \"%1\"").arg(word);
    QString problem;
    const std::optional<QList<int>> values =
        AdjustWordValues(*row, argument.section(QLatin1Char(','), 1), &problem);
    if (!values)
        return problem;
    const QList<double> args = AdjustArguments(*row, *values);
    QPointer<frmImage> target(&window);
    const QString effect = QString::fromLatin1(row->word);
    // Runs at once if the window is idle; otherwise it runs after the current effect ends. An
    // empty return only means the work was queued, not that it succeeded.
    m_effects.whenFree(window, [this, target, effect, args] {
        if (target)
            m_effects.applyWithArguments(*target, effect, args);
    });
    return {};
}

} // namespace pixmoor
