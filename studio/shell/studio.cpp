#include "studio.h"

#include "command_interpreter.h"
#include "command_receiver.h"
#include "frm_exit.h"
#include "frm_main.h"
#include "frm_scripting.h"
#include "frm_splash.h"
#include "key_preview.h"
#include "pixmoor_keys.h"
#include "platform/image/display_colour.h"
#include "platform/ui/display_profile.h"
#include "siblings/sibling_programs.h"
#include "studio/browsing/frm_file_view.h"
#include "studio/browsing/frm_thumbnail.h"
#include "studio/common/open_windows.h"
#include "studio/editing/effect_table.h"
#include "studio/editing/image_adjust.h"
#include "studio/editing/image_effects.h"
#include "studio/editing/image_geometry.h"
#include "studio/editing/image_merge.h"
#include "studio/imaging/frm_full.h"
#include "studio/imaging/frm_image.h"
#include "studio/imaging/image_open.h"
#include "studio/imaging/image_window_rules.h"
#include "studio/imaging/image_window_set.h"
#include "studio_browsing_host.h"
#include "studio_image_host.h"
#include "suite/app_identity.h"
#include "suite/app_paths.h"
#include "suite/command_text.h"
#include "suite/command_trace.h"
#include "suite/file_helpers.h"
#include "suite/message_box.h"
#include "suite/settings_store.h"
#include "suite/single_instance.h"
#include "tool_windows.h"
#include "window_arranger.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace pixmoor {
namespace {

void letEventsRun()
{
    QCoreApplication::processEvents();
}

// Guarded: closing one window lets events run, and another may be gone by its turn.
QList<QPointer<QWidget>> guarded(const QList<QWidget*>& windows)
{
    return QList<QPointer<QWidget>>(windows.cbegin(), windows.cend());
}

bool isExitWord(const QString& word)
{
    const CommandMatch found = CommandInterpreter::match(word);
    return found.kind == CommandMatch::Word && found.name == QLatin1String("exit");
}

} // namespace

Studio::Studio(StudioState& state, ks::InstanceLock* lock, QString ownCommandLine)
    : m_state(state), m_lock(lock), m_ownCommandLine(std::move(ownCommandLine)),
      m_windows(std::make_unique<OpenWindows>()),
      m_siblings(std::make_unique<SiblingPrograms>(ks::ProgramFolder())),
      m_toolServices{state, *m_windows, [this] { m_arranger->AutoArrange(); }},
      m_tools(std::make_unique<ToolWindows>(
          m_toolServices, *this,
          [this](const QString& word) { m_interpreter->ExecuteCommand(word); })),
      m_arranger(std::make_unique<WindowArranger>(state, *this, *m_tools, *m_windows)),
      m_interpreter(
          std::make_unique<CommandInterpreter>(state, *m_windows, *this, *m_tools, m_targets)),
      m_keyPreview(std::make_unique<KeyPreview>([this](int keyCode, int shiftState) {
          m_interpreter->KeyToCommand(keyCode, shiftState);
      })),
      m_editingHost(std::make_unique<StudioEditingHost>(state, *this, *m_interpreter)),
      m_merge(std::make_unique<ImageMerge>(state, *m_editingHost)),
      m_effects(std::make_unique<ImageEffects>(*m_editingHost, *m_merge)),
      m_geometry(std::make_unique<ImageGeometry>(state, *m_effects)),
      m_adjust(std::make_unique<ImageAdjust>(state, *m_effects)),
      m_imageHost(std::make_unique<StudioImageHost>(state, *this, *m_tools, *m_arranger,
                                                    *m_interpreter, m_targets, *m_effects,
                                                    *m_geometry, *m_adjust, *m_merge)),
      m_imageWindows(std::make_unique<ImageWindowSet>(state, *m_imageHost, *m_windows)),
      m_browsingHost(std::make_unique<StudioBrowsingHost>(
          state, *m_tools, m_targets, *m_imageHost, *m_imageWindows,
          [this](const QString& word) { m_interpreter->ExecuteCommand(word); }, m_splash))
{
    m_editingHost->setImageWindows(*m_imageWindows);
    m_tools->setBrowsingHost(*m_browsingHost);
    installTargets();
    // Pictures show in the display's colours unless turned off; its profile is read once.
    ks::platform::SetDisplayColourManagement(
        ks::SettingsRead(ks::app::kPixmoor, keys::kTrueColours));
    ks::platform::UseDisplayProfile();
}

