// The studio shell with its real windows (offscreen): command words and keys acting on the
// studio, the arrangement, program-window toggles, the window list, the task bar, the main
// window's menus and report panel, and scripts.

#include "drop_other_on_close.h"
#include "file_dialog_answer.h"
#include "message_box_closer.h"
#include "platform/ui/grid.h"
#include "studio/browsing/frm_explorer_view.h"
#include "studio/browsing/frm_file_view.h"
#include "studio/browsing/frm_thumbnail.h"
#include "studio/common/open_windows.h"
#include "studio/common/saving_keys.h"
#include "studio/common/window_layout.h"
#include "studio/imaging/frm_image.h"
#include "studio/imaging/image_window_set.h"
#include "studio/shell/command_interpreter.h"
#include "studio/shell/frm_box_race.h"
#include "studio/shell/frm_form_list.h"
#include "studio/shell/frm_main.h"
#include "studio/shell/frm_scripting.h"
#include "studio/shell/frm_window_list.h"
#include "studio/shell/key_preview.h"
#include "studio/shell/studio.h"
#include "studio/shell/tool_windows.h"
#include "studio/shell/web_addresses.h"
#include "studio/shell/window_arranger.h"
#include "studio/studio_state.h"
#include "suite/app_identity.h"
#include "suite/flat_button.h"
#include "suite/message_box.h"
#include "suite/settings_keys.h"
#include "suite/settings_store.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <utility>

using namespace pixmoor;

// One Studio is built in initTestCase and shared by the tests, which run in declaration order.
// init resets only the boxes, the opened addresses and two arrangement flags. Each test therefore
// puts back whatever else it changes (captions, image windows, hidden states, settings, window
// places) for the tests after it.
class ShellWindowsTest : public QObject {
    Q_OBJECT
public Q_SLOTS:
    // Registered in initTestCase as the handler for https and file. Every address the studio asks
    // QDesktopServices to open lands in m_opened instead of leaving the test.
    void openUrl(const QUrl& url) { m_opened << url; }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void startUpArrangesTheToolWindows();
    void captionWordShowsLowercasedText();
    void relayedWordsMatchAnyCase();
    void urlWordKeepsTheAddressAsGiven();
    void visitesOpensTheProductPage();
    void selectDirShowsExplorerAndKeepsPathCase();
    void pathWordsActOnExistingFilesOnly();
    void ctrlTabHidesThenShowsImages();
    void shiftTabSetsTheStudioAsideAndBack();
    void f2RealignsAfterAMove();
    void keysInEveryStudioWindowReachTheMap();
    void keysInAnImageWindowRunOnce();
    void typedEastereggOpensTheBoxRace();
    void boxMovesOnArrowRelease();
    void focusCycleVisitsVisibleWindowsInLoadOrder();
    void imageListToggleShrinksThumbnails();
    void closingExplorerGivesItsColumnAway();
    void withoutStayWithAIClosingLeavesOthers();
    void windowListAndWindowsMenuFollowImageWindows();
    void closeAllOutlivesAnImageGoneMeanwhile();
    void taskBarRowsAndChoosingRestores();
    void taskBarChoiceOutlivesAWindowGoneMeanwhile();
    void taskBarRefreshesOnlyWhileInactive();
    void keepOnTopIsRemembered();
    void skinMenuSavesTheChoice();
    void busyAnimationShowsAndHides();
    void mainWindowKeepsItsMinimumSize();
    void reportNeedsTwentyCharactersAndIsEncoded();
    void scriptWithDelayHidesAndComesBack();
    void ctrlEnterRunsWithoutLineBreak();
    void everyWindowOpensWholeUnderAPaintedSkin();
    void mainWindowOpensChosenAndDroppedImages();
    void fullScreenSlideShowEndsWithEsc();

private:
    // Writes a 64 x 48 PNG in the test's temporary folder and returns its path, the same string
    // image windows carry as their tag.
    QString makeImage(const QString& name);
    // Shortcuts act in the active window.
    void shortcut(Qt::Key key)
    {
        // Activation is asynchronous. Without the wait, the Ctrl+key could arrive before the strip
        // is active and be lost.
        frmMain* main = m_studio->mainWindow();
        main->activateWindow();
        QTRY_VERIFY(main->isActiveWindow());
        QTest::keyClick(main, key, Qt::ControlModifier);
    }
    // Opens the picture through the studio's targets; callers wait for the visible count with QTRY
    // rather than expect the window at once.
    void openInNewWindow(const QString& path) { m_studio->targets().OpenImage(path, true); }
    QWidget* newestImageWindow();
    QRect expected(const TwipsRect& rect) const;
    void closeImages();

    QTemporaryDir m_dir;
    // Passed by reference to the Studio, so tests read and set its flags directly to drive or
    // observe the shell.
    StudioState m_state;
    std::unique_ptr<Studio> m_studio;
    // Addresses received through openUrl, cleared before each test.
    QList<QUrl> m_opened;
    // Its texts list gathers the text of message boxes shown during a test; init clears it.
    testing::MessageBoxCloser m_boxes;
};

// The URL handlers go in before the studio starts, so nothing it opens at start-up reaches a real
// browser. StartStudio must leave StudioLoaded set, or no later test means anything.
void ShellWindowsTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
    m_studio = std::make_unique<Studio>(m_state, nullptr, QString());
    m_studio->StartStudio();
    QVERIFY(m_state.StudioLoaded);
}

// Only the handlers need undoing; the studio goes with the test object.
void ShellWindowsTest::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// The layout tests assume automatic arrangement on and not taken from settings.
// withoutStayWithAIClosingLeavesOthers changes both flags, and this puts them back.
void ShellWindowsTest::init()
{
    m_opened.clear();
    m_boxes.texts.clear();
    m_state.StayWithAutoArrange = true;
    m_state.AutoArrangeUsesSettings = false;
}

QString ShellWindowsTest::makeImage(const QString& name)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = m_dir.filePath(name);
    image.save(path);
    return path;
}

