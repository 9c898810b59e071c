#pragma once
// The image window: one image in an imaging control, the commands that work on it, the
// question before a changed image is closed, and the full-screen view. In quick view it is
// the only window and closing it ends the process.

#include "platform/caption_skin.h"
#include "platform/imaging.h"
#include "suite/skin.h"

#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

class QAction;
class QMenu;
class QMenuBar;

namespace pixmoor {

class ImageWindowContext;
struct StudioState;

class frmImage : public QWidget, public ks::SkinnedWindow {
    Q_OBJECT
public:
    // Made by ImageWindowSet::create, which runs the load.
    frmImage(ImageWindowContext& windows, int windowNumber);
    ~frmImage() override;

    void OpenFile(const QString& FileName);
    void RefreshFull() override;
    void ExitFull();
    void EnterFull();
    bool SaveFile(const QString& name);
    void PrintImage();

    QString caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }
    int windowNumber() const { return m_number; }
    bool fullScreenShown() const;

    // Public parts the routing, effects, merge and thumbnails use.
    QString Tag;
    QString effectWord;
    QString customValue;
    bool UseRubberBand = false;
    ks::platform::ImagingControl* ImagX = nullptr;
    QAction* mnuMain = nullptr; // "Use as Defualt"
    QTimer Timerh;
    QTimer tMerge;
    QTimer CheckVal;

    // Menu actions, by their captions' roles.
    QMenu* mnuEffects = nullptr;
    QMenu* mnuSelection = nullptr;
    QMenu* mnuEnhancement = nullptr;
    QMenu* mnuWindows = nullptr;
    QMenu* mnuLoadProgram = nullptr;
    QAction* mnuEditorMode = nullptr;
    QAction* actionFor(const QString& caption) const;

    // The commands of the menus, callable directly.
    void cloneWindow();
    void pasteImage();
    void copyImagePath();
    void loadStudio();
    void setViewMode(const QString& word);
    void toggleUseAsDefault();
    void selectWindowItem(int index);
    void Activate();
    void Deactivate();
    void layoutNow();
    void rebuildWindowsMenu();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void buildMenus();
    bool askBeforeClose();
    void unload();
    void onMouseDown(int button, int shift, int x, int y);
    void onMouseMove(int button, int shift, int x, int y);
    void onMouseUp(int button, int shift, int x, int y);
    void onImageChanged();
    void onDoubleClick();
    void afterSave();
    void applyViewCodes();
    bool quickView() const;

    ImageWindowContext& m_windows;
    StudioState& m_state;
    int m_number;
    bool m_selecting = false;
    bool m_unloaded = false;
    bool m_layingOut = false;
    QRect m_savedRect;
    ks::platform::CaptionSkin m_skin;
    QMenuBar* m_menuBar = nullptr;
    QWidget* m_client = nullptr;
    QList<QAction*> m_windowItems;
    QAction* m_closeAll = nullptr;
    QAction* m_windowsSeparator = nullptr;
};

} // namespace pixmoor