void Studio::installTargets()
{
    m_targets.OpenImage = [this](const QString& path, bool newWindow) {
        OpenImage(*m_imageWindows, path, newWindow, 0, 0);
    };
    m_targets.OpenImageFiles = [this](const QStringList& paths) {
        OpenImageFiles(*m_imageWindows, paths);
    };
    m_targets.RefreshWindowList = [this] { m_imageWindows->RefreshWindowList(0); };
    m_targets.SendToAudioPlayer = [this](const QString& word) {
        m_siblings->SendToAudioPlayer(word);
    };
    m_targets.SendAudioFile = [this](const QString& path) {
        AudioListPlace place;
        place.fileViewerOpen = m_state.FileViewerOpen;
        if (auto* viewer = static_cast<frmFileView*>(m_tools->loadedWindow(ToolKind::FileViewer))) {
            place.rowCount = viewer->audioRowCount();
            place.selectedRow = viewer->audioSelectedRow();
        }
        m_siblings->SendAudioFile(path, place);
    };
    m_targets.OpenInTextPad = [this](const QString& path) { m_siblings->OpenInTextPad(path); };
    m_targets.AssociateFiles = [this] {
        m_siblings->AssociateFiles(m_state.SkinNumber, mainWindow());
    };
    m_targets.ApplyEffect = [this](const QString& word) {
        const EffectRow* row = FindEffect(word);
        frmImage* window = scriptedImageWindow();
        if (!row || !IsScriptableEffect(*row) || !window)
            return;
        // A script's words follow each other: each waits for the effect before it.
        QPointer<frmImage> target(window);
        m_effects->whenFree(*window, [this, target, word] {
            if (target)
                m_effects->applyWord(*target, word);
        });
    };
    m_targets.ChangeSize = [this](const QString& word, const QString& argument) {
        frmImage* window = scriptedImageWindow();
        if (!window)
            return;
        // Worked out on the picture the effects before it leave.
        QPointer<frmImage> target(window);
        m_effects->whenFree(*window, [this, target, word, argument] {
            if (target)
                m_geometry->applyWord(*target, word, argument);
        });
    };
    m_targets.AdjustEffect = [this](const QString& argument) {
        // It waits for the effects before it itself.
        if (frmImage* window = scriptedImageWindow())
            m_adjust->applyWord(*window, argument);
    };
    m_targets.SaveImage = [this](const QString& path) {
        frmImage* window = scriptedImageWindow();
        if (!window || path.isEmpty())
            return;
        QPointer<frmImage> target(window);
        m_effects->whenFree(*window, [target, path] {
            // The window's own Save with the name given: the same writer, and on success the
            // same caption, Tag and cleared mark; a failure says why and changes nothing.
            if (target)
                target->SaveFile(QFileInfo(path).absoluteFilePath());
        });
    };
    m_targets.ShowMessage = [](const QString& text, const QString& buttons) {
        return ks::ShowMessage(text, buttons);
    };
    // The file helpers speak through the suite's message box.
    ks::SetFileHelperUi({[](const QString& text) { ks::ShowMessage(text); },
                         [](const QString& question) {
                             return ks::ShowMessage(question, QStringLiteral("Yes, No")) == 0;
                         }});
}

// The windows the studio made ask it for things until they go, so they go first.
Studio::~Studio()
{
    delete m_main;
}

