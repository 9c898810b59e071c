#include "frm_image.h"

#include "folder_listing.h"
#include "folder_step_rules.h"
#include "frm_full.h"
#include "frm_image_info.h"
#include "image_saving.h"
#include "image_window_context.h"
#include "image_window_host.h"
#include "image_window_rules.h"
#include "open_files.h"
#include "platform/image/display_colour.h"
#include "platform/image/prefetch.h"
#include "studio/common/open_windows.h"
#include "studio/common/view_keys.h"
#include "studio/studio_state.h"
#include "suite/app_identity.h"
#include "suite/file_helpers.h"
#include "suite/menu_switch.h"
#include "suite/settings_keys.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <utility>

namespace pixmoor {
namespace {

using ks::platform::ImagingControl;

void letEventsRun()
{
    QCoreApplication::processEvents();
}

QSize minimumPixels()
{
    const double twips = ImagingControl::twipsPerPixel();
    return QSize(int(std::ceil(kImageMinWidthTwips / twips)),
                 int(std::ceil(kImageMinHeightTwips / twips)));
}

QRect halfScreenCentred(const QScreen* screen)
{
    if (!screen)
        return QRect(100, 100, 640, 480);
    const QRect whole = screen->geometry();
    QRect place(QPoint(), whole.size() / 2);
    place.moveCenter(whole.center());
    return place;
}

// Keeps the choice and shows every picture again in the colours it asks for.
void setTrueColours(bool on)
{
    ks::SettingsWrite(ks::app::kPixmoor, keys::kTrueColours, on);
    ks::platform::SetDisplayColourManagement(on);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (ImagingControl* control : top->findChildren<ImagingControl*>())
            control->refresh();
    }
}

} // namespace

