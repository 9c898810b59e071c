// Browsing inside the studio: the command words that land in the explorer and the file
// viewer, the chosen row reaching the image windows, and the file helpers speaking through
// the suite's message box.
#include "message_box_closer.h"
#include "platform/image/prefetch.h"
#include "platform/ui/grid.h"
#include "platform/ui/imaging.h"
#include "studio/browsing/frm_explorer_view.h"
#include "studio/browsing/frm_file_view.h"
#include "studio/browsing/frm_thumbnail.h"
#include "studio/browsing/thumbnail_cell.h"
#include "studio/imaging/frm_image.h"
#include "studio/shell/command_interpreter.h"
#include "studio/shell/studio.h"
#include "studio/shell/tool_windows.h"
#include "suite/file_helpers.h"
#include "suite/message_box.h"
#include "suite/settings_store.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace pixmoor;

// Drives a whole Studio through its command interpreter, and checks what the explorer, file
// viewer, thumbnail view and image windows show afterwards. The slots share one fixture and run in
// order. initTestCase saves two images in m_dir and starts the studio. rfileReadsTheFolderAgain
// adds a third image, and the later slots count on three rows and "of 3" titles. m_state is handed
// to the Studio and read back to see which windows are open, and m_boxes gathers the text of each
// message box the file helpers show.
class BrowsingStudioTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    StudioState m_state;
    std::unique_ptr<Studio> m_studio;
    testing::MessageBoxCloser m_boxes;

    // The file viewer belongs to the studio's tool windows, so each call fetches it fresh rather
    // than keeping a pointer.
    frmFileView* viewer() { return m_studio->toolWindows().fileViewer(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Two images, so the first caption reads "2 Images"; both are plain 40x30 fills, since
        // only their count and names matter.
        for (const char* name : {"harbour.png", "meadow.jpg"}) {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::darkYellow);
            QVERIFY(image.save(m_dir.filePath(QString::fromLatin1(name))));
        }
        m_studio = std::make_unique<Studio>(m_state, nullptr, QString());
        m_studio->StartStudio();
        // Starting the studio opens the file viewer, which the later slots use without opening it
        // themselves.
        QVERIFY(m_state.FileViewerOpen);
    }
    void cleanupTestCase() { m_studio.reset(); }

    void selectDirShowsTheFolderInTheFileViewer()
    {
        // "selectdir:" followed by a path opens the explorer on that folder and fills the file
        // viewer, whose title counts the images.
        m_studio->interpreter().ExecuteCommand(QStringLiteral("selectdir:") + m_dir.path());
        QVERIFY(m_state.ExplorerOpen);
        QCOMPARE(m_studio->toolWindows().explorer()->selectedFolder(), m_dir.path());
        QCOMPARE(viewer()->windowTitle(), QStringLiteral("File View (2 Images)"));
        // A folder that does not exist leaves the explorer where it was.
        m_studio->interpreter().ExecuteCommand(QStringLiteral("selectdir:/no/such/folder"));
        QCOMPARE(m_studio->toolWindows().explorer()->selectedFolder(), m_dir.path());

        // "selectimagelist" moves keyboard focus to the image list inside the viewer.
        m_studio->interpreter().ExecuteCommand(QStringLiteral("selectimagelist"));
        QCOMPARE(viewer()->focusWidget(), viewer()->imageList());
    }

    void aFolderChosenForTheAudioListKeepsTheImageFolder()
    {
        QTemporaryDir music;
        // Reads what the studio stored under the given key in the Pixmoor settings, with an empty
        // string when it is missing.
        const auto stored = [](const char* key) {
            return ks::SettingsGet(QStringLiteral("Pixmoor"), QStringLiteral("SettingsPath"),
                                   QString::fromLatin1(key), QString());
        };
        m_studio->interpreter().ExecuteCommand(QStringLiteral("selectdir:") + m_dir.path());
        QCOMPARE(stored("pExplorer"), m_dir.path());

        // While the audio list is active, a chosen folder is stored under pExplorerAudio and
        // pExplorer is left alone. QTRY polls, because activation and storing happen through the
        // event loop.
        m_studio->interpreter().ExecuteCommand(QStringLiteral("showaudiolist"));
        viewer()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(viewer()));
        m_studio->interpreter().ExecuteCommand(QStringLiteral("selectaudiolist"));
        QTRY_VERIFY(viewer()->audioListActive());
        m_studio->interpreter().ExecuteCommand(QStringLiteral("selectdir:") + music.path());
        QTRY_COMPARE(stored("pExplorerAudio"), music.path());
        QCOMPARE(stored("pExplorer"), m_dir.path());

        // Once the audio list is hidden, selectdir fills the image list again.
        m_studio->interpreter().ExecuteCommand(QStringLiteral("hideaudiolist"));
        m_studio->interpreter().ExecuteCommand(QStringLiteral("selectdir:") + m_dir.path());
        QCOMPARE(viewer()->windowTitle(), QStringLiteral("File View (2 Images)"));
    }

    void rfileReadsTheFolderAgain()
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        // A third image, so "rfile" must read the folder again instead of keeping its earlier
        // list.
        QVERIFY(image.save(m_dir.filePath(QStringLiteral("sunset.bmp"))));
        m_studio->interpreter().ExecuteCommand(QStringLiteral("rfile"));
        QCOMPARE(viewer()->windowTitle(), QStringLiteral("File View (3 Images)"));
    }

    void theThumbnailViewFollowsEveryFillAndCapturesItsPage()
    {
        frmThumbnail* thumbnails = m_studio->toolWindows().thumbnailView();
        QVERIFY(m_state.ThumbnailViewOpen);
        // The view must finish starting up before the fill below, or it could miss it.
        QTRY_VERIFY(!thumbnails->startingUp());
        m_studio->interpreter().ExecuteCommand(QStringLiteral("rfile"));
        QCOMPARE(thumbnails->list().size(), viewer()->imageList()->rowCount());
        // The thumbnail list holds full paths in the viewer's row order, and the viewer numbers
        // rows from 1.
        QCOMPARE(thumbnails->list().first(), viewer()->FileNameForRow(1));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(m_dir.filePath(QStringLiteral("zz lake.png"))));
        // "rthumb" (Refresh, Ctrl+R) reads the folder again through the file viewer.
        m_studio->interpreter().ExecuteCommand(QStringLiteral("rthumb"));
        // "zz lake.png" sorts after the other names, so it ends up last.
        QCOMPARE(thumbnails->list().size(), 4);
        QCOMPARE(thumbnails->list().last(), m_dir.filePath(QStringLiteral("zz lake.png")));
        // Pictures load in the background, so the slot waits up to 20 seconds for none to be
        // pending.
        QTRY_VERIFY_WITH_TIMEOUT(thumbnails->pendingPictures() == 0, 20000);
        QVERIFY(thumbnails->cells().front()->hasPicture());

        // "&Capture Window": a new image window with a picture of the page.
        QStringList before;
        // Titles are recorded before the capture, so the new "Untitled" window can be told apart
        // from any earlier one.
        for (QWidget* window : QApplication::topLevelWidgets())
            before << window->windowTitle();
        thumbnails->CaptureWindow();
        QWidget* captured = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() &&
                window->windowTitle().startsWith(QStringLiteral("Untitled")) &&
                !before.contains(window->windowTitle()))
                captured = window;
        }
        QVERIFY(captured);
        // The captured window becomes the studio's newest image window.
        QCOMPARE(m_state.NewestImageWindow.data(), captured);
        // Removing the extra file brings the folder back to three images for the later slots.
        QFile::remove(m_dir.filePath(QStringLiteral("zz lake.png")));
        m_studio->interpreter().ExecuteCommand(QStringLiteral("rfile"));
        QCOMPARE(thumbnails->list().size(), 3);
        captured->close();

        // Clones follow the fills too, and go when the studio closes its thumbnail windows.
        QPointer<frmThumbnail> clone = thumbnails->CloneWindow();
        QTRY_VERIFY(!clone->startingUp());
        m_studio->interpreter().ExecuteCommand(QStringLiteral("rfile"));
        QCOMPARE(clone->list(), thumbnails->list());
        m_studio->CloseAllThumbnailWindows();
        // The QPointer clears when the clone is deleted; the main thumbnail view stays open and
        // visible.
        QTRY_VERIFY(!clone);
        QVERIFY(m_state.ThumbnailViewOpen);
        QVERIFY(thumbnails->isVisible());
    }

    void aChosenRowOpensInAnImageWindowWithItsPlace()
    {
        // Rows sort as harbour, meadow, sunset, so row 2 is meadow.jpg and its window title gives
        // its place as "2 of 3".
        viewer()->imageList()->setSelectedRow(2);
        const auto opened = [] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->isVisible() &&
                    window->windowTitle() == QStringLiteral("meadow.jpg (2 of 3)"))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(opened(), 10000);
    }

    void steppingToTheNextRowShowsItsDecodeAhead()
    {
        // Photos larger than the window, so that it holds a copy decoded for its size.
        QTemporaryDir folder;
        const QColor shades[] = {Qt::red, Qt::green, Qt::blue};
        for (int i = 0; i < 3; ++i) {
            // 3000x2000 images are larger than the window, and each file has its own colour so the
            // shown pixels can be checked.
            QImage image(3000, 2000, QImage::Format_RGB32);
            image.fill(shades[i]);
            QVERIFY(image.save(folder.filePath(QStringLiteral("step%1.jpg").arg(i + 1))));
        }
        m_studio->interpreter().ExecuteCommand(QStringLiteral("selectdir:") + folder.path());
        QCOMPARE(viewer()->imageList()->rowCount(), 3);
        const auto titled = [](const QString& title) -> frmImage* {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->isVisible() && window->windowTitle() == title)
                    return qobject_cast<frmImage*>(window);
            }
            return nullptr;
        };
        viewer()->imageList()->setSelectedRow(1);
        QTRY_VERIFY_WITH_TIMEOUT(titled(QStringLiteral("step1.jpg (1 of 3)")), 10000);
        frmImage* window = titled(QStringLiteral("step1.jpg (1 of 3)"));
        QVERIFY(window);

        // The shared prefetch cache is looked up by path and decode box, so the check uses the box
        // of the window that will show the image.
        auto& prefetch = ks::platform::ImagePrefetch::shared();
        const QString next = folder.filePath(QStringLiteral("step2.jpg"));
        const QSize box = window->ImagX()->decodeBox();
        QVERIFY(!box.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(prefetch.holds(next, box), 30000);
        const std::optional<ks::platform::DecodedImage> ahead = prefetch.find(next, box);
        QVERIFY(ahead);

        viewer()->imageList()->setSelectedRow(2);
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("step2.jpg (2 of 3)"),
                                  10000);
        // The very pixels decoded ahead are shown, not a second decode.
        QCOMPARE(window->ImagX()->document().heldImage().cacheKey(), ahead->image.cacheKey());
        QVERIFY(window->ImagX()->holdsReducedCopy());
        // Decoded for the shown area: drawn as it is, without scaling.
        QCOMPARE(window->ImagX()->document().heldImage().size(), window->ImagX()->displayedSize());
        // An effect or a save still gets the whole image.
        const QImage whole = window->ImagX()->picture();
        // picture() returns full resolution even though the window holds a reduced copy; step2 was
        // filled green.
        QCOMPARE(whole.size(), QSize(3000, 2000));
        QVERIFY(whole.pixelColor(5, 5).green() > 200 && whole.pixelColor(5, 5).red() < 60);

        // A picture chosen in the thumbnail view has the next cell decoded ahead as well.
        frmThumbnail* thumbnails = m_studio->toolWindows().thumbnailView();
        // The thumbnail cells must already show this folder, with step2.jpg second, before a
        // cell's choice can lead to it being decoded ahead.
        QTRY_VERIFY_WITH_TIMEOUT(
            thumbnails->cells().size() >= 2 && thumbnails->cells()[1]->path() == next, 20000);
        prefetch.setFolder(QString());
        // The cell's signal is emitted directly, as a click on the first thumbnail would, and that
        // reopens step1.jpg.
        Q_EMIT thumbnails->cells()[0]->ImageSelect(thumbnails->cells()[0]->path(), false);
        QTRY_COMPARE_WITH_TIMEOUT(window->ImagX()->fileName(),
                                  folder.filePath(QStringLiteral("step1.jpg")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(prefetch.holds(next, window->ImagX()->decodeBox()), 30000);
    }

    void fileHelpersSpeakThroughTheMessageBox()
    {
        // An empty file in the shared folder, used only as a target for the helpers.
        const QString path = m_dir.filePath(QStringLiteral("keep.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Cleared so the checks below see only texts from these calls.
        m_boxes.texts.clear();
        // Closed without an answer: nothing is deleted.
        QVERIFY(!ks::DeleteToBin(path, false));
        QVERIFY(QFile::exists(path));
        QVERIFY(!m_boxes.texts.isEmpty());
        QVERIFY(m_boxes.texts.last().contains(QStringLiteral("permanently delete")));
        // SplitPath reports through the same message box, so its text is the last one collected.
        ks::SplitPath(path, 3);
        QVERIFY(m_boxes.texts.last().contains(QStringLiteral("0026")));
    }
};

QTEST_MAIN(BrowsingStudioTest)
#include "browsing_studio_test.moc"
