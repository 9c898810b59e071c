#pragma once
// The picture's size in an image window: "Resize Image...", "Canvas Size..." and
// "Crop Aspect Ratio" at the end of the "&Effects" menu, and the command words "resize:",
// "crop:" and "canvas:". Each change runs through ImageEffects as an effect does: one undo
// step, the busy animation, the mark. Values no picture can have change nothing.

#include "geometry_rules.h"

#include <QObject>
#include <QPointer>

class QMenu;

namespace pixmoor {

class ImageEffects;
class frmCanvas;
class frmImage;
class frmResize;
struct StudioState;

class ImageGeometry : public QObject {
    Q_OBJECT
public:
    ImageGeometry(StudioState& state, ImageEffects& effects, QObject* parent = nullptr);

    // After the "&Selection" submenu: the two dialogs and the band's shapes.
    void buildMenu(frmImage& window, QMenu* menu);

    // The dialogs, window-modal over the window; OK runs their command.
    frmResize* openResize(frmImage& window);
    frmCanvas* openCanvas(frmImage& window);

    // "resize", "crop" or "canvas" with its argument, worked out on the picture as it is now;
    // the command is returned, and run only when valid and a change.
    GeometryCommand applyWord(frmImage& window, const QString& word, const QString& argument);

    // Runs a valid command that changes the picture, once the effect under way has ended.
    void run(frmImage& window, const GeometryCommand& command);

private:
    template <typename Dialog> void runWhenAccepted(frmImage& window, Dialog* dialog);

    StudioState& m_state;
    ImageEffects& m_effects;
};

} // namespace pixmoor