// Takes the last window of the All filter, hidden ones included; nullptr when no image window is
// loaded.
QWidget* ShellWindowsTest::newestImageWindow()
{
    const QList<QWidget*> windows = m_studio->openWindows().imageWindows(ImageWindowFilter::All);
    return windows.isEmpty() ? nullptr : windows.last();
}

// Converts a layout rectangle at the DPI the main window's screen reports, so expectations match
// what the arranger placed on this screen.
QRect ShellWindowsTest::expected(const TwipsRect& rect) const
{
    return TwipsToPixels(rect, m_studio->mainWindow()->screen()->logicalDotsPerInch());
}

// Waits until no image window is visible, then clears ImagesHidden. A later Ctrl+Tab must hide
// rather than show, and the key map picks hideimg only while that flag is false.
void ShellWindowsTest::closeImages()
{
    m_studio->CloseAllImageWindows();
    QTRY_VERIFY(m_studio->openWindows().imageWindows(ImageWindowFilter::Visible).isEmpty());
    m_state.ImagesHidden = false;
}

// Recomputes the default layout from the screen's work area, with the window list as the one tool
// off. Every tool window's frame is then checked against it in pixels.
void ShellWindowsTest::startUpArrangesTheToolWindows()
{
    ToolWindows& tools = m_studio->toolWindows();
    const WindowArranger& arranger = m_studio->arranger();
    const QScreen* screen = m_studio->mainWindow()->screen();
    const double dpi = screen->logicalDotsPerInch();
    const TwipsRect work = PixelsToTwips(screen->availableGeometry(), dpi);
    const WindowLayout wanted = ComputeLayout(work, {true, true, true, false, true}, false);
    QCOMPARE(arranger.layout().Main, wanted.Main);
    QCOMPARE(m_studio->mainWindow()->frameGeometry(), expected(wanted.Main));
    QCOMPARE(tools.explorer()->frameGeometry(), expected(wanted.Explorer));
    QCOMPARE(tools.fileViewer()->frameGeometry(), expected(wanted.FileViewer));
    QCOMPARE(tools.thumbnailView()->frameGeometry(), expected(wanted.Thumbnail));
    QCOMPARE(tools.taskBar()->frameGeometry(), expected(wanted.TaskBar));
    // The image area has no window of its own; the arranger reports it in pixels.
    QCOMPARE(arranger.imageAreaPixels(), expected(wanted.ImageArea));
    for (QWidget* window :
         {static_cast<QWidget*>(tools.explorer()), static_cast<QWidget*>(tools.fileViewer()),
          static_cast<QWidget*>(tools.thumbnailView()), static_cast<QWidget*>(tools.taskBar())})
        QVERIFY2(window->isVisible(), qPrintable(window->windowTitle()));
    QVERIFY(m_state.ExplorerOpen && m_state.FileViewerOpen && m_state.ThumbnailViewOpen &&
            m_state.TaskBarOpen);
    QVERIFY(!m_state.WindowListOpen);
    QCOMPARE(tools.explorer()->windowTitle(), QStringLiteral("Explorer"));
    // The file viewer's list is read before it shows: its caption counts from the start.
    QVERIFY(tools.fileViewer()->windowTitle().startsWith(QLatin1String("File View (")));
    QCOMPARE(tools.thumbnailView()->windowTitle(), QStringLiteral("ThumbnailView"));
    QCOMPARE(tools.taskBar()->windowTitle(), QStringLiteral("Task Bar"));
    // No arrangement may still be marked as running once start-up is done.
    QVERIFY(!m_state.ArrangingWindows);
}

// The caption word lowercases its argument; the default caption is put back for the tests after.
void ShellWindowsTest::captionWordShowsLowercasedText()
{
    m_studio->interpreter().ExecuteCommand(QStringLiteral("Caption:My Album"));
    QCOMPARE(m_studio->mainWindow()->windowTitle(), QStringLiteral("my album"));
    m_studio->mainWindow()->setWindowTitle(frmMain::Caption());
}

// Relayed text arrives wrapped in %cmd% markers, and its word matches in any case. An unknown word
// changes nothing, opens no address and shows no box.
void ShellWindowsTest::relayedWordsMatchAnyCase()
{
    m_studio->ParseCommand(QStringLiteral("%cmd%CAPTION:Relayed Text%cmd%"));
    QCOMPARE(m_studio->mainWindow()->windowTitle(), QStringLiteral("relayed text"));
    m_studio->ParseCommand(QStringLiteral("%cmd%NoSuchWord%cmd%"));
    QCOMPARE(m_studio->mainWindow()->windowTitle(), QStringLiteral("relayed text"));
    QVERIFY(m_opened.isEmpty() && m_boxes.texts.isEmpty());
    m_studio->mainWindow()->setWindowTitle(frmMain::Caption());
}

// url: keeps its argument's case, so path and query reach the handler exactly as given.
void ShellWindowsTest::urlWordKeepsTheAddressAsGiven()
{
    m_studio->interpreter().ExecuteCommand(
        QStringLiteral("URL:https://Example.test/Some/Path?Q=Yes"));
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.first().path(), QStringLiteral("/Some/Path"));
    QCOMPARE(m_opened.first().query(), QStringLiteral("Q=Yes"));
    // A local document opens as a file, whatever the letter case of its name.
    const QString document = makeImage(QStringLiteral("Notes Page.png"));
    // A local path is handed on as a file URL and so reaches the file-scheme handler.
    m_studio->interpreter().ExecuteCommand(QStringLiteral("url:") + document);
    QCOMPARE(m_opened.size(), 2);
    QCOMPARE(m_opened.last(), QUrl::fromLocalFile(document));
}

// visites needs no argument and opens the product page that WebAddresses gives.
void ShellWindowsTest::visitesOpensTheProductPage()
{
    m_studio->interpreter().ExecuteCommand(QStringLiteral("visites"));
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.first(), QUrl(WebAddresses::productPage()));
}