frmImage::frmImage(ImageWindowContext& windows, int windowNumber)
    : QWidget(nullptr, Qt::Window), m_windows(windows), m_state(windows.state()),
      m_number(windowNumber)
{
    setObjectName(QStringLiteral("frmImage"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    setCaption(InitialImageCaption());
    setMinimumSize(minimumPixels());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_menuBar = new QMenuBar(this);
    layout->setMenuBar(m_menuBar);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->installEventFilter(this);
    layout->addWidget(m_client, 1);
    m_imagX = new ImagingControl(m_client);
    m_imagX->setZoomEnabled(true);
    m_imagX->setAnimationEnabled(true);

    m_keyThrottle.setSingleShot(true);
    m_keyThrottle.setInterval(1);
    m_mergeTimer.setInterval(500);

    connect(m_imagX, &ImagingControl::mouseDown, this, &frmImage::onMouseDown);
    connect(m_imagX, &ImagingControl::mouseMove, this, &frmImage::onMouseMove);
    connect(m_imagX, &ImagingControl::mouseUp, this, &frmImage::onMouseUp);
    connect(m_imagX, &ImagingControl::doubleClicked, this, &frmImage::onDoubleClick);
    connect(m_imagX, &ImagingControl::imageChanged, this, &frmImage::onImageChanged);
    connect(m_imagX, &ImagingControl::zoomChanged, this, &frmImage::showTitle);
    m_listing = new FolderListing(this);
    connect(m_listing, &FolderListing::listed, this, &frmImage::folderListed);
    m_aheadAfterResize.setSingleShot(true);
    m_aheadAfterResize.setInterval(300);
    connect(&m_aheadAfterResize, &QTimer::timeout, this, &frmImage::decodeNeighboursAgain);

    buildMenus();
    load();
}

frmImage::~frmImage() = default;

void frmImage::setCaption(const QString& caption)
{
    m_caption = caption;
    showTitle();
}

void frmImage::showTitle()
{
    setWindowTitle(m_caption +
                   ZoomSuffix(m_imagX && m_imagX->userZoomed(), m_imagX ? m_imagX->zoom() : 1.0));
}

bool frmImage::isUsedAsDefault() const
{
    return m_mnuMain->isChecked();
}

bool frmImage::quickView() const
{
    // The relay also leaves its path in QuickViewPath while the studio runs, so the mode is
    // told by the studio having loaded.
    return !m_state.StudioLoaded;
}

void frmImage::load()
{
    ImageWindowHost& host = m_windows.host();
    QRect place;
    if (quickView()) {
        place = halfScreenCentred(QGuiApplication::primaryScreen());
        ks::ShowMenu(m_mnuWindows, false);
        ks::ShowMenu(m_mnuLoadProgram, true);
    } else {
        // Owned by the main window, so it stays above it and closes with it.
        if (QWidget* owner = host.mainWindow())
            setParent(owner, windowFlags() | Qt::Window);
        ks::ShowMenu(m_mnuLoadProgram, false);
        place = host.imageWindowRect();
        if (place.isEmpty())
            place = halfScreenCentred(QGuiApplication::primaryScreen());
    }
    ks::PaintSkin(this, m_skin, m_state.SkinNumber);
    m_selecting = false;
    m_imagX->setBackgroundColor(m_skin.windowColor().isValid() ? m_skin.windowColor()
                                                               : palette().window().color());
    applyViewCodes();
    setGeometry(place);
    if (!quickView())
        host.refreshTaskBar();
}

void frmImage::buildMenus()
{
    auto add = [this](QMenu* menu, const QString& caption, const QKeySequence& keys, auto handler) {
        QAction* action = menu->addAction(caption);
        if (!keys.isEmpty()) {
            action->setShortcut(keys);
            action->setShortcutContext(Qt::WindowShortcut);
        }
        connect(action, &QAction::triggered, this, handler);
        // Shortcuts work wherever the window has the focus, also in full screen.
        addAction(action);
        return action;
    };
    ImageWindowHost& host = m_windows.host();

    QMenu* file = m_menuBar->addMenu(QStringLiteral("&File"));
    add(file, QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O),
        [this] { openFiles(); });
    add(file, QStringLiteral("&Save Image"), QKeySequence(Qt::CTRL | Qt::Key_S),
        [this] { SaveFile(m_imagX->fileName()); });
    add(file, QStringLiteral("Save &Image As..."), {}, [this] { SaveFile(QString()); });
    add(file, QStringLiteral("&Clone Window"), QKeySequence(Qt::CTRL | Qt::Key_D),
        [this] { cloneWindow(); });
    add(file, QStringLiteral("&Print Image"), QKeySequence(Qt::CTRL | Qt::Key_P),
        [this] { PrintImage(); });
    add(file, QStringLiteral("&Close"), QKeySequence(Qt::CTRL | Qt::Key_X), [this] {
        ImageWindowContext& windows = m_windows;
        close();
        windows.RefreshWindowList(0);
    });

    QMenu* edit = m_menuBar->addMenu(QStringLiteral("&Edit"));
    add(edit, QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z),
        [this] { m_imagX->undo(); });
    // Like Undo, Redo leaves the caption's mark as it is: the image was marked by the change.
    QAction* redo = add(edit, QStringLiteral("&Redo"), QKeySequence(Qt::CTRL | Qt::Key_Y),
                        [this] { m_imagX->redo(); });
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    add(edit, QStringLiteral("&Copy Image"), QKeySequence(Qt::CTRL | Qt::Key_C),
        [this] { m_imagX->copyToClipboard(); });
    add(edit, QStringLiteral("&Paste Image"), QKeySequence(Qt::CTRL | Qt::Key_V),
        [this] { pasteImage(); });
    QMenu* copyOptions = edit->addMenu(QStringLiteral("Co&py Options"));
    add(copyOptions, QStringLiteral("Copy Image &Path"), {}, [this] { copyImagePath(); });

    QMenu* view = m_menuBar->addMenu(QStringLiteral("&View"));
    add(view, QStringLiteral("&Aspect Ratio"), {},
        [this] { setViewMode(QStringLiteral("aspectratio")); });
    add(view, QStringLiteral("Scroll &Bars"), {},
        [this] { setViewMode(QStringLiteral("scrollbars")); });
    add(view, QStringLiteral("&Crop Image"), {},
        [this] { setViewMode(QStringLiteral("cropimage")); });
    add(view, QStringLiteral("Size to &Image"), {},
        [this] { setViewMode(QStringLiteral("sizetoimage")); });
    view->addSeparator();
    QAction* trueColours =
        add(view, QStringLiteral("&True Colours"), {}, [](bool on) { setTrueColours(on); });
    trueColours->setCheckable(true);
    // Another window may have changed it since.
    connect(view, &QMenu::aboutToShow, trueColours,
            [trueColours] { trueColours->setChecked(ks::platform::DisplayColourManagement()); });
    // No shortcut of its own: keyPressEvent opens it, so the I still reaches the keyboard map.
    add(view, QStringLiteral("Image &Information...\tI"), {}, [this] { showInformation(); });

    m_mnuEditorMode = m_menuBar->addAction(QStringLiteral("&Editor Mode"));
    connect(m_mnuEditorMode, &QAction::triggered, this, [this] {
        m_mnuEditorMode->setVisible(false);
        ks::ShowMenu(m_mnuEffects, true);
        ks::ShowMenu(m_mnuEnhancement, true);
    });
    m_mnuEffects = m_menuBar->addMenu(QStringLiteral("&Effects"));
    host.buildEffectsMenu(*this, m_mnuEffects);
    m_mnuSelection = m_mnuEffects->addMenu(QStringLiteral("&Selection"));
    add(m_mnuSelection, QStringLiteral("&Chop"), {},
        [this] { m_windows.host().applyEffect(*this, QStringLiteral("crop")); });
    ks::ShowMenu(m_mnuSelection, false);
    host.buildSizeMenu(*this, m_mnuEffects);
    host.buildAdjustMenu(*this, m_mnuEffects);
    ks::ShowMenu(m_mnuEffects, false);
    m_mnuEnhancement = m_menuBar->addMenu(QStringLiteral("&Enhancement"));
    add(m_mnuEnhancement, QStringLiteral("&Merge Images"), QKeySequence(Qt::CTRL | Qt::Key_M),
        [this] { m_windows.host().openMerge(*this); });
    ks::ShowMenu(m_mnuEnhancement, false);

    m_mnuLoadProgram = m_menuBar->addMenu(QStringLiteral("&Load Program"));
    connect(m_mnuLoadProgram, &QMenu::aboutToShow, this, [this] {
        // Opening the menu is the request; the menu closes before the studio comes up.
        QMetaObject::invokeMethod(this, &frmImage::loadStudio, Qt::QueuedConnection);
    });
    add(m_mnuLoadProgram, QStringLiteral("&Loading..."), QKeySequence(Qt::Key_F2),
        [this] { loadStudio(); });

    QMenu* options = m_menuBar->addMenu(QStringLiteral("&Options"));
    QMenu* wallpaper = options->addMenu(QStringLiteral("&Set As Wallpaper"));
    add(wallpaper, QStringLiteral("S&tretch"), QKeySequence(Qt::CTRL | Qt::Key_W),
        [this] { m_windows.saving().setWallpaper(*m_imagX, 0); });
    add(wallpaper, QStringLiteral("&Center"), {},
        [this] { m_windows.saving().setWallpaper(*m_imagX, 1); });
    add(wallpaper, QStringLiteral("&Tiled"), {},
        [this] { m_windows.saving().setWallpaper(*m_imagX, 2); });

    m_mnuWindows = m_menuBar->addMenu(QStringLiteral("&Windows"));
    m_mnuMain = m_mnuWindows->addAction(QStringLiteral("Use as Defualt"));
    m_mnuMain->setCheckable(true);
    m_mnuMain->setChecked(true);
    connect(m_mnuMain, &QAction::triggered, this, [this] { toggleUseAsDefault(); });
    m_windowsSeparator = m_mnuWindows->addSeparator();
    m_closeAll = m_mnuWindows->addAction(QStringLiteral("&Close All"));
    connect(m_closeAll, &QAction::triggered, this,
            [this] { m_windows.host().closeAllImageWindows(); });
    ks::ShowMenu(m_mnuWindows, false);
}