void Studio::StartStudio()
{
    // The launcher has settled the first-instance question before loading the studio; a
    // second call comes only from "Load Program" with StudioRequested set.
    m_state.SkinNumber = ks::SettingsRead(ks::app::kPixmoor, keys::kSkinDesign);
    m_state.ListReferenceColour = Qt::white;
    loadCommandWindow();

    const bool commandLineGiven = !m_ownCommandLine.isEmpty();
    if (!m_state.StudioRequested && commandLineGiven) {
        // Quick view. A start with only a command word has nothing to show; rather than
        // linger invisibly holding the instance lock, the process ends.
        if (!m_defaultImage || !m_defaultImage->isVisible())
            endProcess();
        return;
    }

    m_receiver->setHolding(true);
    m_splash = new frmSplash(m_state);
    m_splash->show();
    letEventsRun();
    m_state.StayWithAutoArrange = ks::SettingsRead(ks::app::kPixmoor, keys::kStayWithAI);
    m_state.AutoArrangeUsesSettings = ks::SettingsRead(ks::app::kPixmoor, keys::kAIUseSettings);
    arrangeWindows();
    letEventsRun();
    m_state.StartupDone = true;
    if (m_splash)
        m_splash->hide();
    m_receiver->setHolding(false);
}

void Studio::loadCommandWindow()
{
    if (m_receiver)
        return;
    m_receiver =
        std::make_unique<CommandReceiver>([this](const QString& text) { ParseCommand(text); });
    m_receiver->load(m_lock ? m_lock->socketPath() : QString(), m_ownCommandLine);
}

void Studio::ParseCommand(const QString& text)
{
    ks::TraceCommand(QStringLiteral("pixmoor"), text);
    // A quick viewer turned into the studio keeps answering relayed starts; while the
    // studio comes up, the receiver holds them back.
    if (text.isEmpty())
        return;
    if (ks::IsEmptyStartText(text)) {
        // Someone started Pixmoor again without a file: show them the one that runs.
        bringForward();
        return;
    }
    const ks::CommandText command = ks::ParseCommandText(text);
    if (command.isCommand && !command.word.isEmpty()) {
        // A quick viewer has no studio to drive, but it ends when asked to.
        if (m_state.StudioLoaded || isExitWord(command.word))
            m_interpreter->ExecuteCommand(command.word);
    }
    m_state.QuickViewPath = command.path;
    if (command.path.isEmpty())
        return;
    if (!m_state.StudioLoaded) {
        openQuickView(command.path);
        return;
    }
    // Image open routing decides between the current and a new image window.
    bool newWindow = false;
    OpenImage(*m_imageWindows, command.path, newWindow, 0, 0);
}

void Studio::openQuickView(const QString& path)
{
    frmImage* window = defaultImageWindow();
    if (!window)
        return;
    window->OpenFile(path);
    // The window placed itself, centred at half the screen, when it loaded.
    window->show();
    window->RefreshFull();
    window->raise();
    window->activateWindow();
}

void Studio::bringForward()
{
    QWidget* window = m_main ? static_cast<QWidget*>(m_main) : m_defaultImage.data();
    if (window && window->isVisible())
        BringForward(window);
}

frmImage* Studio::defaultImageWindow()
{
    // In quick view the process ends with its image window (the window's own unload).
    if (!m_defaultImage)
        m_defaultImage = m_imageWindows->create();
    return m_defaultImage;
}

frmImage* Studio::scriptedImageWindow()
{
    const int found = m_imageWindows->FindDefaultWindow();
    if (found >= 0)
        return m_imageWindows->at(found);
    const QList<frmImage*> windows = m_imageWindows->loaded();
    return windows.isEmpty() ? nullptr : windows.last();
}

frmMain* Studio::mainWindow()
{
    if (!m_main)
        loadMainWindow();
    return m_main;
}

QWidget* Studio::mainWidget()
{
    return mainWindow();
}

void Studio::loadMainWindow()
{
    m_main = new frmMain({m_state, *m_windows, *this, *m_tools, *m_arranger, m_targets,
                          [this](const QString& word) { m_interpreter->ExecuteCommand(word); }});
    m_state.StudioLoaded = true;
    m_tools->RefreshTaskBar();
}

void Studio::arrangeWindows()
{
    m_arranger->ArrangeWindows(false);
}