// selectdir: shows the explorer even when hidden and keeps the path's case. A missing folder still
// shows the explorer but leaves the earlier selection in place.
void ShellWindowsTest::selectDirShowsExplorerAndKeepsPathCase()
{
    frmExplorerView* explorer = m_studio->toolWindows().explorer();
    explorer->hide();
    const QString folder = m_dir.filePath(QStringLiteral("Holiday Pictures"));
    QVERIFY(QDir().mkpath(folder));
    m_studio->interpreter().ExecuteCommand(QStringLiteral("selectdir:") + folder);
    QVERIFY(explorer->isVisible());
    QCOMPARE(explorer->selectedFolder(), folder);

    explorer->hide();
    m_studio->interpreter().ExecuteCommand(QStringLiteral("SelectDir:") +
                                           m_dir.filePath(QStringLiteral("Missing")));
    QVERIFY(explorer->isVisible());
    QCOMPARE(explorer->selectedFolder(), folder);
}

// selectimg: on a missing file opens nothing. On an existing file it opens a visible image window,
// and after a refresh the window list's tags hold the path as written.
void ShellWindowsTest::pathWordsActOnExistingFilesOnly()
{
    const int before = m_studio->openWindows().imageWindows(ImageWindowFilter::Visible).size();
    m_studio->interpreter().ExecuteCommand(QStringLiteral("selectimg:") +
                                           m_dir.filePath(QStringLiteral("None.png")));
    QCOMPARE(m_studio->openWindows().imageWindows(ImageWindowFilter::Visible).size(), before);
    const QString path = makeImage(QStringLiteral("Sunset Big.PNG"));
    m_studio->interpreter().ExecuteCommand(QStringLiteral("SELECTIMG:") + path);
    QTRY_COMPARE(m_studio->openWindows().imageWindows(ImageWindowFilter::Visible).size(),
                 before + 1);
    m_studio->imageWindows().RefreshWindowList();
    QVERIFY(m_studio->openWindows().windowListTags().contains(path));
    closeImages();

    // "openaudio:" likewise hands the player only a file that exists.
    QStringList sent;
    // std::exchange swaps the audio hand-off for a recorder and keeps the old one, which is put
    // back right after the two calls. Only the existing file may be recorded.
    const auto player = std::exchange(m_studio->targets().SendAudioFile,
                                      [&sent](const QString& file) { sent << file; });
    m_studio->interpreter().ExecuteCommand(QStringLiteral("openaudio:") +
                                           m_dir.filePath(QStringLiteral("nothing-here.mp3")));
    m_studio->interpreter().ExecuteCommand(QStringLiteral("openaudio:") + path);
    m_studio->targets().SendAudioFile = player;
    QCOMPARE(sent, QStringList{path});
}