QAction* frmImage::actionFor(const QString& caption) const
{
    const QList<QAction*> all = findChildren<QAction*>();
    for (QAction* action : all) {
        if (action->text() == caption)
            return action;
    }
    for (QAction* action : m_menuBar->actions()) {
        if (action->text() == caption)
            return action;
    }
    return nullptr;
}

void frmImage::applyViewCodes()
{
    const ViewModeCodes codes = CodesForViewMode(m_state.ViewMode);
    m_imagX->setScrollBars(codes.scrollBars);
    m_imagX->setFitMode(codes.fitMode);
}

void frmImage::OpenFile(const QString& FileName, const QString& suffix)
{
    QPointer<frmImage> alive(this);
    // Hold the picture still while it loads. The image's painting switch, not the window's:
    // a top-level window with updates off stops being repainted under a window manager
    // once the skin re-creates its native window.
    m_imagX->setPainting(false);
    m_tag = FileName;
    applyViewCodes();
    m_imagX->setFileName(FileName);
    if (m_imagX->locked()) {
        // A protected file: opened with the password asked for; a wrong one shows the message.
        const QString password = m_windows.saving().askOpenPassword().value_or(QString());
        if (!alive)
            return;
        if (!password.isEmpty()) {
            m_imagX->setOpenPassword(password);
            m_imagX->setFileName(FileName);
        }
    }
    setCaption(ks::FileNamePart(m_imagX->fileName()) + suffix);
    if (m_mnuMain->isChecked())
        m_state.DefaultImageCaption = caption();
    if (!quickView())
        m_windows.RefreshWindowList(0);
    // The window settles (shown, resized) before the picture is fitted into it. Another open
    // may reach this window meanwhile, or close it; that one's tag and caption then stand.
    letEventsRun();
    if (!alive)
        return;
    layoutNow();
    m_imagX->setPainting(true);
    m_imagX->refresh();
    // Without a file viewer deciding what comes next, the window reads the picture's folder
    // now, so the first step finds its neighbour decoded.
    if (!m_windows.host().fileViewerOpen() && !stepFolder().isEmpty()) {
        const QString folder = stepFolder();
        if (const auto names = m_listing->current(folder))
            decodeNeighbours(folder, *names,
                             PlaceInFolder(*names, QFileInfo(m_tag).fileName()).index);
        else
            m_listing->read(folder);
    }
}