void Studio::ShutdownStudio()
{
    if (m_state.ShuttingDown || m_shutdownRan || m_state.AskingBeforeExit ||
        m_state.SaveQuestionOpen)
        return;
    m_state.ExitCancelled = false;
    if (!askAboutChangedImages()) {
        // "Cancel": the studio stays, the main window with its skin (its close took it off).
        m_state.ExitCancelled = true;
        if (m_main)
            m_main->RefreshFull();
        return;
    }
    // Free the instance lock first, so a new start during our shutdown becomes a first
    // instance instead of relaying to a process that is going away.
    m_shutdownRan = true;
    releaseInstance();
    m_state.ShuttingDown = true;
    letEventsRun();

    mainWindow();
    m_exit = new frmExit(m_state.SkinNumber, [this] { exitTick(); });
    m_exit->show();
    letEventsRun();

    // The windows go in a fixed order: tools first, then images (which may ask to be saved),
    // then what they leaned on. The main window stays; the exit window ends the process.
    const auto unload = [](QWidget* window) {
        if (window)
            window->close();
    };
    unload(m_tools->loadedWindow(ToolKind::Explorer));
    unload(m_tools->loadedWindow(ToolKind::FileViewer));
    unload(m_tools->loadedScripting());
    m_merge->unload();
    CloseAllImageWindows();
    CloseAllThumbnailWindows();
    unload(m_tools->loadedWindow(ToolKind::Thumbnail));
    unload(m_tools->loadedWindow(ToolKind::TaskBar));
    unload(m_defaultImage);
    unload(ks::CurrentMessageBox());
    unload(m_tools->loadedWindow(ToolKind::WindowList));
    unload(m_imageWindows->fullScreen());
    letEventsRun();
    m_state.ShuttingDown = false;
}

bool Studio::askAboutChangedImages()
{
    // Every changed picture is asked about before anything closes, hidden ones too ("exit"
    // hides them first), so that "Cancel" can still leave the whole studio as it was.
    m_state.AskingBeforeExit = true;
    m_closingAllImages = true; // offers "No All"
    bool cancelled = false;
    const QList<frmImage*> loaded = m_imageWindows->loaded();
    for (const QPointer<frmImage>& window :
         QList<QPointer<frmImage>>(loaded.cbegin(), loaded.cend())) {
        if (!window || !window->hasUnsavedChanges())
            continue;
        if (!window->close()) {
            cancelled = true;
            break;
        }
        letEventsRun();
    }
    m_closingAllImages = false;
    m_state.AskingBeforeExit = false;
    if (cancelled)
        m_state.SkipSavePrompts = false;
    return !cancelled;
}

void Studio::exitTick()
{
    // A question still open (an image asking to be saved) keeps the process alive.
    if (ks::frmMsgBox* box = ks::CurrentMessageBox(); box && box->isVisible()) {
        box->raise();
        box->activateWindow();
        box->setFocus();
        return;
    }
    if (m_state.ShuttingDown)
        return;
    endProcess();
}

void Studio::releaseInstance()
{
    if (m_receiver)
        m_receiver->unload();
    if (m_lock)
        m_lock->release();
}

void Studio::endProcess()
{
    if (m_exit)
        m_exit->detachSkin();
    releaseInstance();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != m_main)
            widget->hide();
    }
    letEventsRun();
    // Queued, so that it also ends a process whose event loop has not started yet; exit()
    // rather than quit(), which would ask the main window (it refuses) first.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void Studio::CloseAllImageWindows()
{
    m_closingAllImages = true;
    m_windows->clearWindowList();
    for (;;) {
        const QList<QPointer<QWidget>> windows =
            guarded(m_windows->imageWindows(ImageWindowFilter::Visible));
        if (windows.isEmpty())
            break;
        for (const QPointer<QWidget>& window : windows) {
            if (window)
                window->close();
        }
        letEventsRun();
    }
    m_closingAllImages = false;
    m_state.SkipSavePrompts = false;
}

void Studio::CloseAllThumbnailWindows()
{
    for (frmThumbnail* view : m_tools->thumbnailWindows()) {
        if (view != m_tools->loadedWindow(ToolKind::Thumbnail))
            view->close();
    }
}

} // namespace pixmoor
