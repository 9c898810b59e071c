#pragma once
// What the studio's tool windows (explorer, file viewer, thumbnail view, window list, task
// bar, scripting) share: owned by the main window so they stay above it and close with it,
// an open flag kept while they are shown, a minimum size, and closing that lets the others
// re-arrange.

#include "platform/ui/caption_skin.h"
#include "studio/studio_export.h"
#include "studio/studio_state.h"
#include "suite/skin.h"

#include <QWidget>
#include <functional>

namespace pixmoor {

class OpenWindows;

// The services every tool window uses, made once by the studio.
struct ToolWindowServices {
    StudioState& state;
    OpenWindows& windows;
    // Lets the remaining windows take the room of one that closed.
    std::function<void()> autoArrange;
};

class PIXMOOR_EXPORT StudioToolWindow : public QWidget, public ks::SkinnedWindow {
    Q_OBJECT
public:
    StudioToolWindow(ToolWindowServices& services, QWidget* owner, const QString& caption,
                     bool StudioState::*openFlag, Qt::WindowFlags kind = Qt::Window);

    // Repaint in the current skin and redo colours and layout.
    void RefreshFull() override;
    ks::platform::CaptionSkin& skin() { return m_skin; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // After the open flag is cleared; the task bar and window list refresh their lists here.
    virtual void onUnload() {}
    // Lays the window's contents out over its inner area.
    virtual void layOut() {}

    StudioState& state() { return m_services.state; }
    OpenWindows& openWindows() { return m_services.windows; }

private:
    ToolWindowServices& m_services;
    bool StudioState::*m_openFlag;
    ks::platform::CaptionSkin m_skin;
};

} // namespace pixmoor