void frmImage::RefreshFull()
{
    if (!fullScreenShown())
        ks::PaintSkin(this, m_skin, m_state.SkinNumber);
    if (m_skin.windowColor().isValid())
        m_imagX->setBackgroundColor(m_skin.windowColor());
    layoutNow();
}

void frmImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutNow();
    // Neighbours this window decoded ahead were made for the old size.
    if (!stepFolder().isEmpty() && ks::platform::ImagePrefetch::shared().folder() == stepFolder())
        m_aheadAfterResize.start();
}

void frmImage::decodeNeighboursAgain()
{
    const QString folder = stepFolder();
    if (folder.isEmpty() || ks::platform::ImagePrefetch::shared().folder() != folder)
        return;
    if (const auto names = m_listing->current(folder))
        decodeNeighbours(folder, *names, PlaceInFolder(*names, QFileInfo(m_tag).fileName()).index);
}

void frmImage::layoutNow()
{
    if (m_layingOut || !m_imagX)
        return;
    m_layingOut = true;
    if (QLayout* own = layout())
        own->activate();
    if (m_imagX->userZoomed()) {
        // Zoomed by the user the picture is panned inside the whole area, whatever the mode.
        m_imagX->setGeometry(QRect(QPoint(), m_client->size()));
        m_layingOut = false;
        return;
    }
    ImageLayoutInput input;
    input.viewMode = m_state.ViewMode;
    input.minimised = isMinimized();
    input.maximised = isMaximized() || fullScreenShown();
    input.scrollBarsOn = m_imagX->scrollBars() == ImagingControl::ScrollBarsBoth;
    input.outer = size();
    input.client = m_client->size();
    input.minimum = minimumPixels();
    if (const QScreen* shownOn = screen())
        input.largest = shownOn->availableGeometry().size();
    if (input.viewMode == QLatin1String("sizetoimage")) {
        const QSize shown = m_imagX->displayedSize();
        if (!shown.isEmpty())
            m_imagX->resize(shown);
    } else if (!input.scrollBarsOn || m_imagX->size() != input.client) {
        // The fitted size depends on the room the control has.
        m_imagX->resize(input.client);
    }
    input.control = m_imagX->size();
    input.displayed = m_imagX->displayedSize();
    if (input.viewMode == QLatin1String("sizetoimage") && input.maximised) {
        // The events let through may close this window.
        QPointer<frmImage> alive(this);
        letEventsRun();
        if (!alive)
            return;
    }
    const ImageLayout result = LayoutImageWindow(input);
    if (!result.skip) {
        if (result.windowSize && *result.windowSize != size() && !fullScreenShown() &&
            !isMaximized()) {
            resize(*result.windowSize);
            if (QLayout* own = layout())
                own->activate();
        }
        m_imagX->setGeometry(result.control);
    }
    m_layingOut = false;
}

