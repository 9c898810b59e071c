/*
 * Builds the geometry items of an image window's menu and turns dialog results and command words
 * into GeometryCommands that are queued on ImageEffects. Menu actions, dialog acceptances and
 * queued work each hold the window through a QPointer and do nothing once it has closed. Every
 * command reaches the picture through run. run drops invalid or no-change commands, and otherwise
 * waits through whenFree until the window's running effect ends, then calls applyOperation with
 * the command's operation and arguments.
 */
#include "image_geometry.h"

#include "frm_size_dialogs.h"
#include "image_effects.h"
#include "studio/imaging/frm_image.h"
#include "studio/studio_state.h"

#include <QActionGroup>
#include <QMenu>

namespace pixmoor {

ImageGeometry::ImageGeometry(StudioState& state, ImageEffects& effects, QObject* parent)
    : QObject(parent), m_state(state), m_effects(effects)
{
}

void ImageGeometry::buildMenu(frmImage& window, QMenu* menu)
{
    // Captured by each action below, so a click after the window has closed does nothing.
    QPointer<frmImage> target(&window);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Resize Image...")), &QAction::triggered, this,
            [this, target] {
                if (target)
                    openResize(*target);
            });
    connect(menu->addAction(QStringLiteral("Canvas Size...")), &QAction::triggered, this,
            [this, target] {
                if (target)
                    openCanvas(*target);
            });
    QMenu* shapes = menu->addMenu(QStringLiteral("Crop Aspect Ratio"));
    auto* group = new QActionGroup(shapes);
    group->setExclusive(true);
    for (const AspectChoice& choice : CropAspectChoices()) {
        QAction* item = shapes->addAction(QString::fromUtf8(choice.caption));
        item->setCheckable(true);
        // The choice with ratio 0 starts checked, and the exclusive group keeps one choice checked
        // at a time.
        item->setChecked(choice.ratio == 0);
        group->addAction(item);
        // A negative ratio in the choice table becomes the control's kBandAspectOfImage; any other
        // ratio passes through as it is.
        const double ratio =
            choice.ratio < 0 ? ks::platform::ImagingControl::kBandAspectOfImage : choice.ratio;
        connect(item, &QAction::triggered, this, [target, ratio] {
            if (target)
                target->ImagX()->setBandAspect(ratio);
        });
    }
}

// The dialog's command runs on the window it was asked over, if that is still open.
template <typename Dialog> void ImageGeometry::runWhenAccepted(frmImage& window, Dialog* dialog)
{
    // The dialog deletes itself on close, so the pointer that openResize and openCanvas return is
    // only good while the dialog is open.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<frmImage> target(&window);
    // The command is read from the dialog at acceptance, so it carries the values as they were
    // when OK was pressed.
    connect(dialog, &QDialog::accepted, this, [this, target, dialog] {
        if (target)
            run(*target, dialog->command());
    });
    // open() shows the dialog window-modal and returns at once; the result arrives only through
    // the accepted signal.
    dialog->open();
}

frmResize* ImageGeometry::openResize(frmImage& window)
{
    auto* dialog = new frmResize(&window, m_state.SkinNumber, window.ImagX()->imageSize());
    runWhenAccepted(window, dialog);
    return dialog;
}

frmCanvas* ImageGeometry::openCanvas(frmImage& window)
{
    auto* dialog = new frmCanvas(&window, m_state.SkinNumber, window.ImagX()->imageSize(),
                                 window.ImagX()->backgroundColor());
    runWhenAccepted(window, dialog);
    return dialog;
}

GeometryCommand ImageGeometry::applyWord(frmImage& window, const QString& word,
                                         const QString& argument)
{
    ks::platform::ImagingControl* control = window.ImagX();
    // Without a picture the size passed is an empty QSize, and WordCommand judges the argument
    // against that.
    const GeometryCommand command =
        WordCommand(word, argument, control->hasImage() ? control->imageSize() : QSize(),
                    control->backgroundColor());
    run(window, command);
    return command;
}

void ImageGeometry::run(frmImage& window, const GeometryCommand& command)
{
    // Invalid commands, and commands that would leave the picture as it is, stop here before
    // anything is queued.
    if (!command.ok() || !command.changes)
        return;
    QPointer<frmImage> target(&window);
    // Queued rather than run directly, so a command given while an effect is working is not lost;
    // the command is captured by value in the work.
    m_effects.whenFree(window, [this, target, command] {
        if (target)
            m_effects.applyOperation(*target, command.op, command.args);
    });
}

} // namespace pixmoor
