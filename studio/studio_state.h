#pragma once
// Pixmoor's program-wide values. One instance lives for the whole process; the studio
// hands it to the windows that read or set these flags.

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace pixmoor {

struct StudioState {
    // Start-up and shutdown
    int SkinNumber = 6;
    bool StudioLoaded = false;    // the main window has loaded; never cleared
    bool StudioRequested = false; // "Load Program" turned a quick viewer into the studio
    QString QuickViewPath;        // non-empty while Pixmoor runs as a quick viewer
    bool StartupDone = false;
    bool ShuttingDown = false;
    bool AskingBeforeExit = false; // the way out asks about changed images first
    bool ExitCancelled = false;    // "Cancel" answered there: the studio stays
    bool SaveQuestionOpen = false; // an image window asks whether to save
    bool StayWithAutoArrange = true;
    bool AutoArrangeUsesSettings = false;
    QColor ListReferenceColour = Qt::white;

    // Image open routing and image windows
    QString DefaultImageCaption;         // caption of the receiving image window; "" for none
    QPointer<QWidget> NewestImageWindow; // the frmImage the routing made last
    bool OpenInNewWindow = false;        // the next path opens in a new window
    bool SkipSavePrompts = false;        // "No All" answered; cleared when close-all ends
    QString ViewMode;                    // view mode word shared by all image windows
    // Image merge
    bool MergeOpen = false;
    bool MergePicking = false; // the merge window waits for a second image

    // Command interpreter
    bool ImagesHidden = false;         // "hideimg" hid the image windows
    bool ProgramWindowsHidden = false; // "hidepro" set the studio aside
    int FocusCursor = 0;               // place in the loaded windows for "nextwindow"

    // Window layouts; each tool window keeps its own flag up to date too
    bool ArrangingWindows = false;
    bool ExplorerOpen = false;
    bool FileViewerOpen = false;
    bool ThumbnailViewOpen = false;
    bool WindowListOpen = false;
    bool TaskBarOpen = false;
    bool ScriptingOpen = false;

    // Main window
    bool SlideShowPausedByMinimise = false;

    // File viewer: the list holds "Find Files" results, not a folder
    bool FindingFiles = false;
};

} // namespace pixmoor