void frmImage::setViewMode(const QString& word)
{
    m_state.ViewMode = word;
    const ViewModeCodes codes = CodesForViewMode(word);
    if (word == QLatin1String("scrollbars")) {
        m_imagX->setScrollBars(ImagingControl::ScrollBarsBoth);
        return;
    }
    m_imagX->setScrollBars(codes.scrollBars);
    m_imagX->setFitMode(codes.fitMode);
    RefreshFull();
}

void frmImage::toggleUseAsDefault()
{
    // The action has already flipped its own check mark.
    if (m_mnuMain->isChecked())
        m_state.DefaultImageCaption = caption();
    else if (m_state.DefaultImageCaption == caption())
        m_state.DefaultImageCaption.clear();
}

void frmImage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            Activate();
        else
            Deactivate();
    }
}

void frmImage::Activate()
{
    if (quickView())
        return;
    if (!m_mergeTimer.isActive() && m_state.MergePicking) {
        m_windows.host().mergeTakePicture(m_imagX->picture());
        return;
    }
    if (m_mnuMain->isChecked())
        m_state.DefaultImageCaption = caption();
    rebuildWindowsMenu();
}

void frmImage::Deactivate()
{
    if (!quickView())
        ks::ShowMenu(m_mnuWindows, false);
}

void frmImage::rebuildWindowsMenu()
{
    if (quickView())
        return;
    const QStringList entries = WindowMenuCaptions(m_windows.windowListCaptions());
    if (entries.isEmpty()) {
        ks::ShowMenu(m_mnuWindows, false);
        return;
    }
    ks::ShowMenu(m_mnuWindows, true);
    for (QAction* item : std::as_const(m_windowItems)) {
        m_mnuWindows->removeAction(item);
        item->deleteLater();
    }
    m_windowItems.clear();
    for (int i = 0; i < entries.size(); ++i) {
        auto* item = new QAction(entries.at(i), m_mnuWindows);
        m_mnuWindows->insertAction(m_windowsSeparator, item);
        connect(item, &QAction::triggered, this, [this, i] { selectWindowItem(i); });
        m_windowItems.append(item);
    }
}

void frmImage::selectWindowItem(int index)
{
    if (fullScreenShown())
        ExitFull();
    m_windows.selectWindowListEntry(index);
}

bool frmImage::SaveFile(const QString& name)
{
    const QString written = m_windows.saving().saveFile(*m_imagX, name);
    if (written.isEmpty())
        return false;
    // The window now shows the file as written, under its name.
    OpenFile(written);
    return true;
}

void frmImage::PrintImage()
{
    m_windows.saving().printImage(*m_imagX, caption());
}

void frmImage::closeEvent(QCloseEvent* event)
{
    if (m_unloaded) {
        event->accept();
        return;
    }
    if (!askBeforeClose()) {
        event->ignore();
        return;
    }
    event->accept();
    unload();
}

bool frmImage::hasUnsavedChanges() const
{
    return NeedsSavePrompt(caption(), m_tag);
}

bool frmImage::askBeforeClose()
{
    ImageWindowHost& host = m_windows.host();
    if (host.mergeOpen() && m_mergeTimer.isActive())
        host.unloadMerge();
    if (m_state.SkipSavePrompts)
        return true;
    const bool closes = answerSaveQuestion(host.closingAllImages());
    letEventsRun();
    return closes;
}