// Ctrl+Tab in the strip hides every image window without closing it, and the Hidden filter still
// counts both; a second Ctrl+Tab shows them again.
void ShellWindowsTest::ctrlTabHidesThenShowsImages()
{
    openInNewWindow(makeImage(QStringLiteral("a.png")));
    openInNewWindow(makeImage(QStringLiteral("b.png")));
    QTRY_COMPARE(m_studio->openWindows().imageWindows(ImageWindowFilter::Visible).size(), 2);
    frmMain* main = m_studio->mainWindow();
    QTest::keyClick(main, Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(m_state.ImagesHidden);
    QVERIFY(m_studio->openWindows().imageWindows(ImageWindowFilter::Visible).isEmpty());
    QCOMPARE(m_studio->openWindows().imageWindows(ImageWindowFilter::Hidden).size(), 2);
    QTest::keyClick(main, Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(!m_state.ImagesHidden);
    QCOMPARE(m_studio->openWindows().imageWindows(ImageWindowFilter::Visible).size(), 2);
    closeImages();
}

// Shift+Tab minimises the strip and the tool windows and pauses a running slide show, marking the
// pause in SlideShowPausedByMinimise. The second press restores the windows and restarts only a
// show it paused.
void ShellWindowsTest::shiftTabSetsTheStudioAsideAndBack()
{
    frmMain* main = m_studio->mainWindow();
    frmFileView* viewer = m_studio->toolWindows().fileViewer();
    viewer->StartPlayFor();
    QTest::keyClick(main, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(m_state.ProgramWindowsHidden);
    QTRY_VERIFY(main->isMinimized());
    QTRY_VERIFY(m_studio->toolWindows().explorer()->isMinimized());
    QVERIFY(viewer->isMinimized());
    // The slide show pauses with the studio and resumes once with it.
    QVERIFY(!viewer->PlayForRunning());
    QVERIFY(m_state.SlideShowPausedByMinimise);

    QTest::keyClick(main, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(!m_state.ProgramWindowsHidden);
    QTRY_VERIFY(!main->isMinimized());
    QTRY_VERIFY(viewer->PlayForRunning());
    QVERIFY(!m_state.SlideShowPausedByMinimise);
    // After a stop by hand the flag stays clear, so minimising and restoring the strip must not
    // start the show; the short waits let the window-state changes be handled.
    viewer->StopPlayFor();
    main->showMinimized();
    QTest::qWait(50);
    main->showNormal();
    QTest::qWait(50);
    QVERIFY(!viewer->PlayForRunning()); // stopped by the user: not restarted
}

// F2 pressed in the task bar, not the strip, still realigns. The moved explorer goes back to its
// place, and the strip ends unmaximised at the layout's Main rectangle.
void ShellWindowsTest::f2RealignsAfterAMove()
{
    frmExplorerView* explorer = m_studio->toolWindows().explorer();
    const QRect place = explorer->frameGeometry();
    explorer->move(place.topLeft() + QPoint(37, 41));
    QTest::keyClick(m_studio->toolWindows().taskBar(), Qt::Key_F2);
    QTRY_COMPARE(explorer->frameGeometry(), place);
    QTRY_VERIFY(!m_studio->mainWindow()->isMaximized());
    QCOMPARE(m_studio->mainWindow()->frameGeometry(), expected(m_studio->arranger().layout().Main));
}

// Each press toggles ImagesHidden. A key previewed twice would hide and show again, leaving the
// flag false after the first press. The presses go to controls of two different tool windows, the
// task bar's list and the scripting window's list.
void ShellWindowsTest::keysInEveryStudioWindowReachTheMap()
{
    // A key pressed in a control of a tool window is previewed once, not once per parent.
    const QString path = makeImage(QStringLiteral("c.png"));
    openInNewWindow(path);
    QTRY_COMPARE(m_studio->openWindows().imageWindows(ImageWindowFilter::Visible).size(), 1);
    frmFormList* taskBar = m_studio->toolWindows().taskBar();
    QTest::keyClick(taskBar->lTask(), Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(m_state.ImagesHidden);
    QVERIFY(m_studio->openWindows().imageWindows(ImageWindowFilter::Visible).isEmpty());
    frmScripting* scripting = m_studio->toolWindows().scripting();
    QTest::keyClick(scripting->List1(), Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(!m_state.ImagesHidden);
    scripting->close();
    closeImages();
}

void ShellWindowsTest::keysInAnImageWindowRunOnce()
{
    // Image windows hand their keys to the map themselves; the preview leaves them alone.
    openInNewWindow(makeImage(QStringLiteral("d.png")));
    QTRY_COMPARE(m_studio->openWindows().imageWindows(ImageWindowFilter::Visible).size(), 1);
    // The Tab alone, Ctrl held: the window's throttle would drop a Tab right after the Ctrl.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    // The event goes straight to the newest image window. If both the window and the preview
    // handled it, ImagesHidden would toggle twice and end false.
    QApplication::sendEvent(newestImageWindow(), &press);
    QVERIFY(m_state.ImagesHidden);
    QVERIFY(m_studio->openWindows().imageWindows(ImageWindowFilter::Visible).isEmpty());
    m_studio->interpreter().ExecuteCommand(QStringLiteral("showimg"));
    closeImages();
}

// Keys typed into the explorer collect in the interpreter's buffer. With x first the buffer reads
// xeasteregg and never matches. Shift+Ctrl+Alt+P empties it, after which easteregg matches, shows
// its box and opens the box race.
void ShellWindowsTest::typedEastereggOpensTheBoxRace()
{
    frmExplorerView* explorer = m_studio->toolWindows().explorer();
    // A key typed before the clear keeps the buffer from ever matching.
    QTest::keyClicks(explorer, QStringLiteral("x"));
    QTest::keyClicks(explorer, QStringLiteral("easteregg"));
    QTest::qWait(100);
    QVERIFY(m_boxes.texts.isEmpty());

    QTest::keyClick(explorer, Qt::Key_P, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(m_studio->interpreter().typedBuffer().text(), QString());
    QTest::keyClicks(explorer, QStringLiteral("easteregg"));
    QTRY_COMPARE(m_boxes.texts, QStringList{QStringLiteral("Wow! You found a hidden Place")});
    frmBoxRace* race = m_studio->toolWindows().boxRace();
    QVERIFY(race->isVisible());
    QCOMPARE(race->windowTitle(), QStringLiteral("Box Race"));
    // Clears the buffer again so that keys typed later in any studio window start from nothing.
    QTest::keyClick(explorer, Qt::Key_P, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

// The box moves 20 twips per arrow release, y growing downward, and never on a press. Right, Right
// and Down give (40, 20); Up and Left then bring it to (20, 0).
void ShellWindowsTest::boxMovesOnArrowRelease()
{
    frmBoxRace* race = m_studio->toolWindows().boxRace();
    race->show();
    const QPoint start = race->boxTwips();
    QTest::keyRelease(race, Qt::Key_Right);
    QTest::keyRelease(race, Qt::Key_Right);
    QTest::keyRelease(race, Qt::Key_Down);
    QTest::keyPress(race, Qt::Key_Left); // a press alone does nothing
    QCOMPARE(race->boxTwips(), start + QPoint(40, 20));
    QTest::keyRelease(race, Qt::Key_Up);
    QTest::keyRelease(race, Qt::Key_Left);
    QCOMPARE(race->boxTwips(), start + QPoint(20, 0));
    race->close();
}

// Shift+Ctrl+Tab maps to nextwindow, which moves FocusCursor, an index into the loaded list, on to
// the next visible window. The cursor is recorded before each of size + 1 presses, so the last
// record shows the wrap back to the first visible index.
void ShellWindowsTest::focusCycleVisitsVisibleWindowsInLoadOrder()
{
    const QList<QWidget*> windows = m_studio->openWindows().loaded();
    QList<int> visible;
    for (int i = 0; i < windows.size(); ++i) {
        if (windows.at(i)->isVisible())
            visible << static_cast<int>(i);
    }
    QVERIFY(visible.size() >= 5);
    m_state.FocusCursor = visible.first();
    QList<int> visited;
    for (int step = 0; step < visible.size() + 1; ++step) {
        visited << m_state.FocusCursor;
        QTest::keyClick(m_studio->mainWindow(), Qt::Key_Backtab,
                        Qt::ShiftModifier | Qt::ControlModifier);
    }
    QCOMPARE(visited.mid(0, visible.size()), visible);
    QCOMPARE(visited.last(), visible.first()); // round to the first again
}

void ShellWindowsTest::imageListToggleShrinksThumbnails()
{
    frmThumbnail* thumbnails = m_studio->toolWindows().thumbnailView();
    const QRect before = thumbnails->frameGeometry();
    shortcut(Qt::Key_I);
    QTRY_VERIFY(m_state.WindowListOpen);
    frmWindowList* list = m_studio->toolWindows().windowList();
    QVERIFY(list->isVisible());
    const WindowLayout& l = m_studio->arranger().layout();
    QCOMPARE(l.Thumbnail.height, RoundTwips(2 * (l.ImageArea.height / 3.0)));
    QCOMPARE(thumbnails->frameGeometry(), expected(l.Thumbnail));
    QCOMPARE(list->frameGeometry(), expected(l.WindowList));
    QCOMPARE(list->frameGeometry().top(), thumbnails->frameGeometry().bottom() + 1);

    shortcut(Qt::Key_I);
    QTRY_VERIFY(!m_state.WindowListOpen);
    QTRY_COMPARE(thumbnails->frameGeometry(), before);
}

// Ctrl+E closes the explorer, and with automatic arrangement on, the file viewer and image area
// move to the strip's left edge. Reopening puts the viewer right after the explorer's last pixel.
void ShellWindowsTest::closingExplorerGivesItsColumnAway()
{
    frmMain* main = m_studio->mainWindow();
    shortcut(Qt::Key_E);
    QTRY_VERIFY(!m_state.ExplorerOpen);
    frmFileView* viewer = m_studio->toolWindows().fileViewer();
    QTRY_COMPARE(viewer->frameGeometry().left(), main->frameGeometry().left());
    QCOMPARE(m_studio->arranger().imageAreaPixels().left(), main->frameGeometry().left());

    shortcut(Qt::Key_E);
    QTRY_VERIFY(m_state.ExplorerOpen);
    QTRY_COMPARE(viewer->frameGeometry().left(),
                 m_studio->toolWindows().explorer()->frameGeometry().right() + 1);
}

// With StayWithAutoArrange off, closing a tool leaves the others where they are. The short wait
// gives any rearrangement the chance to run, so an unchanged frame means something.
void ShellWindowsTest::withoutStayWithAIClosingLeavesOthers()
{
    m_state.StayWithAutoArrange = false;
    frmFileView* viewer = m_studio->toolWindows().fileViewer();
    const QRect before = viewer->frameGeometry();
    shortcut(Qt::Key_E);
    QTRY_VERIFY(!m_state.ExplorerOpen);
    QTest::qWait(50);
    QCOMPARE(viewer->frameGeometry(), before);
    // "AIUseSettings" also keeps the automatic arrangement off.
    m_state.StayWithAutoArrange = true;
    m_state.AutoArrangeUsesSettings = true;
    shortcut(Qt::Key_E);
    QTRY_VERIFY(m_state.ExplorerOpen);
    QCOMPARE(viewer->frameGeometry(), before);
    // init resets the flags but not the places, so a forced realign puts every window back for the
    // tests that follow.
    m_state.AutoArrangeUsesSettings = false;
    m_studio->arranger().ArrangeWindows(true);
}

// With no image window, the Windows menu shows one disabled [None] item.
void ShellWindowsTest::windowListAndWindowsMenuFollowImageWindows()
{
    frmMain* main = m_studio->mainWindow();
    main->WindowsMnuList();
    QCOMPARE(main->imageWindowItems().first()->text(), QStringLiteral("[None]"));
    QVERIFY(!main->imageWindowItems().first()->isEnabled());

    for (const char* name : {"one.png", "two.png", "three.png"})
        openInNewWindow(makeImage(QString::fromLatin1(name)));
    QTRY_COMPARE(m_studio->openWindows().imageWindows(ImageWindowFilter::Visible).size(), 3);
    const QList<QWidget*> images = m_studio->openWindows().imageWindows(ImageWindowFilter::Visible);
    ImageWindowSet& imageWindows = m_studio->imageWindows();
    const OpenWindows& model = m_studio->openWindows();
    // Refreshing with a window number leaves that window out of the list, so two of the three
    // remain.
    imageWindows.RefreshWindowList(static_cast<frmImage*>(images.first())->windowNumber());
    QCOMPARE(model.windowListCaptions().size(), 2); // the closing window is left out
    // Without a number every image window is listed, with captions in the order of the visible
    // list and one tag per window.
    imageWindows.RefreshWindowList();
    QStringList captions;
    for (QWidget* window : images)
        captions << window->windowTitle();
    QCOMPARE(model.windowListCaptions(), captions);
    QCOMPARE(model.windowListTags().size(), 3);

    main->WindowsMnuList();
    QList<QAction*> items = main->imageWindowItems();
    QCOMPARE(items.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(items.at(i)->text(), captions.at(i));
        QVERIFY(items.at(i)->isVisible() && items.at(i)->isEnabled());
    }
    // After two windows close, the menu keeps three items. Only the first is shown, now captioned
    // with the remaining window, and the rest are hidden.
    images.at(0)->close();
    images.at(1)->close();
    QTRY_COMPARE(m_studio->openWindows().imageWindows(ImageWindowFilter::Visible).size(), 1);
    main->WindowsMnuList();
    items = main->imageWindowItems();
    QCOMPARE(items.at(0)->text(), captions.at(2));
    QVERIFY(items.at(0)->isVisible());
    QVERIFY(!items.at(1)->isVisible() && !items.at(2)->isVisible());

    // Choosing an item brings its window back from minimised.
    images.at(2)->showMinimized();
    QTRY_VERIFY(images.at(2)->isMinimized());
    items.at(0)->trigger();
    QTRY_VERIFY(!images.at(2)->isMinimized());
    closeImages();
}

void ShellWindowsTest::closeAllOutlivesAnImageGoneMeanwhile()
{
    // Closing the first image lets events run; the second goes away on its own meanwhile.
    openInNewWindow(makeImage(QStringLiteral("first.png")));
    openInNewWindow(makeImage(QStringLiteral("second.png")));
    QTRY_COMPARE(m_studio->openWindows().imageWindows(ImageWindowFilter::Visible).size(), 2);
    const QList<QWidget*> images = m_studio->openWindows().imageWindows(ImageWindowFilter::Visible);
    // The first window takes the second with it when it closes. CloseAllImageWindows must get
    // through a list that loses a window midway and end with no visible image window and its
    // closing-all flag cleared.
    testing::DropOtherOnClose dropper(images.at(0), images.at(1));
    m_studio->CloseAllImageWindows();
    QVERIFY(dropper.dropped);
    QTRY_VERIFY(dropper.other.isNull());
    QVERIFY(m_studio->openWindows().imageWindows(ImageWindowFilter::Visible).isEmpty());
    QVERIFY(!m_studio->closingAllImages());
}

// CheckWindows fills lTask with one row per visible loaded window, in load order. Rows and columns
// count from 1; column 1 holds the caption and column 2 the window id as a number.
void ShellWindowsTest::taskBarRowsAndChoosingRestores()
{
    openInNewWindow(makeImage(QStringLiteral("restore me.png")));
    QTRY_VERIFY(newestImageWindow() && newestImageWindow()->isVisible());
    QWidget* image = newestImageWindow();
    frmFormList* taskBar = m_studio->toolWindows().taskBar();
    taskBar->CheckWindows();
    QStringList rows;
    for (int r = 1; r <= taskBar->lTask()->rowCount(); ++r)
        rows << taskBar->lTask()->cellText(r, 1);
    QStringList visible;
    for (QWidget* window : m_studio->openWindows().loaded()) {
        if (window->isVisible())
            visible << window->windowTitle();
    }
    QCOMPARE(rows, visible);
    QVERIFY(rows.contains(image->windowTitle()));
    QVERIFY(rows.contains(QStringLiteral("Task Bar")));
    QCOMPARE(taskBar->lTask()->cellText(1, 2).toULongLong(),
             static_cast<qulonglong>(m_studio->openWindows().loaded().first()->winId()));

    image->showMinimized();
    QTRY_VERIFY(image->isMinimized());
    taskBar->CheckWindows();
    // indexOf counts from 0 and rows from 1, hence the + 1. Choosing a row restores its minimised
    // window, and the refresh timer is left stopped.
    taskBar->chooseRow(static_cast<int>(rows.indexOf(image->windowTitle())) + 1);
    QTRY_VERIFY(!image->isMinimized());
    QVERIFY(!taskBar->taskListTimer().isActive());

    // Nothing is listed while an arrangement runs.
    m_state.ArrangingWindows = true;
    image->close();
    // While ArrangingWindows is set, CheckWindows keeps the old rows, so the last row is still one
    // of the captions seen before the close.
    taskBar->CheckWindows();
    QVERIFY(rows.contains(taskBar->lTask()->cellText(taskBar->lTask()->rowCount(), 1)));
    m_state.ArrangingWindows = false;
    // Once the flag is clear, the refresh drops the closed image's row.
    taskBar->CheckWindows();
    for (int r = 1; r <= taskBar->lTask()->rowCount(); ++r)
        QVERIFY(taskBar->lTask()->cellText(r, 1) != QStringLiteral("restore me.png"));
}

void ShellWindowsTest::taskBarChoiceOutlivesAWindowGoneMeanwhile()
{
    // Two windows share a caption; the second goes away while events run for the first.
    auto* first = new QWidget;
    auto* second = new QWidget;
    for (QWidget* window : {first, second}) {
        window->setWindowTitle(QStringLiteral("Twin Window"));
        window->show();
    }
    QTRY_VERIFY(first->isVisible() && second->isVisible());
    first->showMinimized();
    QTRY_VERIFY(first->isMinimized());
    frmFormList* taskBar = m_studio->toolWindows().taskBar();
    taskBar->CheckWindows();
    int row = -1;
    for (int r = 1; r <= taskBar->lTask()->rowCount(); ++r) {
        if (taskBar->lTask()->cellText(r, 1) == QStringLiteral("Twin Window")) {
            row = r;
            break;
        }
    }
    QVERIFY(row >= 0);
    // The QPointer shows the second window was deleted during chooseRow, by the zero-time timer
    // that fires while chooseRow lets events run. The first window must still be restored.
    QPointer<QWidget> gone(second);
    QTimer::singleShot(0, second, [second] { delete second; });
    taskBar->chooseRow(row);
    QVERIFY(gone.isNull());
    QTRY_VERIFY(!first->isMinimized());
    // Neither window has a parent, so the survivor is deleted by hand.
    delete first;
}

// The 500 ms refresh timer runs only while the task bar is not the active window, and it stops
// once the task bar is active.
void ShellWindowsTest::taskBarRefreshesOnlyWhileInactive()
{
    frmFormList* taskBar = m_studio->toolWindows().taskBar();
    QCOMPARE(taskBar->taskListTimer().interval(), 500);
    taskBar->activateWindow();
    QTRY_VERIFY(taskBar->isActiveWindow());
    QTRY_VERIFY(!taskBar->taskListTimer().isActive());
    m_studio->mainWindow()->activateWindow();
    QTRY_VERIFY(!taskBar->isActiveWindow());
    QTRY_VERIFY(taskBar->taskListTimer().isActive());

    // A new caption reaches its row when events next run, not at the next tick.
    taskBar->CheckWindows();
    QWidget* explorer = m_studio->toolWindows().window(ToolKind::Explorer);
    const QString before = explorer->windowTitle();
    const auto rowShown = [taskBar](const QString& caption) {
        for (int r = 1; r <= taskBar->lTask()->rowCount(); ++r) {
            if (taskBar->lTask()->cellText(r, 1) == caption)
                return true;
        }
        return false;
    };
    QVERIFY(rowShown(before));
    explorer->setWindowTitle(QStringLiteral("Renamed Explorer"));
    // One round of events is enough for a new caption to reach its row, well before the timer's
    // next tick.
    QCoreApplication::processEvents();
    QVERIFY(rowShown(QStringLiteral("Renamed Explorer")));
    explorer->setWindowTitle(before);
}

// Keeping on top is the default and shows as the stays-on-top flag. Turning it off stores False
// under SettingsTaskList/OnTop. The task bar must still be visible afterwards, since changing
// window flags hides a Qt widget.
void ShellWindowsTest::keepOnTopIsRemembered()
{
    frmFormList* taskBar = m_studio->toolWindows().taskBar();
    QVERIFY(taskBar->keepOnTop()); // the default
    QVERIFY(taskBar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    taskBar->setKeepOnTop(false);
    QCOMPARE(ks::SettingsGet(ks::app::kPixmoor, QStringLiteral("SettingsTaskList"),
                             QStringLiteral("OnTop")),
             QStringLiteral("False"));
    QVERIFY(!taskBar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(taskBar->isVisible());

    // A task bar opened later takes the stored choice.
    shortcut(Qt::Key_B);
    QTRY_VERIFY(!m_state.TaskBarOpen);
    shortcut(Qt::Key_B);
    QTRY_VERIFY(m_state.TaskBarOpen);
    // Ctrl+B twice closes and reopens the task bar. The accessor is read again after reopening,
    // and the task bar it gives has taken False from the settings.
    taskBar = m_studio->toolWindows().taskBar();
    QVERIFY(!taskBar->keepOnTop());
    // Restores the default so the stored choice does not carry over.
    taskBar->setKeepOnTop(true);
    QCOMPARE(ks::SettingsGet(ks::app::kPixmoor, QStringLiteral("SettingsTaskList"),
                             QStringLiteral("OnTop")),
             QStringLiteral("True"));
}

// The skin menu has twelve items with the eleventh hidden, and one item's text ends in a space.
// Choosing an item sets SkinNumber and stores its index under SettingsColor/SkinDesign. Item 6 is
// chosen last, so the painted-skin test further down runs with a nonzero skin.
void ShellWindowsTest::skinMenuSavesTheChoice()
{
    const QList<QAction*> items = m_studio->mainWindow()->skinItems();
    QCOMPARE(items.size(), 12);
    QCOMPARE(items.at(7)->text(), QStringLiteral("Classic Wood "));
    for (int i = 0; i < items.size(); ++i)
        QCOMPARE(items.at(i)->isVisible(), i != 10);
    items.at(3)->trigger();
    QCOMPARE(m_state.SkinNumber, 3);
    QCOMPARE(ks::SettingsGetInt(ks::app::kPixmoor, QStringLiteral("SettingsColor"),
                                QStringLiteral("SkinDesign"), -1),
             3);
    QVERIFY(!m_studio->mainWindow()->animationRunning());
    items.at(6)->trigger();
    QCOMPARE(m_state.SkinNumber, 6);
}

// RunAni2 shows the busy picture with its text as tooltip, flush with the right edge of the
// central widget (right() is width - 1). StopAni2 hides the picture and clears the tooltip.
void ShellWindowsTest::busyAnimationShowsAndHides()
{
    frmMain* main = m_studio->mainWindow();
    main->RunAni2(QStringLiteral("Working"));
    QVERIFY(main->picAni()->isVisible());
    QCOMPARE(main->picAni()->toolTip(), QStringLiteral("Working"));
    QCOMPARE(main->picAni()->geometry().right(), main->centralWidget()->width() - 1);
    main->StopAni2();
    QVERIFY(!main->picAni()->isVisible());
    QVERIFY(main->picAni()->toolTip().isEmpty());
}

// The strip refuses sizes under 202 x 67 px. At 260 px the report panel is wider than the pager
// showing it, so the panel scrolls sideways; the old geometry is put back afterwards.
void ShellWindowsTest::mainWindowKeepsItsMinimumSize()
{
    frmMain* main = m_studio->mainWindow();
    const QRect place = main->geometry();
    main->resize(120, 30);
    QTRY_VERIFY(main->width() >= 202 && main->height() >= 67);
    // The report panel scrolls sideways when the strip is narrower than it.
    main->resize(260, 100);
    QTRY_COMPARE(main->width(), 260);
    QVERIFY(main->pager()->width() < main->reportPanel()->width());
    main->setGeometry(place);
}

// The field starts filled with a sample description. The two sends under twenty characters open
// nothing and show one request for more info between them. A longer text sent with Return opens
// the report address, with & and # decoded back whole and no fragment made, and then empties the
// field.
void ShellWindowsTest::reportNeedsTwentyCharactersAndIsEncoded()
{
    frmMain* main = m_studio->mainWindow();
    QCOMPARE(main->reportText()->text(), QStringLiteral("Bug Description Here"));
    main->reportText()->setText(QStringLiteral("Pl"));
    main->sendReport();
    main->reportText()->setText(QString(19, QLatin1Char('x')));
    main->sendReport();
    QTRY_COMPARE(m_boxes.texts, QStringList{QStringLiteral("Please Provide a bit more info...")});
    QVERIFY(m_opened.isEmpty());

    const QString report = QStringLiteral("Crash&x=1#top when saving");
    main->reportText()->setText(report);
    QTest::keyClick(main->reportText(), Qt::Key_Return);
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(
        QUrlQuery(m_opened.first()).queryItemValue(QStringLiteral("BugDes"), QUrl::FullyDecoded),
        report);
    QVERIFY(m_opened.first().fragment().isEmpty());
    QVERIFY(main->reportText()->text().isEmpty());
}

// While running, the editor is disabled, the scripting window hides itself and the script is
// listed as entries, an empty one first (four rows for three lines). hidepro minimises the strip,
// and the delay keeps it minimised past 150 ms. Then showpro brings it back, and the window
// returns with the script as typed and fully selected.
void ShellWindowsTest::scriptWithDelayHidesAndComesBack()
{
    frmMain* main = m_studio->mainWindow();
    frmScripting* scripting = m_studio->toolWindows().scripting();
    scripting->show();
    const QString script = QStringLiteral("hidepro\nDELAY:400\nShowPro");
    scripting->Text1()->setPlainText(script);
    scripting->Run();
    QTRY_VERIFY(main->isMinimized());
    QTRY_VERIFY(!scripting->isVisible());
    QVERIFY(!scripting->Text1()->isEnabled());
    QCOMPARE(scripting->List1()->count(), 4);
    QTest::qWait(150);
    QVERIFY(main->isMinimized()); // still waiting out the delay
    QTRY_VERIFY_WITH_TIMEOUT(scripting->isVisible(), 5000);
    QVERIFY(!main->isMinimized());
    QVERIFY(!scripting->running());
    QVERIFY(scripting->Text1()->isEnabled());
    QCOMPARE(scripting->Text1()->toPlainText(), script); // as typed, not lowercased
    QCOMPARE(scripting->Text1()->textCursor().selectedText().size(), script.size());

    // An empty script runs one empty line and comes back at once.
    scripting->Text1()->setPlainText(QString());
    // An empty script still runs its two empty entries and leaves the window showing.
    scripting->Run();
    QTRY_VERIFY(!scripting->running());
    QVERIFY(scripting->isVisible());
    QCOMPARE(scripting->List1()->count(), 2);
}

// Ctrl+Return in the editor runs the script without inserting a line break, while a plain Return
// types one.
void ShellWindowsTest::ctrlEnterRunsWithoutLineBreak()
{
    frmScripting* scripting = m_studio->toolWindows().scripting();
    scripting->show();
    scripting->Text1()->setPlainText(QStringLiteral("caption:From Script"));
    scripting->Text1()->moveCursor(QTextCursor::End);
    QTest::keyClick(scripting->Text1(), Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE(m_studio->mainWindow()->windowTitle(), QStringLiteral("from script"));
    QTRY_VERIFY(!scripting->running());
    QCOMPARE(scripting->Text1()->toPlainText(), QStringLiteral("caption:From Script"));
    // A plain Enter still types its line break.
    QTest::keyClick(scripting->Text1(), Qt::Key_Return);
    QCOMPARE(scripting->Text1()->toPlainText().count(QLatin1Char('\n')), 1);
    // Puts the default caption back and closes the scripting window for later tests.
    m_studio->mainWindow()->setWindowTitle(frmMain::Caption());
    scripting->close();
}

// Each listed window is shown, waited on until exposed and compared with its minimumSizeHint.
// Windows that were hidden before are hidden again, so later tests find the same set of visible
// windows.
void ShellWindowsTest::everyWindowOpensWholeUnderAPaintedSkin()
{
    // The default skin paints its own caption and frame; no window may open smaller than
    // its controls need.
    QVERIFY(m_state.SkinNumber != 0);
    ToolWindows& tools = m_studio->toolWindows();
    const QList<QWidget*> windows{m_studio->mainWindow(), tools.explorer(),   tools.fileViewer(),
                                  tools.thumbnailView(),  tools.windowList(), tools.taskBar(),
                                  tools.scripting()};
    for (QWidget* window : windows) {
        const bool wasShown = window->isVisible();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QSize needed = window->minimumSizeHint();
        QVERIFY2(window->width() >= needed.width() && window->height() >= needed.height(),
                 qPrintable(QStringLiteral("%1 opened at %2x%3, needs %4x%5")
                                .arg(window->windowTitle())
                                .arg(window->width())
                                .arg(window->height())
                                .arg(needed.width())
                                .arg(needed.height())));
        if (!wasShown)
            window->hide();
    }
}

void ShellWindowsTest::mainWindowOpensChosenAndDroppedImages()
{
    // Starts from no image window and clears the remembered open folder, so the check further down
    // proves the dialog's folder was stored.
    closeImages();
    ks::SettingsWrite(ks::app::kPixmoor, keys::kOpenFolder, QString());
    const QString chosen = makeImage(QStringLiteral("chosen.png"));
    const QString dropped = makeImage(QStringLiteral("dropped.png"));
    const QString notes = m_dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("text");
    }
    // Gives the newest image window's tag only while that window is visible, else an empty string,
    // so QTRY waits until the window is both loaded and shown.
    const auto newestTag = [this] {
        auto* window = qobject_cast<frmImage*>(newestImageWindow());
        return window && window->isVisible() ? window->tag() : QString();
    };

    // The next file dialog is answered with the chosen path, and the result records whether it was
    // answered and any problem; Ctrl+O is what opens that dialog.
    auto seen = testing::AnswerFileDialog(chosen);
    shortcut(Qt::Key_O);
    QTRY_VERIFY_WITH_TIMEOUT(seen->answered, 60000);
    QVERIFY2(seen->problem.isEmpty(), qPrintable(seen->problem));
    QTRY_COMPARE(newestTag(), chosen);
    QCOMPARE(ks::SettingsRead(ks::app::kPixmoor, keys::kOpenFolder), m_dir.path());

    // A file manager's drop: the image opens, the text file is passed over; a drop of only
    // the text file is refused.
    frmMain* main = m_studio->mainWindow();
    // Sends a drag enter and, only if it is accepted, the drop, carrying file URLs as a file
    // manager would. Returns whether the drop was accepted.
    const auto drop = [main](const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        const QPoint at = main->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(main, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(main, &dropped);
        return dropped.isAccepted();
    };
    // A text file alone is refused at the drag enter. Mixed with an image, the drop is taken, the
    // image opens and one visible image window remains.
    QVERIFY(!drop({notes}));
    QVERIFY(drop({notes, dropped}));
    QTRY_COMPARE(newestTag(), dropped);
    QCOMPARE(m_studio->openWindows().imageWindows(ImageWindowFilter::Visible).size(), 1);
    closeImages();
}

// A two-picture folder is opened in the file viewer, and its full-screen show is started through
// the menu action found by object name. shownFull searches the loaded image windows for one that
// is both full-screen and in the full slide show.
void ShellWindowsTest::fullScreenSlideShowEndsWithEsc()
{
    closeImages();
    QTemporaryDir slides;
    for (const char* name : {"one.png", "two.png"}) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkYellow);
        QVERIFY(image.save(slides.filePath(QLatin1String(name))));
    }
    frmFileView* viewer = m_studio->toolWindows().fileViewer();
    const QString before = viewer->imageFolder();
    viewer->OpenDirPath(slides.path());
    QTRY_COMPARE(viewer->imageList()->rowCount(), 2);
    viewer->findChild<QAction*>(QStringLiteral("mnuFullScreenShow"))->trigger();
    frmImage* window = nullptr;
    // The window sits on the full-screen surface, out of the window list meanwhile.
    const auto shownFull = [this, &window] {
        for (frmImage* loaded : m_studio->imageWindows().loaded()) {
            if (loaded->fullScreenShown() && loaded->slideShowFull())
                window = loaded;
        }
        return window != nullptr;
    };
    QTRY_VERIFY(shownFull());
    QVERIFY(viewer->PlayForRunning());

    // Esc ends the show and the full-screen view, and nothing else: the studio stays.
    QTest::keyClick(window, Qt::Key_Escape);
    // Esc maps to exit in the key map, yet here it must end only the show and the full-screen
    // view. The window and the strip stay, and no shut-down begins.
    QVERIFY(!viewer->PlayForRunning());
    QVERIFY(!window->fullScreenShown());
    QVERIFY(window->isVisible());
    QVERIFY(m_studio->mainWindow()->isVisible());
    QVERIFY(!m_state.ShuttingDown);
    closeImages();
    // Opens the viewer's earlier folder again for the tests after this one.
    viewer->OpenDirPath(before);
}

// The windows need a full QApplication, hence QTEST_MAIN rather than the GUI-less main.
QTEST_MAIN(ShellWindowsTest)
#include "shell_windows_test.moc"
