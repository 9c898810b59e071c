/*
 * Each tool window is created on its first request, parented to the door's main widget, and kept
 * in a QPointer. A destroyed window therefore reads as not loaded and is made again on the next
 * request. The explorer, file viewer and thumbnail view take the browsing host current when they
 * are made, so setBrowsingHost must come first; otherwise they get BrowsingHost::none(). window()
 * loads by kind, loadedWindow() only reports, and openFlag() maps a kind to its StudioState flag.
 */
#include "tool_windows.h"

#include "frm_box_race.h"
#include "frm_form_list.h"
#include "frm_scripting.h"
#include "frm_window_list.h"
#include "studio/browsing/frm_explorer_view.h"
#include "studio/browsing/frm_file_view.h"
#include "studio/browsing/frm_thumbnail.h"
#include "studio/common/open_windows.h"
#include "studio/common/tool_window.h"
#include "studio_door.h"

namespace pixmoor {

ToolWindows::ToolWindows(ToolWindowServices& services, StudioDoor& door,
                         std::function<void(const QString&)> runWord)
    : m_services(services), m_door(door), m_runWord(std::move(runWord))
{
}

ToolWindows::~ToolWindows() = default;

QWidget* ToolWindows::owner()
{
    return m_door.mainWidget();
}

frmExplorerView* ToolWindows::explorer()
{
    // The QPointer is also null after the previous explorer was destroyed, so this remakes it then
    // too.
    if (!m_explorer) {
        m_explorer = new frmExplorerView(m_services, owner());
        m_explorer->setHost(*m_browsingHost);
    }
    return m_explorer;
}

frmFileView* ToolWindows::fileViewer()
{
    if (!m_fileViewer) {
        m_fileViewer = new frmFileView(m_services, owner());
        m_fileViewer->setHost(*m_browsingHost);
    }
    return m_fileViewer;
}

frmThumbnail* ToolWindows::thumbnailView()
{
    if (!m_thumbnail) {
        m_thumbnail = new frmThumbnail(m_services, owner());
        m_thumbnail->setHost(*m_browsingHost);
    }
    return m_thumbnail;
}

// The main thumbnail view first, then the clones still alive in the order they were added;
// destroyed clones stay in the list but are skipped.
QList<frmThumbnail*> ToolWindows::thumbnailWindows() const
{
    QList<frmThumbnail*> views;
    if (m_thumbnail)
        views << m_thumbnail;
    for (const QPointer<frmThumbnail>& clone : m_thumbnailClones) {
        if (clone)
            views << clone;
    }
    return views;
}

frmWindowList* ToolWindows::windowList()
{
    if (!m_windowList)
        m_windowList = new frmWindowList(m_services, owner());
    return m_windowList;
}

frmFormList* ToolWindows::taskBar()
{
    if (!m_taskBar)
        m_taskBar = new frmFormList(m_services, owner());
    return m_taskBar;
}

frmScripting* ToolWindows::scripting()
{
    if (!m_scripting) {
        m_scripting = new frmScripting(m_services.state, m_runWord, owner());
        // The scripting window gets the state and the word runner rather than the services, and is
        // added to the services' window list explicitly.
        m_services.windows.add(m_scripting);
    }
    return m_scripting;
}

frmBoxRace* ToolWindows::boxRace()
{
    // In quick view the Box Race gets no owner, so making it never asks the door for the main
    // widget.
    if (!m_boxRace)
        m_boxRace = new frmBoxRace(m_services.state.StudioLoaded ? owner() : nullptr);
    return m_boxRace;
}

QWidget* ToolWindows::window(ToolKind kind)
{
    switch (kind) {
    case ToolKind::Explorer:
        return explorer();
    case ToolKind::FileViewer:
        return fileViewer();
    case ToolKind::Thumbnail:
        return thumbnailView();
    case ToolKind::WindowList:
        return windowList();
    case ToolKind::TaskBar:
        return taskBar();
    }
    // Reached only with a value outside the enumeration.
    return nullptr;
}

QWidget* ToolWindows::loadedWindow(ToolKind kind) const
{
    switch (kind) {
    case ToolKind::Explorer:
        return m_explorer;
    case ToolKind::FileViewer:
        return m_fileViewer;
    case ToolKind::Thumbnail:
        return m_thumbnail;
    case ToolKind::WindowList:
        return m_windowList;
    case ToolKind::TaskBar:
        return m_taskBar;
    }
    return nullptr;
}

// Returns a member pointer, applied by callers as state.*flag.
bool StudioState::*ToolWindows::openFlag(ToolKind kind)
{
    switch (kind) {
    case ToolKind::Explorer:
        return &StudioState::ExplorerOpen;
    case ToolKind::FileViewer:
        return &StudioState::FileViewerOpen;
    case ToolKind::Thumbnail:
        return &StudioState::ThumbnailViewOpen;
    case ToolKind::WindowList:
        return &StudioState::WindowListOpen;
    case ToolKind::TaskBar:
        return &StudioState::TaskBarOpen;
    }
    return nullptr;
}

void ToolWindows::RefreshTaskBar()
{
    // Both the flag and a live window are needed, so a closed or never-made task bar is left
    // alone.
    if (m_services.state.TaskBarOpen && m_taskBar)
        m_taskBar->CheckWindows();
}

frmScripting* ToolWindows::loadedScripting() const
{
    return m_scripting;
}

} // namespace pixmoor
