// The file viewer's audio list, slide show, "Find Files" and list export as a window, with
// real folders and the real templates beside the executables.
#include "platform/ui/grid.h"
#include "studio/browsing/browsing_keys.h"
#include "studio/browsing/find_walk.h"
#include "studio/browsing/frm_file_view.h"
#include "studio/common/open_windows.h"
#include "suite/app_identity.h"
#include "suite/app_paths.h"
#include "suite/settings_keys.h"
#include "suite/settings_store.h"
#include "test_browsing_host.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

using namespace pixmoor;

namespace {

// Creates or truncates the file and writes one byte. A failed open ends only this helper, so the
// calling test records the failure but goes on running.
void touch(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

// Each test gets fresh image and song folders from init and a viewer from makeViewer. The host's
// callbacks record what the viewer asks for in the lists below, so nothing real is opened, sent or
// shown.
class SlidesViewTest : public QObject {
    Q_OBJECT
    StudioState m_state;
    OpenWindows m_windows;
    // Built from m_state and m_windows, so it must stay declared after them; members are
    // initialised in declaration order.
    ToolWindowServices m_services{m_state, m_windows, {}};
    // Replaced in every init, which deletes the previous temporary folder and its files.
    std::unique_ptr<QTemporaryDir> m_images;
    std::unique_ptr<QTemporaryDir> m_songs;
    // Becomes null once the viewer is destroyed, and deleting a null pointer does nothing, so
    // makeViewer and cleanup can delete it whether or not a viewer exists.
    QPointer<frmFileView> m_viewer;
    // The 1-based rows the viewer asked the host to open, in order.
    QList<int> m_openedRows;
    TestBrowsingHost m_host;
    QStringList m_sent;
    QStringList m_messages;
    QStringList m_textPad;
    QStringList m_browser;

    QString song(const QString& name) const { return m_songs->filePath(name); }
    // The host is wired before the window is shown and the image folder opened, so every request
    // the viewer makes while opening reaches the recorders.
    void makeViewer()
    {
        delete m_viewer;
        m_viewer = new frmFileView(m_services, nullptr);

        m_host.onOpenImage = [this](const QString&, bool, int row, int) { m_openedRows << row; };
        m_host.onSendAudioFile = [this](const QString& path) { m_sent << path; };
        // Every message is answered with 0 and its text kept for exportOfAnEmptyListIsRefused.
        m_host.onShowMessage = [this](const QString& text, const QString&) {
            m_messages << text;
            return 0;
        };
        m_host.onOpenInTextPad = [this](const QString& path) { m_textPad << path; };
        m_host.onOpenWithPlatform = [this](const QString& path) { m_browser << path; };
        m_viewer->setHost(m_host);
        m_viewer->resize(900, 300);
        m_viewer->show();
        // A failure here returns only from makeViewer, so the calling test goes on with a viewer
        // that may not be exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_viewer));
        m_viewer->OpenDirPath(m_images->path());
    }

private Q_SLOTS:
    // Runs before each test function: three empty image files in a new folder, an empty song
    // folder, cleared recorders, and a viewer marked open and not searching.
    void init()
    {
        m_images = std::make_unique<QTemporaryDir>();
        m_songs = std::make_unique<QTemporaryDir>();
        for (const char* name : {"a.jpg", "b.png", "c.gif"})
            touch(m_images->filePath(QLatin1String(name)));
        m_openedRows.clear();
        m_sent.clear();
        m_messages.clear();
        m_textPad.clear();
        m_browser.clear();
        m_state.FileViewerOpen = true;
        m_state.FindingFiles = false;
    }
    // Deleting the application's settings stops stored folders, interval and shuffle from reaching
    // the next test; intervalAndShuffleAreStoredAndDriveTheShow depends on starting from the
    // defaults.
    void cleanup()
    {
        delete m_viewer;
        ks::SettingsDeleteApplication(ks::app::kPixmoor);
    }

    // A viewer shown while windows are being arranged waits to fill its list. It fills from the
    // stored image folder once the flag is cleared.
    void shownDuringTheArrangementItFillsAfterIt()
    {
        ks::SettingsSave(ks::app::kPixmoor, QStringLiteral("SettingsPath"),
                         QStringLiteral("pExplorer"), m_images->path());
        m_state.ArrangingWindows = true; // as the studio's start shows it
        frmFileView viewer(m_services, nullptr);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        // Lets pending events run, so the empty list shows that filling waits for the flag rather
        // than for the event loop.
        QCoreApplication::processEvents();
        QCOMPARE(viewer.imageList()->rowCount(), 0);
        m_state.ArrangingWindows = false;
        QTRY_COMPARE(viewer.windowTitle(), QStringLiteral("File View (3 Images)"));
    }

    void audioListSteps_data()
    {
        QTest::addColumn<int>("songs");
        QTest::addColumn<QString>("steps"); // n: NextAudio, p: PreviouseAudio
        QTest::addColumn<QList<int>>("rows");
        // Nothing is chosen at first, so n goes to row 1, then 2 and 3, and the fourth n wraps to
        // row 1.
        QTest::newRow("forward wraps after the last") << 3 << "nnnn" << QList<int>{1, 2, 3, 1};
        QTest::newRow("back from the first is the last") << 3 << "np" << QList<int>{1, 3};
        // With nothing chosen, p goes to row 1, and p from row 1 goes to the last row, 3.
        QTest::newRow("back with nothing chosen is row 1") << 3 << "pp" << QList<int>{1, 3};
        QTest::newRow("one song again and again") << 1 << "nnpp" << QList<int>{1, 1, 1, 1};
        // With no songs, neither step sends anything, so the expected list is empty.
        QTest::newRow("empty list sends nothing") << 0 << "np" << QList<int>{};
    }
    void audioListSteps()
    {
        QFETCH(int, songs);
        QFETCH(QString, steps);
        QFETCH(QList<int>, rows);
        for (int i = 0; i < songs; ++i)
            touch(song(QStringLiteral("%1.mp3").arg(QChar(u'a' + i))));
        // The audio row count must still equal the song count, so the jpg is left out of the audio
        // list.
        touch(song(QStringLiteral("cover.jpg"))); // not a song
        ks::SettingsSave(ks::app::kPixmoor, QStringLiteral("SettingsPath"),
                         QStringLiteral("pExplorerAudio"), m_songs->path());
        makeViewer();
        QVERIFY(!m_viewer->audioList()->isVisible());
        m_viewer->ShowAudioList();
        QVERIFY(m_viewer->audioList()->isVisible());
        QCOMPARE(m_viewer->audioRowCount(), songs);
        // -1 means no row is chosen yet.
        QCOMPARE(m_viewer->audioSelectedRow(), -1);
        for (const QChar step : steps)
            step == u'n' ? m_viewer->NextAudio() : m_viewer->PreviouseAudio();
        QStringList expected;
        for (int row : std::as_const(rows))
            expected << song(QStringLiteral("%1.mp3").arg(QChar(u'a' + row - 1)));
        QCOMPARE(m_sent, expected);
        // Guarded because the last element of an empty list cannot be taken.
        if (!rows.isEmpty())
            QCOMPARE(m_viewer->audioSelectedRow(), rows.last());
        m_viewer->HideAudioList();
        QVERIFY(!m_viewer->audioList()->isVisible());
    }

    void aFolderChosenWhileTheAudioListIsActiveMovesIt()
    {
        makeViewer();
        m_viewer->ShowAudioList();
        // The song is created after the viewer opened the image folder. Opening the song folder
        // while the audio list is shown goes to the audio list and is stored as its folder.
        touch(song(QStringLiteral("tune.mp3")));
        m_viewer->OpenDirPath(m_songs->path());
        QCOMPARE(m_viewer->audioFolder(), m_songs->path());
        QCOMPARE(m_viewer->audioRowCount(), 1);
        QCOMPARE(m_viewer->imageFolder(), m_images->path()); // the image list stays
        QCOMPARE(ks::SettingsGet(ks::app::kPixmoor, QStringLiteral("SettingsPath"),
                                 QStringLiteral("pExplorerAudio")),
                 m_songs->path());
        // A user's choice of a song sends it.
        m_viewer->audioList()->setSelectedRow(1);
        QCOMPARE(m_sent, QStringList{song(QStringLiteral("tune.mp3"))});
        // The file-information switch reaches the audio list too.
        QVERIFY(m_viewer->audioList()->columnVisible(2));
        // With file information on, column 2 of row 1 holds this size text. Switching it off hides
        // the column and empties the cell, while column 8 keeps the full path.
        QCOMPARE(m_viewer->audioList()->cellText(1, 2), QStringLiteral(" KB"));
        m_viewer->setFileInfo(false);
        QVERIFY(!m_viewer->audioList()->columnVisible(2));
        QCOMPARE(m_viewer->audioList()->cellText(1, 2), QString());
        QCOMPARE(m_viewer->audioList()->cellText(1, 8), song(QStringLiteral("tune.mp3")));
    }

    void slideShowLoopsAndMenusPauseIt()
    {
        makeViewer();
        QCOMPARE(m_viewer->imageList()->rowCount(), 3);
        // Choosing a row makes the viewer ask the host to open it; QTRY polls because the open may
        // come later.
        m_viewer->imageList()->setSelectedRow(3);
        QTRY_COMPARE(m_openedRows, QList<int>{3});
        m_viewer->StartPlayFor();
        QVERIFY(m_viewer->PlayForRunning());
        // From the last row the show goes on at row 1.
        QTRY_COMPARE_WITH_TIMEOUT(m_openedRows.mid(0, 3), (QList<int>{3, 1, 2}), 20000);
        // Opening either menu holds the next slide back.
        for (const QString& title : {QStringLiteral("&Slide Show"), QStringLiteral("&Options")}) {
            // Restarted in every pass so the interval is back at the default speed before the next
            // menu opens.
            m_viewer->StartPlayFor();
            QCOMPARE(m_viewer->slideShow().interval(), SlideShowTimer::kDefaultSpeed);
            QMenu* menu = nullptr;
            // The menu is found by its title among the menu bar's actions.
            for (QAction* action : m_viewer->findChild<QMenuBar*>()->actions()) {
                if (action->text() == title)
                    menu = action->menu();
            }
            QVERIFY(menu);
            // Emitting the signal stands for opening the menu without a popup appearing; the
            // show's interval becomes the paused wait.
            Q_EMIT menu->aboutToShow();
            QCOMPARE(m_viewer->slideShow().interval(), SlideShowTimer::kPausedWait);
        }
        m_viewer->StopPlayFor();
        QVERIFY(!m_viewer->PlayForRunning());
        // Without the file viewer open, menus do not touch the show.
        m_viewer->StartPlayFor();
        // With the file viewer marked closed, PauseTime leaves the interval at the default speed.
        m_state.FileViewerOpen = false;
        m_viewer->PauseTime();
        QCOMPARE(m_viewer->slideShow().interval(), SlideShowTimer::kDefaultSpeed);
        m_viewer->StopPlayFor();
    }

    void intervalAndShuffleAreStoredAndDriveTheShow()
    {
        makeViewer();
        QMenu* interval = m_viewer->intervalMenu();
        QAction* checked = nullptr;
        QAction* fiveSeconds = nullptr;
        for (QAction* item : interval->actions()) {
            if (item->isChecked())
                checked = item;
            if (item->text() == QLatin1String("5 seconds"))
                fiveSeconds = item;
        }
        QVERIFY(checked && fiveSeconds);
        // Settings were deleted in cleanup, so the checked item is the default, one second.
        QCOMPARE(checked->text(), QStringLiteral("1 second"));
        // Choosing five seconds unchecks the old item and stores 5 under the seconds key.
        fiveSeconds->trigger();
        QVERIFY(fiveSeconds->isChecked() && !checked->isChecked());
        QCOMPARE(ks::SettingsRead(ks::app::kPixmoor, keys::kSlideSeconds), 5);
        m_viewer->StartPlayFor();
        // Five seconds become 5000 ms.
        QCOMPARE(m_viewer->slideShow().interval(), 5000);
        m_viewer->StopPlayFor();

        QAction* shuffle = nullptr;
        for (QAction* item : m_viewer->slideShowMenu()->actions()) {
            if (item->text() == QLatin1String("S&huffle"))
                shuffle = item;
        }
        QVERIFY(shuffle && shuffle->isCheckable() && !shuffle->isChecked());
        shuffle->trigger();
        QVERIFY(ks::SettingsRead(ks::app::kPixmoor, keys::kSlideShuffle));

        // A new viewer reads both back; an odd stored interval is held within the choices.
        makeViewer();
        // A new viewer reads the stored 5 back as 5000 ms and the stored shuffle as on.
        QCOMPARE(m_viewer->slideShow().speed(), 5000);
        QVERIFY(m_viewer->slideShow().shuffle());
        for (QAction* item : m_viewer->intervalMenu()->actions())
            QCOMPARE(item->isChecked(), item->text() == QLatin1String("5 seconds"));
        // A stored 900 seconds is read back as 60000 ms, the longest choice.
        ks::SettingsWrite(ks::app::kPixmoor, keys::kSlideSeconds, 900);
        makeViewer();
        QCOMPARE(m_viewer->slideShow().speed(), 60000);

        // Shuffled at one second: every picture once in the first round.
        m_viewer->setSlideSeconds(1);
        QCOMPARE(m_viewer->slideShow().speed(), 1000);
        m_viewer->StartPlayFor();
        // At one second a slide, three openings fit well inside the 30 s timeout.
        QTRY_COMPARE_WITH_TIMEOUT(m_openedRows.size(), 3, 30000);
        m_viewer->StopPlayFor();
        // Shuffled order varies, so the first three rows are sorted and compared as a set.
        QList<int> round = m_openedRows.mid(0, 3);
        std::sort(round.begin(), round.end());
        QCOMPARE(round, (QList<int>{1, 2, 3}));
    }

    void fullScreenShowGoesFullScreenUntilStopped()
    {
        makeViewer();
        int fullScreens = 0;
        // Counts how often the viewer asks the host for the full-screen view.
        m_host.onSlideShowFullScreen = [&fullScreens] { ++fullScreens; };
        // The action is found by its object name and must also be an entry of the slide show menu.
        QAction* full = m_viewer->findChild<QAction*>(QStringLiteral("mnuFullScreenShow"));
        QVERIFY(full);
        QVERIFY(m_viewer->slideShowMenu()->actions().contains(full));
        full->trigger();
        QVERIFY(m_viewer->PlayForRunning());
        QVERIFY(m_viewer->fullScreenShow());
        // The first slide comes at once, and with it the full-screen view.
        QTRY_COMPARE(m_openedRows, QList<int>{1});
        QCOMPARE(fullScreens, 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_openedRows.size(), 2, 20000);
        // Each slide of a full-screen show asks for full screen again, so two slides give two
        // calls.
        QCOMPARE(fullScreens, 2);
        m_viewer->StopPlayFor(); // as Esc in the image window does
        QVERIFY(!m_viewer->fullScreenShow());
        // A plain show afterwards stays in its window.
        m_viewer->StartPlayFor();
        QTRY_COMPARE_WITH_TIMEOUT(m_openedRows.size(), 3, 20000);
        m_viewer->StopPlayFor();
        // The third slide came from a plain show and added no full-screen call.
        QCOMPARE(fullScreens, 2);
    }

    void findFilesFillsTheListAndAFolderEndsIt()
    {
        makeViewer();
        QTemporaryDir tree;
        QDir top(tree.path());
        // Creates both holiday and holiday/.cache.
        QVERIFY(top.mkpath(QStringLiteral("holiday/.cache")));
        for (const char* name : {"one.jpg", "holiday/two.gif", "holiday/three.png",
                                 "holiday/.cache/hidden.jpg", "notes.txt", "four.pic"})
            touch(top.filePath(QLatin1String(name)));
        // A link from inside the tree back to its top. The count of 4 shows that files reached
        // through it are not listed again.
        QVERIFY(QFile::link(tree.path(), top.filePath(QStringLiteral("holiday/loop"))));

        m_viewer->FindFiles(true, tree.path());
        // The searching flag is set as soon as the search starts, before any file is found.
        QVERIFY(m_state.FindingFiles);
        QTRY_COMPARE_WITH_TIMEOUT(m_viewer->windowTitle(), FindEndCaption(4, false), 20000);
        QVERIFY(!m_viewer->findingFiles());
        QStringList names;
        // Rows are 1-based; column 1 holds the bare file name, and FileNameForRow gives the full
        // path.
        for (int row = 1; row <= m_viewer->imageList()->rowCount(); ++row)
            names << m_viewer->imageList()->cellText(row, 1);
        // Type after type, as the menu searches them.
        QCOMPARE(names, (QStringList{"one.jpg", "two.gif", "three.png", "four.pic"}));
        QCOMPARE(m_viewer->FileNameForRow(2), top.filePath(QStringLiteral("holiday/two.gif")));

        // A folder asked for (the explorer's activation) shows the folder again.
        m_viewer->OpenDirPath(m_images->path());
        // Opening a folder ends the search state and refills the list from that folder.
        QVERIFY(!m_state.FindingFiles);
        QTRY_COMPARE(m_viewer->windowTitle(), QStringLiteral("File View (3 Images)"));
    }

    void uncheckingFindFilesLeavesATruthfulCaption()
    {
        makeViewer();
        QTemporaryDir tree;
        QDir top(tree.path());
        // 40 folders of 50 files give 2000 files, so the walk is still running when it is switched
        // off.
        for (int folder = 0; folder < 40; ++folder) {
            const QString name = QStringLiteral("f%1").arg(folder);
            QVERIFY(top.mkpath(name));
            for (int i = 0; i < 50; ++i)
                touch(top.filePath(name + QStringLiteral("/%1.jpg").arg(i)));
        }
        m_viewer->FindFiles(true, tree.path());
        m_viewer->FindFiles(false, tree.path());
        QTRY_VERIFY_WITH_TIMEOUT(!m_viewer->findingFiles(), 20000);
        // However far the walk got (where it stops is the walk's own test), the caption counts
        // what the list holds, and the list stays the search's.
        const int rows = m_viewer->imageList()->rowCount();
        // The caption is checked against the row count, so it matches however many files were
        // listed before the stop.
        QCOMPARE(m_viewer->windowTitle(), FindEndCaption(rows, false));
        // Stopping the walk leaves the state flag set, because the list still shows search
        // results.
        QVERIFY(m_state.FindingFiles);

        // A folder asked for in the middle of a search: the search's finds stay out of it.
        m_viewer->FindFiles(true, tree.path());
        // Opening a folder during a running search stops it at once and shows only the folder's
        // three images.
        m_viewer->OpenDirPath(m_images->path());
        QVERIFY(!m_viewer->findingFiles());
        QTRY_COMPARE(m_viewer->windowTitle(), QStringLiteral("File View (3 Images)"));
        QCOMPARE(m_viewer->imageList()->rowCount(), 3);
    }

    // Style 0 writes HTML that the platform opener shows; style 1 writes text for the text pad.
    void exportKeepsTheSwitchAndOpensTheOutput_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("output");
        QTest::newRow("html in the browser") << 0 << "Defualt.html";
        QTest::newRow("text in the text pad") << 1 << "Defualt.txt";
    }
    void exportKeepsTheSwitchAndOpensTheOutput()
    {
        QFETCH(int, style);
        QFETCH(QString, output);
        makeViewer();
        // File information is switched off before exporting; afterwards the switch and its stored
        // "0" must still be off.
        m_viewer->setFileInfo(false);
        m_viewer->ExportList(style);
        const QString written = ks::TempFolder() + output;
        // Exactly one file is handed on, and only to the opener for that style.
        QCOMPARE(style == 0 ? m_browser : m_textPad, QStringList{written});
        QVERIFY(m_messages.isEmpty());
        QFile file(written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // Each path ends a line, with <br> before the CRLF in HTML and nothing before it in text.
        const QByteArray br = style == 0 ? "<br>" : "";
        for (const char* name : {"a.jpg", "b.png", "c.gif"})
            QVERIFY(text.contains(QFile::encodeName(m_images->filePath(QLatin1String(name))) + br +
                                  "\r\n"));
        QVERIFY(!m_viewer->fileInfo());
        QCOMPARE(ks::SettingsGet(ks::app::kPixmoor, QStringLiteral("Settings"),
                                 QStringLiteral("pBrowserchkFileInfo")),
                 QStringLiteral("0"));
    }

    // Deselecting all types leaves the list empty, so the export shows its message and opens
    // nothing.
    void exportOfAnEmptyListIsRefused()
    {
        makeViewer();
        m_viewer->selectAllTypes(false);
        m_viewer->ExportList(0);
        QCOMPARE(m_messages, QStringList{"There is not active list to export, or there are no "
                                         "files in the active list."});
        QVERIFY(m_browser.isEmpty() && m_textPad.isEmpty());
    }
};

// Builds a main that creates the application object the widgets need and runs every test slot.
QTEST_MAIN(SlidesViewTest)
#include "slides_view_test.moc"
