#pragma once
// The narrow door to the studio's own verbs: the main window (made on first use), the start
// and the way out, and closing every image window. The studio opens it; the windows and the
// interpreter hold it instead of the studio.

class QWidget;

namespace pixmoor {

class frmMain;

class StudioDoor {
public:
    virtual frmMain* mainWindow() = 0; // loads it on first use
    // The same window, as the owner other windows stay above.
    virtual QWidget* mainWidget() = 0;
    virtual void StartStudio() = 0;
    virtual void ShutdownStudio() = 0;
    virtual void CloseAllImageWindows() = 0;
    virtual bool closingAllImages() const = 0;
    // Ends a quick viewer whose last image window has gone.
    virtual void endProcess() = 0;

protected:
    ~StudioDoor() = default;
};

} // namespace pixmoor
