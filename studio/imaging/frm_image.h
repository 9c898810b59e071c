#pragma once
// The image window: one image in an imaging control, the commands that work on it, the
// question before a changed image is closed, and the full-screen view. In quick view it is
// the only window and closing it ends the process.

#include "platform/ui/caption_skin.h"
#include "platform/ui/imaging.h"
#include "suite/skin.h"

#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <optional>

class QAction;
class QMenu;
class QMenuBar;

namespace pixmoor {

class FolderListing;
class frmImageInfo;
class ImageWindowContext;
struct StudioState;
enum class FolderStep;

class frmImage : public QWidget, public ks::SkinnedWindow {
    Q_OBJECT
public:
    // Made by ImageWindowSet::create, which runs the load.
    frmImage(ImageWindowContext& windows, int windowNumber);
    ~frmImage() override;

    // Shows the file: the one place that sets the window's tag, its caption (the file's name
    // with suffix), the default caption and tells the window list, once per open.
    void OpenFile(const QString& FileName, const QString& suffix = QString());
    void RefreshFull() override;
    void ExitFull();
    void EnterFull();
    // Full screen for the slide show: Esc ends the show and leaves full screen; leaving it
    // otherwise ends the show too.
    void EnterSlideShowFull();
    bool slideShowFull() const { return m_slideShowFull; }
    bool SaveFile(const QString& name);
    void PrintImage();

    // The studio's caption; the title shown adds the zoom (" (150%)") while the user zooms.
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    int windowNumber() const { return m_number; }
    bool fullScreenShown() const;
    // Changed since its last save, or a picture that never had a file: closing it asks.
    bool hasUnsavedChanges() const;

    // What the routing, effects, merge and thumbnails read or set.
    const QString& tag() const { return m_tag; } // the image's path, or its Untitled name
    void setTag(const QString& tag) { m_tag = tag; }
    ks::platform::ImagingControl* ImagX() const { return m_imagX; }
    QString customValue() const { return m_customValue; } // the custom rotation's angle
    void setCustomValue(const QString& value) { m_customValue = value; }
    bool isUsedAsDefault() const;                 // "Use as Defualt" is checked
    QTimer& mergeTimer() { return m_mergeTimer; } // runs while a merge blends into it
    bool keyThrottleActive() const { return m_keyThrottle.isActive(); }
    // The merge window's enlarged view of one of its boxes: closing it never ends a quick
    // viewer, as closing an image window otherwise does.
    void setZoomView(bool on) { m_zoomView = on; }
    bool zoomView() const { return m_zoomView; }

    // Menus and items, for the tests that drive them.
    QAction* mnuMain() const { return m_mnuMain; } // "Use as Defualt"
    QMenu* mnuSelection() const { return m_mnuSelection; }
    QMenu* mnuWindows() const { return m_mnuWindows; }
    QMenu* mnuLoadProgram() const { return m_mnuLoadProgram; }
    QAction* actionFor(const QString& caption) const;

    // The commands of the menus, callable directly.
    void openFiles(); // "&Open...": the open dialog, then the routing
    void cloneWindow();
    void pasteImage();
    void copyImagePath();
    void showInformation(); // "Image &Information..." and the I key
    void loadStudio();
    void setViewMode(const QString& word);
    void toggleUseAsDefault();
    void selectWindowItem(int index);
    void Activate();
    void Deactivate();
    void layoutNow();
    void rebuildWindowsMenu();
    // The next, previous, first or last picture of the picture's folder, in the file
    // viewer's order, in this window; a changed picture asks first. The folder is read on a
    // worker thread the first time, and the step follows when it is read.
    void stepInFolder(FolderStep step);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void buildMenus();
    bool askBeforeClose();
    bool answerSaveQuestion(bool closingAll); // true: the picture may go
    QString stepFolder() const;               // the picture's folder; empty for none
    void stepWith(FolderStep step, const QStringList& names);
    void decodeNeighbours(const QString& folder, const QStringList& names, int index);
    void folderListed(const QString& folder);
    void decodeNeighboursAgain();
    void unload();
    void onMouseDown(int button, int shift, int x, int y);
    void onMouseMove(int button, int shift, int x, int y);
    void onMouseUp(int button, int shift, int x, int y);
    void onImageChanged();
    void onDoubleClick();
    void applyViewCodes();
    bool quickView() const;
    void showTitle();

    ImageWindowContext& m_windows;
    StudioState& m_state;
    int m_number;
    QString m_tag;
    QString m_caption;
    QString m_customValue;
    ks::platform::ImagingControl* m_imagX = nullptr;
    QTimer m_keyThrottle; // at most one key command per tick
    QTimer m_mergeTimer;
    QAction* m_mnuMain = nullptr;
    QMenu* m_mnuEffects = nullptr;
    QMenu* m_mnuSelection = nullptr;
    QMenu* m_mnuEnhancement = nullptr;
    QMenu* m_mnuWindows = nullptr;
    QMenu* m_mnuLoadProgram = nullptr;
    QAction* m_mnuEditorMode = nullptr;
    bool m_selecting = false;
    bool m_unloaded = false;
    bool m_zoomView = false;
    bool m_layingOut = false;
    bool m_slideShowFull = false;
    QRect m_savedRect;
    ks::platform::CaptionSkin m_skin;
    QPointer<frmImageInfo> m_info;
    QMenuBar* m_menuBar = nullptr;
    QWidget* m_client = nullptr;
    QList<QAction*> m_windowItems;
    QAction* m_closeAll = nullptr;
    QAction* m_windowsSeparator = nullptr;
    FolderListing* m_listing = nullptr;
    QTimer m_aheadAfterResize; // the neighbours again for the new size, once resizing stops
    std::optional<FolderStep> m_pendingStep; // waits for the folder's read
    QString m_rereadFor; // the picture a missing name already made the folder be read for
};

} // namespace pixmoor