bool frmImage::answerSaveQuestion(bool closingAll)
{
    ImageWindowHost& host = m_windows.host();
    bool closes = true;
    if (hasUnsavedChanges()) {
        // A hidden window (after "hideimg" or "exit") shows the picture it asks about.
        if (!isVisible())
            show();
        BringForward(this);
        closingAll = closingAll || m_state.ShuttingDown;
        // Esc in the question reaches the keyboard map; "exit" then waits for the answer.
        const bool asking = std::exchange(m_state.SaveQuestionOpen, true);
        const int pressed = host.showMessage(SavePromptText(m_tag), SavePromptButtons(closingAll));
        m_state.SaveQuestionOpen = asking;
        switch (CloseAnswerFromIndex(pressed, closingAll)) {
        case CloseAnswer::Save:
        case CloseAnswer::SaveAs: {
            const bool asked = CloseAnswerFromIndex(pressed, closingAll) == CloseAnswer::SaveAs;
            const QString name =
                !asked && ks::FileExists(m_imagX->fileName()) ? m_imagX->fileName() : QString();
            // A save that wrote nothing (the dialog cancelled) keeps the window and its image.
            closes = SaveFile(name);
            break;
        }
        case CloseAnswer::DontSave:
            break;
        case CloseAnswer::Cancel:
            closes = false;
            break;
        case CloseAnswer::NoAll:
            m_state.SkipSavePrompts = true;
            break;
        }
    }
    return closes;
}

void frmImage::unload()
{
    m_unloaded = true;
    ImageWindowHost& host = m_windows.host();
    if (fullScreenShown())
        ExitFull();
    m_skin.detach();
    if (m_state.StudioLoaded) {
        host.refreshTaskBar();
        m_windows.RefreshWindowList(m_number);
        return;
    }
    hide();
    if (m_zoomView)
        return;
    if (host.mergeOpen())
        host.unloadMerge();
    letEventsRun();
    host.endQuickView();
}

void frmImage::openFiles()
{
    // The dialog belongs to the main window, as Save As does: this window may close while
    // it is up, and nothing of it is touched after.
    ImageWindowHost& host = m_windows.host();
    const QStringList files = AskImagesToOpen(host.mainWindow());
    if (!files.isEmpty())
        host.openImageFiles(files);
}

void frmImage::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedImageFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void frmImage::dropEvent(QDropEvent* event)
{
    const QStringList files = DroppedImageFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Opened once the drop is over, so the other program is not kept waiting by the decode.
    ImageWindowHost* host = &m_windows.host();
    QTimer::singleShot(0, this, [host, files] { host->openImageFiles(files); });
}

void frmImage::cloneWindow()
{
    ImageWindowHost& host = m_windows.host();
    const bool busy = !quickView();
    if (busy)
        host.runBusy(QStringLiteral("Cloing Image"));
    m_imagX->setSaveToMemory(true);
    m_imagX->setSaveType(ImagingControl::SaveMemoryCopy);
    m_imagX->save();
    QPointer<frmImage> alive(this);
    host.openImage(QString(), true);
    letEventsRun();
    if (!alive) {
        // Closed meanwhile; its memory copy went with it.
        if (busy)
            host.stopBusy();
        return;
    }
    if (auto* clone = qobject_cast<frmImage*>(m_state.NewestImageWindow.data());
        clone && clone != this) {
        clone->m_imagX->loadFromMemory(m_imagX->memoryHandle());
        clone->RefreshFull();
    }
    m_imagX->freeMemory();
    m_imagX->setSaveToMemory(false);
    m_imagX->setSaveType(ImagingControl::SaveByExtension);
    letEventsRun();
    if (busy)
        host.stopBusy();
}

void frmImage::pasteImage()
{
    // Nothing on the clipboard: the image and its caption stay as they are.
    if (!m_imagX->pasteFromClipboard())
        return;
    m_tag.clear();
    setCaption(QLatin1String(kChangedMark) + UntitledCaption(m_number));
    m_windows.RefreshWindowList(0);
    RefreshFull();
}

void frmImage::copyImagePath()
{
    if (ks::FileExists(m_tag))
        m_windows.host().copyText(m_tag);
    else
        m_windows.host().showMessage(m_tag + QStringLiteral(" is not a vaild image path."),
                                     QString());
}

