#pragma once
// The image windows of one studio process: made here in load order, numbered with a
// process-wide counter, and the one full-screen surface they share.

#include "studio/shell/studio_state.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace pixmoor {

class ImageWindowHost;
class frmFull;
class frmImage;

class ImageWindowSet : public QObject {
    Q_OBJECT
public:
    ImageWindowSet(StudioState& state, ImageWindowHost& host);
    ~ImageWindowSet() override;

    StudioState& state() { return m_state; }
    ImageWindowHost& host() { return m_host; }

    // A new image window, loaded (placed, skinned) but not shown; null during shutdown.
    frmImage* create();
    // Loaded image windows in load order.
    QList<frmImage*> loaded() const;
    frmImage* at(int index) const;
    // Index among the loaded windows of the first whose caption equals
    // DefaultImageCaption; -1 when none does.
    int FindDefaultWindow() const;
    int nextWindowNumber() { return ++m_lastNumber; }

    // The window list: captions and tags of the visible image windows in load order,
    // leaving out the window with the number except.
    void RefreshWindowList(int except = 0);
    QStringList windowListCaptions() const { return m_captions; }
    QStringList windowListTags() const { return m_tags; }
    // Brings forward every window whose caption begins with entry i; the last keeps it.
    void selectWindowListEntry(int index);

    frmFull* fullScreen() const;
    bool fullScreenShowing() const;
    frmFull* loadFullScreen();
    void unloadFullScreen();

private:
    StudioState& m_state;
    ImageWindowHost& m_host;
    QList<QPointer<frmImage>> m_windows;
    QStringList m_captions;
    QStringList m_tags;
    QPointer<frmFull> m_full;
    int m_lastNumber = 0;
};

} // namespace pixmoor
