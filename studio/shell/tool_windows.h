#pragma once
// The studio's tool windows, each made on first use and owned by the main window, and the
// lists the window list and task bar keep. Every command word and menu item reaches a tool
// window through here.

#include "shell_export.h"
#include "shell_targets.h"
#include "studio_state.h"

#include <QPointer>
#include <QStringList>
#include <memory>

class QWidget;

namespace pixmoor {

class Studio;
class frmBoxRace;
class frmExplorerView;
class frmFileView;
class frmFormList;
class frmScripting;
class frmThumbnail;
class frmWindowList;
class SiblingPrograms;

enum class ToolKind { Explorer, FileViewer, Thumbnail, WindowList, TaskBar };

class PIXMOOR_EXPORT ToolWindows {
public:
    explicit ToolWindows(Studio& studio);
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

    // The window list's two lists: captions shown, image paths kept beside them.
    // `except` is an image window that is closing and must be left out.
    void RefreshWindowList(const QWidget* except = nullptr);
    void ClearWindowList();
    const QStringList& windowListCaptions() const { return m_captions; }
    const QStringList& windowListTags() const { return m_tags; }
    // Gives the focus to every loaded window whose caption begins with entry i's text.
    void FocusWindowListEntry(int index);

    // Rebuilds the task bar's rows when it is open.
    void RefreshTaskBar();

    ShellTargets& targets() { return m_targets; }
    SiblingPrograms& siblings();

private:
    QWidget* owner();

    Studio& m_studio;
    QPointer<frmExplorerView> m_explorer;
    QPointer<frmFileView> m_fileViewer;
    QPointer<frmThumbnail> m_thumbnail;
    QPointer<frmWindowList> m_windowList;
    QPointer<frmFormList> m_taskBar;
    QPointer<frmScripting> m_scripting;
    QPointer<frmBoxRace> m_boxRace;
    QStringList m_captions;
    QStringList m_tags;
    ShellTargets m_targets;
    std::unique_ptr<SiblingPrograms> m_siblings;
};

} // namespace pixmoor