void frmImage::loadStudio()
{
    // Only a quick viewer turns into the studio, once; a studio window's key must not start
    // it again.
    if (!quickView() || m_state.StudioRequested)
        return;
    if (fullScreenShown())
        ExitFull();
    m_state.StudioRequested = true;
    m_state.QuickViewPath.clear();
    ks::ShowMenu(m_mnuLoadProgram, false);
    m_windows.host().startStudio();
}

void frmImage::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    if (m_slideShowFull && event->key() == Qt::Key_Escape) {
        ExitFull(); // which ends the show
        return;
    }
    // Zoom keys work at once, and still reach the keyboard map below.
    QPointer<frmImage> alive(this);
    if (m_imagX->zoomKey(event->key(), event->modifiers()))
        layoutNow();
    if (!alive)
        return;
    if (event->key() == Qt::Key_I && !(event->modifiers() & ~Qt::KeypadModifier))
        showInformation();
    // At most one key command per tick of the throttle timer.
    if (m_keyThrottle.isActive())
        return;
    m_keyThrottle.start();
    if (const auto step = FolderStepForKey(event->key(), event->modifiers()))
        stepInFolder(*step);
    // The keyboard map and the typed words still see every key.
    if (alive)
        m_windows.host().keyCommand(event->key(), event->modifiers());
}

void frmImage::showInformation()
{
    if (m_info) {
        m_info->raise();
        return;
    }
    m_info = new frmImageInfo(this, m_state.SkinNumber, m_imagX->document());
    m_info->setAttribute(Qt::WA_DeleteOnClose);
    m_info->show();
}

QString frmImage::stepFolder() const
{
    // Untitled pictures, merge targets and the merge window's zoom have no folder to step in.
    if (m_zoomView || m_mergeTimer.isActive() || m_tag.isEmpty())
        return {};
    const QFileInfo file(m_tag);
    if (!file.isAbsolute())
        return {};
    const QString folder = file.absolutePath();
    return ks::FolderExists(folder) ? folder : QString();
}

void frmImage::stepInFolder(FolderStep step)
{
    const QString folder = stepFolder();
    if (folder.isEmpty())
        return;
    const auto names = m_listing->current(folder);
    // A picture not in the list held (new since the read) reads the folder once more.
    const bool missing =
        names && !PlaceInFolder(*names, QFileInfo(m_tag).fileName()).found && m_rereadFor != m_tag;
    if (!names || missing) {
        if (missing)
            m_rereadFor = m_tag;
        m_pendingStep = step;
        m_listing->read(folder);
        return;
    }
    stepWith(step, *names);
}

void frmImage::folderListed(const QString& folder)
{
    const auto names = m_listing->current(folder);
    if (!names || folder != stepFolder())
        return;
    if (const auto step = std::exchange(m_pendingStep, std::nullopt)) {
        stepWith(*step, *names);
        return;
    }
    decodeNeighbours(folder, *names, PlaceInFolder(*names, QFileInfo(m_tag).fileName()).index);
}

void frmImage::stepWith(FolderStep step, const QStringList& names)
{
    const QString folder = stepFolder();
    const FolderPlace place = PlaceInFolder(names, QFileInfo(m_tag).fileName());
    const int target = FolderStepTarget(step, place, int(names.size()));
    if (target < 0 || (place.found && target == place.index))
        return;
    const QString path = QDir(folder).filePath(names.at(target));
    // A changed picture asks as closing it does; Cancel, or a save that wrote nothing, keeps it.
    if (hasUnsavedChanges()) {
        const QPointer<frmImage> alive(this);
        const bool leaves = answerSaveQuestion(false);
        if (!alive || !leaves)
            return;
    }
    OpenFile(path, PositionSuffix(target + 1, int(names.size())));
    if (m_tag == path)
        decodeNeighbours(folder, names, target);
}

void frmImage::decodeNeighbours(const QString& folder, const QStringList& names, int index)
{
    QStringList paths;
    for (const int near : FolderNeighbours(index, int(names.size())))
        paths << QDir(folder).filePath(names.at(near));
    auto& prefetch = ks::platform::ImagePrefetch::shared();
    prefetch.setFolder(folder);
    prefetch.ahead(paths, m_imagX->decodeBox());
}

