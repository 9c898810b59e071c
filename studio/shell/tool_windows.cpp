#include "tool_windows.h"

#include "frm_box_race.h"
#include "frm_explorer_view.h"
#include "frm_file_view.h"
#include "frm_form_list.h"
#include "frm_main.h"
#include "frm_scripting.h"
#include "frm_thumbnail.h"
#include "frm_window_list.h"
#include "image_windows.h"
#include "siblings/sibling_programs.h"
#include "studio.h"
#include "studio/imaging/frm_image.h"
#include "studio/imaging/image_open.h"
#include "suite/app_paths.h"
#include "suite/file_helpers.h"
#include "suite/message_box.h"
#include "window_registry.h"

namespace pixmoor {

ToolWindows::ToolWindows(Studio& studio) : m_studio(studio)
{
    m_targets.OpenImage = [this](const QString& path, bool newWindow) {
        OpenImage(m_studio.imageWindows(), path, newWindow, 0, 0);
    };
    m_targets.SendToAudioPlayer = [this](const QString& word) {
        siblings().SendToAudioPlayer(word);
    };
    m_targets.SendAudioFile = [this](const QString& path) {
        AudioListPlace place;
        place.fileViewerOpen = m_studio.state().FileViewerOpen;
        if (m_fileViewer) {
            place.rowCount = m_fileViewer->audioRowCount();
            place.selectedRow = m_fileViewer->audioSelectedRow();
        }
        siblings().SendAudioFile(path, place);
    };
    m_targets.OpenInTextPad = [this](const QString& path) { siblings().OpenInTextPad(path); };
    m_targets.AssociateFiles = [this] {
        siblings().AssociateFiles(m_studio.state().SkinNumber, m_studio.mainWindow());
    };
    m_targets.ShowMessage = [](const QString& text, const QString& buttons) {
        return ks::ShowMessage(text, buttons);
    };
}

ToolWindows::~ToolWindows() = default;

SiblingPrograms& ToolWindows::siblings()
{
    if (!m_siblings)
        m_siblings = std::make_unique<SiblingPrograms>(ks::ProgramFolder());
    return *m_siblings;
}

QWidget* ToolWindows::owner()
{
    return m_studio.mainWindow();
}

frmExplorerView* ToolWindows::explorer()
{
    if (!m_explorer)
        m_explorer = new frmExplorerView(m_studio, owner());
    return m_explorer;
}

frmFileView* ToolWindows::fileViewer()
{
    if (!m_fileViewer)
        m_fileViewer = new frmFileView(m_studio, owner());
    return m_fileViewer;
}

frmThumbnail* ToolWindows::thumbnailView()
{
    if (!m_thumbnail)
        m_thumbnail = new frmThumbnail(m_studio, owner());
    return m_thumbnail;
}

frmWindowList* ToolWindows::windowList()
{
    if (!m_windowList)
        m_windowList = new frmWindowList(m_studio, owner());
    return m_windowList;
}

frmFormList* ToolWindows::taskBar()
{
    if (!m_taskBar)
        m_taskBar = new frmFormList(m_studio, owner());
    return m_taskBar;
}

frmScripting* ToolWindows::scripting()
{
    if (!m_scripting)
        m_scripting = new frmScripting(m_studio, owner());
    return m_scripting;
}

frmBoxRace* ToolWindows::boxRace()
{
    if (!m_boxRace)
        m_boxRace = new frmBoxRace(m_studio.state().StudioLoaded ? owner() : nullptr);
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

void ToolWindows::RefreshWindowList(const QWidget* except)
{
    m_captions.clear();
    m_tags.clear();
    for (QWidget* window : ImageWindows(m_studio.windowRegistry(), ImageWindowFilter::Visible)) {
        if (window == except)
            continue;
        m_captions << window->windowTitle();
        m_tags << static_cast<frmImage*>(window)->Tag;
    }
    if (m_windowList)
        m_windowList->showEntries(m_captions);
}

void ToolWindows::ClearWindowList()
{
    m_captions.clear();
    m_tags.clear();
    if (m_windowList)
        m_windowList->showEntries(m_captions);
}

void ToolWindows::FocusWindowListEntry(int index)
{
    if (index < 0 || index >= m_captions.size())
        return;
    const QString& entry = m_captions.at(index);
    // Several windows may begin alike; the last in load order keeps the focus.
    for (QWidget* window : m_studio.windowRegistry().loaded()) {
        if (!window->windowTitle().startsWith(entry) || !window->isVisible())
            continue;
        if (window->isMinimized())
            window->showNormal();
        window->raise();
        window->activateWindow();
    }
}

void ToolWindows::RefreshTaskBar()
{
    if (m_studio.state().TaskBarOpen && m_taskBar)
        m_taskBar->CheckWindows();
}

frmScripting* ToolWindows::loadedScripting() const
{
    return m_scripting;
}

} // namespace pixmoor
