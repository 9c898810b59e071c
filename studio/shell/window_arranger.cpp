#include "window_arranger.h"

#include "studio/browsing/frm_file_view.h"
#include "studio/browsing/frm_thumbnail.h"
#include "studio/common/open_windows.h"
#include "studio_door.h"
#include "tool_windows.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace pixmoor {
namespace {

// The frame edges the window system draws around a window (none for a frameless, skinned
// one, and none before the window system has reported them).
QMargins frameEdges(const QWidget* window)
{
    if (!window || !window->isVisible())
        return {};
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

QScreen* screenOf(const QWidget* window)
{
    QScreen* screen = window ? window->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

double WindowArranger::dpi() const
{
    const QScreen* screen = screenOf(m_state.StudioLoaded ? m_door.mainWidget() : nullptr);
    const double value = screen ? screen->logicalDotsPerInch() : 96.0;
    return value > 0 ? value : 96.0;
}

void WindowArranger::placeOuter(QWidget* window, const QRect& outer)
{
    if (!window || outer.width() <= 0 || outer.height() <= 0)
        return;
    const QMargins edges = frameEdges(window);
    window->setGeometry(outer.marginsRemoved(edges));
}

void WindowArranger::ArrangeWindows(bool realign)
{
    StudioState& state = m_state;
    ToolWindows& tools = m_tools;
    state.ArrangingWindows = true;
    QWidget* main = m_door.mainWidget();
    if (!realign) {
        state.ExplorerOpen = state.ThumbnailViewOpen = state.FileViewerOpen = state.TaskBarOpen =
            true;
        state.WindowListOpen = false;
        main->show();
    }
    QCoreApplication::processEvents();

    // The main window's maximised place: the work area, with the frame edges hanging just
    // outside it. Learnt from the screen rather than by maximising, which needs a window
    // manager and flickers.
    const double screenDpi = dpi();
    const QScreen* screen = screenOf(main);
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const TwipsRect maximised = PixelsToTwips(MaximisedFrame(work, frameEdges(main)), screenDpi);
    const OpenToolWindows open{state.ExplorerOpen, state.FileViewerOpen, state.ThumbnailViewOpen,
                               state.WindowListOpen, state.TaskBarOpen};
    m_layout = ComputeLayout(maximised, open, realign);

    if (main->isMinimized() || main->isMaximized())
        main->showNormal();
    placeOuter(main, TwipsToPixels(m_layout.Main, screenDpi));

    const ToolKind order[] = {ToolKind::Explorer, ToolKind::FileViewer, ToolKind::Thumbnail,
                              ToolKind::WindowList, ToolKind::TaskBar};
    for (ToolKind kind : order) {
        if (!(state.*ToolWindows::openFlag(kind)))
            continue;
        QWidget* window = tools.window(kind);
        if (window->isMinimized())
            window->showNormal();
        if (kind == ToolKind::Thumbnail) {
            // The thumbnail view lays its pages out on this move.
            state.ArrangingWindows = false;
            placeOuter(window, TwipsToPixels(rectOf(kind), screenDpi));
            state.ArrangingWindows = true;
        } else {
            placeOuter(window, TwipsToPixels(rectOf(kind), screenDpi));
        }
    }

    // Image windows lie on top of one another in the image area.
    const QRect imageArea = TwipsToPixels(m_layout.ImageArea, screenDpi);
    for (QWidget* window : m_windows.imageWindows(ImageWindowFilter::Visible)) {
        if (window->isMinimized() || window->isMaximized())
            window->showNormal();
        placeOuter(window, imageArea);
    }

    if (!realign) {
        // The windows appear filled: the file viewer's list (its caption counts it) is read
        // before they show, and the task bar lists them before its first paint.
        state.ArrangingWindows = false;
        tools.fileViewer()->FillList();
        tools.window(ToolKind::Explorer)->show();
        tools.window(ToolKind::FileViewer)->show();
        tools.window(ToolKind::Thumbnail)->show();
        tools.window(ToolKind::TaskBar)->show();
        tools.RefreshTaskBar();
        state.ArrangingWindows = true;
        // Windows with a native frame learn its size only once shown: place them again.
        QCoreApplication::processEvents();
        for (ToolKind kind : order) {
            if (QWidget* window = tools.loadedWindow(kind); window && window->isVisible())
                placeOuter(window, TwipsToPixels(rectOf(kind), screenDpi));
        }
        placeOuter(main, TwipsToPixels(m_layout.Main, screenDpi));
    }
    state.ArrangingWindows = false;
    // Its pictures are decoded while the windows paint, rather than after the splash.
    if (!realign)
        tools.thumbnailView()->StartUp();
    tools.RefreshTaskBar();
}

void WindowArranger::AutoArrange()
{
    const StudioState& state = m_state;
    if (state.StayWithAutoArrange && !state.AutoArrangeUsesSettings)
        ArrangeWindows(true);
}

QRect WindowArranger::imageAreaPixels() const
{
    return TwipsToPixels(m_layout.ImageArea, dpi());
}

TwipsRect WindowArranger::rectOf(ToolKind kind) const
{
    switch (kind) {
    case ToolKind::Explorer:
        return m_layout.Explorer;
    case ToolKind::FileViewer:
        return m_layout.FileViewer;
    case ToolKind::Thumbnail:
        return m_layout.Thumbnail;
    case ToolKind::WindowList:
        return m_layout.WindowList;
    case ToolKind::TaskBar:
        return m_layout.TaskBar;
    }
    return {};
}

void WindowArranger::placeToolWindow(ToolKind kind)
{
    placeOuter(m_tools.window(kind), TwipsToPixels(rectOf(kind), dpi()));
}

} // namespace pixmoor
