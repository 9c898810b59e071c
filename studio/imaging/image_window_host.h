#pragma once
// What the image windows ask of the rest of the studio. The studio implements it; every
// call has a harmless default, so the image windows run on their own (tests, a quick viewer
// before the studio exists) and the parts that come later fill in their own calls.

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <Qt>

class QMenu;
class QWidget;

namespace pixmoor {

class frmImage;

class ImageWindowHost {
public:
    virtual ~ImageWindowHost() = default;

    // ---- studio shell ----
    // The main window, owner of the image windows in studio mode; null in quick view.
    virtual QWidget* mainWindow() { return nullptr; }
    // The rectangle the window layout keeps for image windows (pixels); empty for none.
    virtual QRect imageWindowRect() { return {}; }
    // The image open routing: an empty path with newWindow makes an untitled window.
    virtual void openImage(const QString& path, bool newWindow) { (void)path, (void)newWindow; }
    // Files chosen in the open dialog or dropped on a window, through the routing
    // (OpenImageFiles): a changed picture is never replaced by them.
    virtual void openImageFiles(const QStringList& paths) { (void)paths; }
    // An image window or the full-screen surface was made.
    virtual void windowLoaded(QWidget&) {}
    virtual void refreshTaskBar() {}
    // A key an image window (through its throttle) or the full-screen surface let through,
    // for the keyboard command handler.
    virtual void keyCommand(int qtKey, Qt::KeyboardModifiers modifiers)
    {
        (void)qtKey, (void)modifiers;
    }
    // Busy animation of the main window.
    virtual void runBusy(const QString& text) { (void)text; }
    virtual void stopBusy() {}
    // "&Load Program": bring up the studio around this quick viewer.
    virtual void startStudio() {}
    virtual void closeAllImageWindows() {}
    virtual bool closingAllImages() { return false; }
    // Quick view: the last step of an image window's unload ends the process.
    virtual void endQuickView() {}
    // The skinned message box; returns the index of the pressed button.
    virtual int showMessage(const QString& text, const QString& buttons);
    virtual void copyText(const QString& text);

    // ---- browsing ----
    virtual bool fileViewerOpen() { return false; }
    virtual bool slideShowRunning() { return false; }
    // Esc in a full-screen slide show ends the show.
    virtual void stopSlideShow() {}
    // After a save: the file viewer reads its folder again, and its fill reloads the thumbnails.
    // The saving asks it, and the main window to own its dialogs.
    virtual void rereadFileViewerFolder() {}

    // ---- effects and merge ----
    // Fills the "&Effects" menu (its "&Selection" submenu is the window's own).
    virtual void buildEffectsMenu(frmImage&, QMenu*) {}
    // Adds the picture's size (resize, canvas, the band's shape) at the end of the
    // "&Effects" menu, after "&Selection".
    virtual void buildSizeMenu(frmImage&, QMenu*) {}
    // Adds the effects with sliders after the size items.
    virtual void buildAdjustMenu(frmImage&, QMenu*) {}
    // Runs an effect word of the effect table on the window.
    virtual void applyEffect(frmImage&, const QString& word) { (void)word; }
    virtual void openMerge(frmImage&) {}
    virtual bool mergeOpen() { return false; }
    virtual void unloadMerge() {}
    // The merge window waits for a second image: a path chosen in the studio, or the picture
    // of an image window activated.
    virtual void mergeTakeFile(const QString& path) { (void)path; }
    virtual void mergeTakePicture(const QImage& picture) { (void)picture; }
};

} // namespace pixmoor
