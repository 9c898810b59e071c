#pragma once
// The image windows of one studio process: made here in load order (the window model hears
// of each), numbered with a process-wide counter, and the one full-screen surface they share.

#include "image_saving.h"
#include "image_window_context.h"
#include "studio/studio_state.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace pixmoor {

class ImageWindowHost;
class OpenWindows;
class frmFull;
class frmImage;

class ImageWindowSet : public QObject, public ImageWindowContext {
    Q_OBJECT
public:
    ImageWindowSet(StudioState& state, ImageWindowHost& host, OpenWindows& openWindows);
    ~ImageWindowSet() override;

    StudioState& state() override { return m_state; }
    ImageWindowHost& host() override { return m_host; }
    ImageSaving& saving() override { return m_saving; }
    OpenWindows& openWindows() { return m_openWindows; }

    // A new image window, loaded (placed, skinned) but not shown; null during shutdown.
    frmImage* create();
    // Loaded image windows in load order, the one in full screen included.
    QList<frmImage*> loaded() const;
    frmImage* at(int index) const;
    // Index among the loaded windows of the first whose caption equals
    // DefaultImageCaption; -1 when none does.
    int FindDefaultWindow() const;
    int nextWindowNumber() { return ++m_lastNumber; }

    // Reports the window list to the window model: captions and tags of the visible image
    // windows in load order, leaving out the window with the number except.
    void RefreshWindowList(int except = 0) override;
    QStringList windowListCaptions() const override;
    // Brings forward every window whose caption begins with entry i; the last keeps it.
    void selectWindowListEntry(int index) override;

    frmFull* fullScreen() const override;
    bool fullScreenShowing() const override;
    frmFull* loadFullScreen() override;
    void unloadFullScreen() override;

private:
    StudioState& m_state;
    ImageWindowHost& m_host;
    ImageSaving m_saving;
    OpenWindows& m_openWindows;
    QList<QPointer<frmImage>> m_windows;
    QPointer<frmFull> m_full;
    int m_lastNumber = 0;
};

} // namespace pixmoor
