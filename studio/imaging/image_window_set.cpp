/*
 * Owns the image windows and the one full-screen surface, gives each new window a number, and
 * reports the visible windows to the open-windows model. Windows are held by QPointer, so a
 * destroyed window drops out of loaded() and out of the index lookups built on it.
 */
#include "image_window_set.h"

#include "frm_full.h"
#include "frm_image.h"
#include "image_window_host.h"
#include "studio/common/open_windows.h"

namespace pixmoor {

ImageWindowSet::ImageWindowSet(StudioState& state, ImageWindowHost& host, OpenWindows& openWindows)
    : m_state(state), m_host(host), m_saving(host), m_openWindows(openWindows)
{
}

ImageWindowSet::~ImageWindowSet()
{
    // A surface still alive at teardown is deleted here; a null QPointer makes this a no-op.
    delete m_full.data();
}

frmImage* ImageWindowSet::create()
{
    if (m_state.ShuttingDown)
        return nullptr;
    // Numbers start at 1 and are never reused, so except = 0 in RefreshWindowList matches no
    // window.
    auto* window = new frmImage(*this, nextWindowNumber());
    m_windows.append(window);
    m_openWindows.add(window);
    m_host.windowLoaded(*window);
    return window;
}

QList<frmImage*> ImageWindowSet::loaded() const
{
    QList<frmImage*> alive;
    for (const QPointer<frmImage>& window : m_windows) {
        if (window)
            alive.append(window.data());
    }
    return alive;
}

frmImage* ImageWindowSet::at(int index) const
{
    const QList<frmImage*> windows = loaded();
    // Indices count only live windows, so they shift when an earlier window is destroyed.
    return index >= 0 && index < windows.size() ? windows.at(index) : nullptr;
}

int ImageWindowSet::FindDefaultWindow() const
{
    const QList<frmImage*> windows = loaded();
    for (int i = 0; i < windows.size(); ++i) {
        if (windows.at(i)->caption() == m_state.DefaultImageCaption)
            return i;
    }
    return -1;
}

void ImageWindowSet::RefreshWindowList(int except)
{
    QStringList captions;
    QStringList tags;
    const QWidget* closing = nullptr;
    // Hidden windows are left out; the closing one is remembered so that it is not asked to
    // rebuild its menu.
    for (frmImage* window : loaded()) {
        if (window->windowNumber() == except)
            closing = window;
        else if (window->isVisible()) {
            captions.append(window->caption());
            tags.append(window->tag());
        }
    }
    m_openWindows.setWindowList(captions, tags);
    // The active window shows the list in its "&Windows" menu; keep it current.
    for (frmImage* window : loaded()) {
        if (window != closing && window->isActiveWindow())
            window->rebuildWindowsMenu();
    }
}

QStringList ImageWindowSet::windowListCaptions() const
{
    return m_openWindows.windowListCaptions();
}

void ImageWindowSet::selectWindowListEntry(int index)
{
    m_openWindows.focusWindowListEntry(index);
}

frmFull* ImageWindowSet::fullScreen() const
{
    return m_full.data();
}

bool ImageWindowSet::fullScreenShowing() const
{
    return m_full && m_full->isVisible();
}

frmFull* ImageWindowSet::loadFullScreen()
{
    if (!m_full) {
        m_full = new frmFull(m_host);
        // Told from here, not from the surface's destructor: a surface deleted later may
        // outlive the host, and then nobody is told.
        connect(m_full, &QObject::destroyed, this, [this] { m_host.refreshTaskBar(); });
        m_openWindows.add(m_full);
        m_host.windowLoaded(*m_full);
    }
    return m_full;
}

void ImageWindowSet::unloadFullScreen()
{
    if (m_full) {
        // The pointer is cleared at once, so a following loadFullScreen makes a fresh surface
        // while the old one still waits for deletion; the old one's destroyed signal still
        // refreshes the task bar.
        m_full->hide();
        m_full->deleteLater();
        m_full = nullptr;
    }
}

} // namespace pixmoor
