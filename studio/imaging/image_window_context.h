#pragma once
// What an image window asks of the set of image windows it belongs to: the program-wide
// state, the studio's side, its saving, the window list and the one full-screen surface.

#include <QStringList>

namespace pixmoor {

class ImageSaving;
class ImageWindowHost;
class frmFull;
struct StudioState;

class ImageWindowContext {
public:
    virtual StudioState& state() = 0;
    virtual ImageWindowHost& host() = 0;
    // Saving, printing and wallpaper, shared by the windows of the set.
    virtual ImageSaving& saving() = 0;

    // Reports the window list again, leaving out the window with the number except.
    virtual void RefreshWindowList(int except = 0) = 0;
    virtual QStringList windowListCaptions() const = 0;
    // Brings forward every window whose caption begins with entry i; the last keeps it.
    virtual void selectWindowListEntry(int index) = 0;

    virtual frmFull* fullScreen() const = 0;
    virtual bool fullScreenShowing() const = 0;
    virtual frmFull* loadFullScreen() = 0;
    virtual void unloadFullScreen() = 0;

protected:
    ~ImageWindowContext() = default;
};

} // namespace pixmoor
