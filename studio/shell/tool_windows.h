#pragma once
// The studio's tool windows, each made on first use and owned by the main window. Every
// command word and menu item reaches a tool window through here.

#include "studio/browsing/frm_explorer_view.h"
#include "studio/browsing/frm_file_view.h"
#include "studio/browsing/frm_thumbnail.h"
#include "studio/studio_export.h"
#include "studio/studio_state.h"

#include <QPointer>
#include <functional>

class QWidget;

namespace pixmoor {

class StudioDoor;
struct ToolWindowServices;
class frmBoxRace;
class frmExplorerView;
class frmFileView;
class frmFormList;
class frmScripting;
class frmThumbnail;
class frmWindowList;

enum class ToolKind { Explorer, FileViewer, Thumbnail, WindowList, TaskBar };

class PIXMOOR_EXPORT ToolWindows {
public:
    // runWord runs a command word (the scripting window's lines).
    ToolWindows(ToolWindowServices& services, StudioDoor& door,
                std::function<void(const QString&)> runWord);
    ~ToolWindows();

    // Each loads its window on first use.
    frmExplorerView* explorer();
    frmFileView* fileViewer();
    frmThumbnail* thumbnailView();
    frmWindowList* windowList();
    frmFormList* taskBar();
    frmScripting* scripting();
    frmScripting* loadedScripting() const; // null when not loaded
    frmBoxRace* boxRace();

    QWidget* window(ToolKind kind);             // loads it
    QWidget* loadedWindow(ToolKind kind) const; // null when not loaded
    static bool StudioState::*openFlag(ToolKind kind);

    // Rebuilds the task bar's rows when it is open.
    void RefreshTaskBar();
    // What the browsing windows ask of the studio and of each other; set before the first
    // browsing window loads.
    void setBrowsingHost(BrowsingHost& host) { m_browsingHost = &host; }
    frmFileView* loadedFileViewer() const { return m_fileViewer; }
    frmExplorerView* loadedExplorer() const { return m_explorer; }
    // The thumbnail view and its open clones.
    QList<frmThumbnail*> thumbnailWindows() const;
    void addThumbnailClone(frmThumbnail* clone) { m_thumbnailClones << clone; }

private:
    QWidget* owner();

    ToolWindowServices& m_services;
    StudioDoor& m_door;
    std::function<void(const QString&)> m_runWord;
    BrowsingHost* m_browsingHost = &BrowsingHost::none();
    QList<QPointer<frmThumbnail>> m_thumbnailClones;
    QPointer<frmExplorerView> m_explorer;
    QPointer<frmFileView> m_fileViewer;
    QPointer<frmThumbnail> m_thumbnail;
    QPointer<frmWindowList> m_windowList;
    QPointer<frmFormList> m_taskBar;
    QPointer<frmScripting> m_scripting;
    QPointer<frmBoxRace> m_boxRace;
};

} // namespace pixmoor
