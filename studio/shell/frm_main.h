#pragma once
// The studio's command strip across the top of the screen: menus, the problem-report panel
// and the busy animation. Closing it is the same as "&Exit Program".

#include "platform/ui/caption_skin.h"
#include "studio/studio_export.h"
#include "suite/skin.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMovie;
class QScrollArea;

namespace ks {
class uButton;
}

namespace pixmoor {

class OpenWindows;
class StudioDoor;
class ToolWindows;
class WindowArranger;
struct ShellTargets;
struct StudioState;
enum class ToolKind;

// What the main window works with.
struct MainWindowServices {
    StudioState& state;
    OpenWindows& windows;
    StudioDoor& door; // the way out and closing every image window
    ToolWindows& tools;
    WindowArranger& arranger;
    ShellTargets& targets;
    std::function<void(const QString&)> runWord; // the command interpreter
};

class PIXMOOR_EXPORT frmMain : public QMainWindow, public ks::SkinnedWindow {
    Q_OBJECT
public:
    explicit frmMain(MainWindowServices services);
    ~frmMain() override;

    static QString Caption(); // "Pixmoor Studio v1.0.x"

    void RefreshFull() override;
    void ColorSet();
    void RunAni2(const QString& hint);
    void StopAni2();
    bool animationRunning() const;
    void WindowsMnuList();
    // The program-window toggles of "&Windows" / "&Program Windows".
    void toggleToolWindow(ToolKind kind);
    // "Report Bug" or Enter in the report text.
    void sendReport();
    // "&Open...": the open dialog, then the image open routing.
    void openFiles();

    QMenu* windowsMenu() const { return m_windowsMenu; }
    QMenu* imageWindowsMenu() const { return m_imageWindowsMenu; }
    QList<QAction*> imageWindowItems() const { return m_imageItems; }
    QList<QAction*> skinItems() const { return m_skinItems; }
    QLineEdit* reportText() const { return m_reportText; }
    QLabel* picAni() const { return m_picAni; }
    QScrollArea* pager() const { return m_pager; }
    QWidget* reportPanel() const { return m_panel; }
    ks::platform::CaptionSkin& skin() { return m_skin; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildMenus();
    void buildReportPanel();
    void chooseSkin(int index);
    void onWindowStateChanged();
    void layOut();

    MainWindowServices m_services;
    ks::platform::CaptionSkin m_skin;
    QMenu* m_windowsMenu = nullptr;
    QMenu* m_imageWindowsMenu = nullptr;
    QAction* m_closeAll = nullptr;
    QList<QAction*> m_imageItems;
    QList<QAction*> m_skinItems;
    QWidget* m_strip = nullptr;
    QScrollArea* m_pager = nullptr;
    QWidget* m_panel = nullptr;
    QLabel* m_lblTest = nullptr;
    QLineEdit* m_reportText = nullptr;
    ks::uButton* m_reportButton = nullptr;
    ks::uButton* m_viewBug = nullptr;
    QLabel* m_picAni = nullptr;
    QMovie* m_animation = nullptr;
    Qt::WindowStates m_handledState = Qt::WindowNoState;
};

} // namespace pixmoor