void frmImage::onMouseDown(int button, int, int x, int y)
{
    const double twips = ImagingControl::twipsPerPixel();
    if (button == ImagingControl::RightButton) {
        ks::ShowMenu(m_mnuSelection, false);
        m_imagX->removeBand();
        return;
    }
    m_imagX->removeBand();
    ks::ShowMenu(m_mnuSelection, false);
    m_imagX->startBand(TwipsToPixelsHalfEven(x, twips), TwipsToPixelsHalfEven(y, twips));
    m_selecting = true;
    ks::ShowMenu(m_mnuSelection, true);
}

void frmImage::onMouseMove(int, int, int x, int y)
{
    if (!m_selecting)
        return;
    const double twips = ImagingControl::twipsPerPixel();
    m_imagX->dragBandTo(TwipsToPixelsHalfEven(x, twips), TwipsToPixelsHalfEven(y, twips));
}

void frmImage::onMouseUp(int, int, int, int)
{
    m_selecting = false;
}

void frmImage::onImageChanged()
{
    // The control loaded a file by itself: the window follows it.
    const QString file = m_imagX->fileName();
    if (!file.isEmpty() && m_tag != file)
        OpenFile(file);
}

void frmImage::onDoubleClick()
{
    m_selecting = false;
    if (fullScreenShown())
        ExitFull();
    else
        EnterFull();
}

bool frmImage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == m_windows.fullScreen() && fullScreenShown()) {
        // The surface closed from outside (the window manager): the image comes back as a
        // window instead of vanishing with the surface it sits on.
        event->ignore();
        ExitFull();
        return true;
    }
    if (m_slideShowFull && watched == m_windows.fullScreen() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Esc on the black surface around the picture ends the show too, not the studio.
        ExitFull();
        return true;
    }
    if (watched == m_windows.fullScreen() && event->type() == QEvent::KeyPress) {
        // Keys the surface itself receives zoom too; the surface then hands them on.
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_imagX->zoomKey(key->key(), key->modifiers()))
            layoutNow();
        return false;
    }
    if (watched == m_client && event->type() == QEvent::Wheel) {
        // The wheel beside a small picture zooms about the pointer as over it.
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPointF anchor = m_imagX->viewport()->mapFrom(m_client, wheel->position());
        if (!(wheel->modifiers() & (Qt::ShiftModifier | Qt::AltModifier)))
            m_imagX->wheelZoom(anchor, wheel->angleDelta().y());
        return true;
    }
    if (watched == m_client && event->type() == QEvent::MouseButtonDblClick) {
        // Outside the image a double click only leaves the full-screen view.
        if (fullScreenShown())
            ExitFull();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool frmImage::fullScreenShown() const
{
    frmFull* full = m_windows.fullScreen();
    return full && parentWidget() == full && full->isVisible();
}

void frmImage::EnterFull()
{
    if (m_windows.fullScreenShowing())
        return;
    const QScreen* shownOn = screen();
    m_savedRect = geometry();
    frmFull* full = m_windows.loadFullScreen();
    full->installEventFilter(this);
    full->showOnScreen(shownOn);
    m_skin.detach();
    setParent(full, Qt::Widget);
    setGeometry(QRect(QPoint(0, 0), full->size()));
    show();
    layoutNow();
    m_imagX->setZoomNoteShown(true);
    setFocus();
}

void frmImage::EnterSlideShowFull()
{
    if (fullScreenShown()) {
        m_slideShowFull = true;
        return;
    }
    EnterFull();
    m_slideShowFull = fullScreenShown();
}

void frmImage::ExitFull()
{
    // However the view is left (Esc, a double click, the window closing), the show it was
    // made for ends with it rather than bringing it back at the next slide.
    if (std::exchange(m_slideShowFull, false))
        m_windows.host().stopSlideShow();
    if (!fullScreenShown())
        return;
    QWidget* owner = quickView() ? nullptr : m_windows.host().mainWindow();
    m_imagX->setZoomNoteShown(false);
    setParent(owner, Qt::Window);
    m_windows.unloadFullScreen();
    // Leaving full screen gives the window its frame back, then its old place.
    RefreshFull();
    setGeometry(m_savedRect);
    show();
    raise();
    activateWindow();
}

} // namespace pixmoor
