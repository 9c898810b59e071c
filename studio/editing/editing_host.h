#pragma once
// What the effects and the merge ask of the rest of the studio. The studio implements it;
// every call has a harmless default, so the editing runs on its own in tests.

#include <QString>
#include <Qt>

class QWidget;

namespace pixmoor {

class frmImage;

class EditingHost {
public:
    virtual ~EditingHost() = default;

    // Busy animation of the main window while an effect works.
    virtual void runBusy(const QString& text) { (void)text; }
    virtual void stopBusy() {}
    // A caption changed: the window list is reported again, no window left out.
    virtual void refreshWindowList() {}
    // The window that owns the merge window (the main window); null for none.
    virtual QWidget* mainWindow() { return nullptr; }
    // A key the merge window let through, for the keyboard command handler.
    virtual void keyCommand(int qtKey, Qt::KeyboardModifiers modifiers)
    {
        (void)qtKey, (void)modifiers;
    }
    // A loaded, hidden image window (the merge's zoom window); null during shutdown.
    virtual frmImage* newImageWindow() { return nullptr; }
};

} // namespace pixmoor
