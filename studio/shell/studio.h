#pragma once
// Pixmoor's composition root, start-up and shutdown: it builds the windows and services and
// hands each only what it uses; first instance or quick viewer, the studio's windows in
// their order behind the splash, and the ordered way out behind the exit window.

#include "shell_targets.h"
#include "studio/common/tool_window.h"
#include "studio/studio_export.h"
#include "studio/studio_state.h"
#include "studio_door.h"

#include <QPointer>
#include <QString>
#include <memory>

namespace ks {
class InstanceLock;
}

namespace pixmoor {

class CommandInterpreter;
class CommandReceiver;
class frmExit;
class frmImage;
class ImageAdjust;
class ImageEffects;
class ImageGeometry;
class ImageMerge;
class ImageWindowSet;
class KeyPreview;
class OpenWindows;
class SiblingPrograms;
class StudioEditingHost;
class StudioImageHost;
class StudioBrowsingHost;
class frmMain;
class frmSplash;
class ToolWindows;
class WindowArranger;

class PIXMOOR_EXPORT Studio : public StudioDoor {
public:
    // The lock is the launcher's: the studio releases it early in its shutdown.
    Studio(StudioState& state, ks::InstanceLock* lock, QString ownCommandLine);
    ~Studio();
    Studio(const Studio&) = delete;
    Studio& operator=(const Studio&) = delete;

    void StartStudio() override;
    void ParseCommand(const QString& text);
    void ShutdownStudio() override;
    void CloseAllImageWindows() override;
    void CloseAllThumbnailWindows();
    frmMain* mainWindow() override; // loads it on first use
    QWidget* mainWidget() override;
    bool closingAllImages() const override { return m_closingAllImages; }
    void endProcess() override;

    // What the studio is made of, for its tests.
    StudioState& state() { return m_state; }
    frmImage* defaultImageWindow();
    // The window that scripted editing works on: the routing's default, else the newest.
    frmImage* scriptedImageWindow();
    ImageEffects& effects() { return *m_effects; }
    ImageWindowSet& imageWindows() { return *m_imageWindows; } // the image windows, routing
    CommandInterpreter& interpreter() { return *m_interpreter; }
    OpenWindows& openWindows() { return *m_windows; }
    ToolWindows& toolWindows() { return *m_tools; }
    WindowArranger& arranger() { return *m_arranger; }
    ShellTargets& targets() { return m_targets; }

private:
    void installTargets();
    void loadCommandWindow();
    void loadMainWindow();
    void arrangeWindows();
    void openQuickView(const QString& path);
    void bringForward();
    bool askAboutChangedImages();
    void exitTick();
    void releaseInstance(); // stop relaying and free the lock for a new first instance

    StudioState& m_state;
    ks::InstanceLock* m_lock;
    QString m_ownCommandLine;
    std::unique_ptr<CommandReceiver> m_receiver;
    std::unique_ptr<OpenWindows> m_windows;
    ShellTargets m_targets;
    std::unique_ptr<SiblingPrograms> m_siblings;
    ToolWindowServices m_toolServices;
    std::unique_ptr<ToolWindows> m_tools;
    std::unique_ptr<WindowArranger> m_arranger;
    std::unique_ptr<CommandInterpreter> m_interpreter;
    std::unique_ptr<KeyPreview> m_keyPreview;
    std::unique_ptr<StudioEditingHost> m_editingHost;
    std::unique_ptr<ImageMerge> m_merge;
    std::unique_ptr<ImageEffects> m_effects;
    std::unique_ptr<ImageGeometry> m_geometry;
    std::unique_ptr<ImageAdjust> m_adjust;
    std::unique_ptr<StudioImageHost> m_imageHost;
    std::unique_ptr<ImageWindowSet> m_imageWindows;
    std::unique_ptr<StudioBrowsingHost> m_browsingHost;
    QPointer<frmMain> m_main;
    QPointer<frmImage> m_defaultImage;
    QPointer<frmSplash> m_splash;
    QPointer<frmExit> m_exit;
    bool m_shutdownRan = false;
    bool m_closingAllImages = false;
};

} // namespace pixmoor
