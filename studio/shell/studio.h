#pragma once
// Pixmoor's start-up and shutdown: first instance or quick viewer, the studio's windows in
// their order behind the splash, and the ordered way out behind the exit window.

#include "shell_export.h"
#include "studio_state.h"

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
class ImageWindowSet;
class StudioImageHost;
class frmMain;
class frmSplash;
class ToolWindows;
class WindowArranger;
class WindowRegistry;

class PIXMOOR_EXPORT Studio {
public:
    // The lock is the launcher's: the studio releases it early in its shutdown.
    Studio(StudioState& state, ks::InstanceLock* lock, QString ownCommandLine);
    ~Studio();
    Studio(const Studio&) = delete;
    Studio& operator=(const Studio&) = delete;

    void StartStudio();
    void ParseCommand(const QString& text);
    void ShutdownStudio();
    void CloseAllImageWindows();
    void CloseAllThumbnailWindows();

    StudioState& state() { return m_state; }
    frmMain* mainWindow(); // loads it on first use
    frmImage* defaultImageWindow();
    ImageWindowSet& imageWindows(); // the image windows and their routing
    CommandInterpreter& interpreter() { return *m_interpreter; }
    WindowRegistry& windowRegistry() { return *m_windows; }
    ToolWindows& toolWindows() { return *m_tools; }
    WindowArranger& arranger() { return *m_arranger; }
    bool closingAllImages() const { return m_closingAllImages; }

private:
    friend class StudioImageHost;
    void loadCommandWindow();
    void loadMainWindow();
    void arrangeWindows();
    void openQuickView(const QString& path);
    void bringForward();
    void exitTick();
    void releaseInstance(); // stop relaying and free the lock for a new first instance
    void endProcess();

    StudioState& m_state;
    ks::InstanceLock* m_lock;
    QString m_ownCommandLine;
    std::unique_ptr<CommandReceiver> m_receiver;
    std::unique_ptr<CommandInterpreter> m_interpreter;
    std::unique_ptr<WindowRegistry> m_windows;
    std::unique_ptr<ToolWindows> m_tools;
    std::unique_ptr<WindowArranger> m_arranger;
    QPointer<frmMain> m_main;
    QPointer<frmImage> m_defaultImage;
    std::unique_ptr<StudioImageHost> m_imageHost;
    std::unique_ptr<ImageWindowSet> m_imageWindows;
    QPointer<frmSplash> m_splash;
    QPointer<frmExit> m_exit;
    bool m_shutdownRan = false;
    bool m_closingAllImages = false;
};

} // namespace pixmoor
