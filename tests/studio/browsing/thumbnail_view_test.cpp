// The thumbnail view as a window over real files: the page's cells get their pictures off the
// window thread, the scroll bar follows the page rules, scrolling reloads the same cells, an
// empty list hides them, the cells' menu and captions, the lock and "cannot read" cells, and
// clones.
#include "drag_mouse.h"
#include "platform/desktop/thumbnail_cache.h"
#include "platform/image/codec.h"
#include "platform/image/pic_container.h"
#include "studio/browsing/frm_batch.h"
#include "studio/browsing/frm_thumbnail.h"
#include "studio/browsing/name_edit_box.h"
#include "studio/browsing/thumbnail_cell.h"
#include "studio/common/open_windows.h"
#include "suite/file_helpers.h"
#include "suite/flat_scroll_bars.h"
#include "test_browsing_host.h"

#include <QAbstractScrollArea>
#include <QBuffer>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace pixmoor;

namespace {

QColor tintOf(int i)
{
    // 37 and 360 share no factor, so the 40 photos get 40 different hues. The high saturation and
    // value keep each hue measurable after JPEG encoding and scaling.
    return QColor::fromHsv((i * 37) % 360, 220, 230);
}

} // namespace

// Each test gets a fresh frmThumbnail in init and loses it in cleanup. All of them work over the
// same 40 photos, made once in initTestCase.
class ThumbnailViewTest : public QObject {
    Q_OBJECT
    StudioState m_state;
    OpenWindows m_windows;
    // Built from m_state and m_windows, which are declared above it and so are constructed first.
    ToolWindowServices m_services{m_state, m_windows, {}};
    QTemporaryDir m_folder;
    QStringList m_files; // every photo of the folder
    QStringList m_list;  // what the file viewer's list holds now
    // Becomes null once the window is destroyed, which cleanup waits for after closing it.
    QPointer<frmThumbnail> m_view;
    // One entry per open request: the file relative to the folder, the new-window flag, the place
    // and the count.
    QStringList m_opened;
    // Words the view asked the host to run, such as rthumb or rfile.
    QStringList m_words;
    TestBrowsingHost m_host;

    // Resizes the window so that its viewport is width x height pixels.
    void viewportSize(int width, int height)
    {
        QWidget* inner = m_view->viewport();
        // The frame, margins and any scroll bar make up the difference between the window and its
        // viewport, so adding it back gives the wanted viewport.
        const QSize extra = m_view->size() - inner->size();
        m_view->resize(width + extra.width(), height + extra.height());
        // The new size may arrive only after events are processed, so this waits for the
        // viewport's height.
        QTRY_COMPARE(inner->height(), height);
    }

    void showList(int count)
    {
        // The host's row callbacks read m_list, so it is updated before the view is told the new
        // count.
        m_list = m_files.mid(0, count);
        m_view->RefreshTabs(count);
    }

    int shownCells() const
    {
        int shown = 0;
        // Cells beyond the list stay in the view but hidden, so only the visible ones are counted.
        for (ThumbnailCell* cell : m_view->cells())
            shown += cell->isHidden() ? 0 : 1;
        return shown;
    }

    bool allPainted() const { return m_view->pageShown(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        // Forty photos exceed the 12-cell page that most tests use. The two-digit names make name
        // order the same as index order.
        for (int i = 0; i < 40; ++i) {
            const QString path =
                m_folder.filePath(QStringLiteral("photo %1.jpg").arg(i, 2, 10, QLatin1Char('0')));
            QImage image(240, 180, QImage::Format_RGB32);
            image.fill(tintOf(i));
            QVERIFY(image.save(path, "jpg", 90));
            m_files << path;
        }
    }

    void init()
    {
        m_list.clear();
        m_opened.clear();
        m_words.clear();
        // A fresh host drops the callbacks the previous test set, including any that captured its
        // locals.
        m_host = TestBrowsingHost();
        m_view = new frmThumbnail(m_services, nullptr);

        m_host.onImageRowCount = [this] { return int(m_list.size()); };
        // Rows are 1-based: row 1 is m_list[0], and a row outside the list gives an empty path.
        m_host.onImageFileForRow = [this](int row) {
            return row >= 1 && row <= m_list.size() ? m_list[row - 1] : QString();
        };
        m_host.onOpenImage = [this](const QString& path, bool newWindow, int position, int count) {
            m_opened << QStringLiteral("%1 %2 %3 %4")
                            .arg(QDir(m_folder.path()).relativeFilePath(path))
                            .arg(newWindow)
                            .arg(position)
                            .arg(count);
        };
        m_host.onRunWord = [this](const QString& word) { m_words << word; };
        m_view->setHost(m_host);
        m_view->resize(330, 300);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
        // A test starts only after start-up ends and the view has marked itself open in the shared
        // state.
        QTRY_VERIFY(!m_view->startingUp());
        QVERIFY(m_state.ThumbnailViewOpen);
    }

    void cleanup()
    {
        if (m_view)
            m_view->close();
        QTRY_VERIFY(!m_view);
        // Resetting the state keeps one test's open flag from reaching the next.
        m_state = StudioState();
    }

    void thePageIsPaintedWithItsFilesPictures()
    {
        viewportSize(300, 220); // 4500 x 3300 twips: 4 x 3 cells
        showList(20);
        QCOMPARE(m_view->grid().pageSize(), 12);
        QCOMPARE(shownCells(), 12);
        // Loads meanwhile (a menu opening, a relayout) keep the requests under way.
        m_view->LoadCells();
        m_view->LoadCells();
        QTRY_VERIFY_WITH_TIMEOUT(allPainted(), 30000);
        // Twelve decodes, not 36, shows that the two extra loads started nothing new.
        QCOMPARE(m_view->pool().started(), 12);
        for (int c = 0; c < 12; ++c) {
            ThumbnailCell* cell = m_view->cells()[size_t(c)];
            QCOMPARE(cell->path(), m_files[c]);
            const QImage picture = cell->picture();
            // The desktop's normal size, or its large one on a high-density screen.
            const int limit = m_view->devicePixelRatioF() > 1.0 ? 256 : 128;
            QVERIFY(picture.width() <= limit && picture.height() <= limit);
            const QColor seen = picture.pixelColor(picture.width() / 2, picture.height() / 2);
            // Hue distance wraps around the circle, so 358 and 2 are 4 apart, not 356. Six degrees
            // leaves room for JPEG and scaling.
            const int apart = std::abs(seen.hue() - tintOf(c).hue());
            QVERIFY2(std::min(apart, 360 - apart) <= 6,
                     qPrintable(QStringLiteral("cell %1 hue %2").arg(c).arg(seen.hue())));
        }
        // A wider window with the same page keeps the pictures: nothing is decoded again.
        const int started = m_view->pool().started();
        // Twelve more pixels give 312 × 15 = 4680 twips, still short of a fifth 1000-twip column,
        // so the page keeps its 4 × 3 cells.
        m_view->resize(m_view->width() + 12, m_view->height());
        QTRY_COMPARE(m_view->viewport()->width(), 312);
        QCOMPARE(m_view->pendingPictures(), 0);
        QVERIFY(allPainted());
        QCOMPARE(m_view->pool().started(), started);
        // Clicking a picture opens its file, with the cell's place and the cell count.
        QWidget* picture = m_view->cells()[2]->findChild<QWidget*>(QStringLiteral("ImagX"));
        QTest::mouseClick(picture, Qt::LeftButton);
        // Cell index 2 is reported as place 3 because places count from 1, and the 0 before it is
        // the new-window flag.
        QCOMPARE(m_opened, QStringList{QStringLiteral("photo 02.jpg 0 3 12")});
    }

    void scrollBarFollowsThePageRules_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("max");
        QTest::newRow("fewer than a page") << 11 << false << 0;
        // A page that is exactly filled already shows the bar, with room for one more row.
        QTest::newRow("exactly a page") << 12 << true << 1;
        // Thirty files make 8 rows, less the 3 of a page.
        QTest::newRow("more than a page") << 30 << true << 8 - 3;
    }

    void scrollBarFollowsThePageRules()
    {
        QFETCH(int, files);
        viewportSize(300, 220);
        showList(files);
        ks::FlatScrollBars* bars = m_view->scrollBars();
        QTEST(bars->Visible(ks::VerticalBar), "shown");
        QVERIFY(!bars->Visible(ks::HorizontalBar));
        // The view's own vertical policy must agree with the flat bar's visibility.
        QTEST(m_view->viewport()->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, "shown");
        if (bars->Visible(ks::VerticalBar)) {
            QTEST(bars->Max(ks::VerticalBar), "max");
            QCOMPARE(bars->LargeChange(ks::VerticalBar), 2);
            QCOMPARE(bars->SmallChange(ks::VerticalBar), 1);
        }
        QCOMPARE(shownCells(), std::min(files, 12));
    }

    void scrollingToTheLastRowReloadsTheSameCells()
    {
        viewportSize(300, 220);
        showList(30);
        QTRY_VERIFY_WITH_TIMEOUT(allPainted(), 30000);
        const std::vector<ThumbnailCell*> before = m_view->cells();
        const quint64 page = m_view->pool().page();
        ks::FlatScrollBars* bars = m_view->scrollBars();
        // Line down three times quickly, then to the bottom: one load after the pause.
        for (int i = 0; i < 3; ++i)
            bars->scrollMessage(ks::VerticalBar, ks::ScrollCode::LineDown);
        bars->scrollMessage(ks::VerticalBar, ks::ScrollCode::Bottom);
        // tStart jumps straight to the bottom position, 5 rows of 4, before any load runs.
        QCOMPARE(m_view->tStart(), 5 * 4);
        QVERIFY(m_view->pool().page() > page); // the page being decoded is dropped at once
        QTRY_COMPARE_WITH_TIMEOUT(m_view->cells()[0]->path(), m_files[20], 10000);
        QCOMPARE(m_view->cells(), before); // no new cells
        // Files 20 to 29 fill ten cells, and the last two of the twelve are hidden rather than
        // removed.
        QCOMPARE(shownCells(), 10);
        QVERIFY(m_view->cells()[10]->isHidden() && m_view->cells()[11]->isHidden());
        QCOMPARE(m_view->cells()[9]->path(), m_files[29]);
        QTRY_VERIFY_WITH_TIMEOUT(allPainted(), 30000);
    }

    void theRestOfTheFolderGoesIntoTheCacheBehindThePage()
    {
        // Emptying the cache first makes the fill count start from nothing rather than from an
        // earlier run.
        QDir(ks::platform::ThumbnailCacheRoot()).removeRecursively();
        viewportSize(300, 220); // a page of 12
        showList(40);
        QTRY_VERIFY_WITH_TIMEOUT(allPainted(), 30000);
        // All 40 files are cached, not only the 12 on the page.
        QTRY_COMPARE_WITH_TIMEOUT(m_view->pool().cacheFilled(), 40, 60000);
        // The cache file's name depends on the flavour picked from the cell's width.
        const auto flavour = ks::platform::ThumbnailFlavourFor(m_view->cells()[0]->width());
        for (const QString& file : std::as_const(m_files))
            QVERIFY2(QFile::exists(ks::platform::ThumbnailCacheFile(file, flavour)),
                     qPrintable(file));
        // A new list starts its own fill.
        showList(20);
        QTRY_VERIFY_WITH_TIMEOUT(allPainted(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(m_view->pool().cacheFilled(), 20, 60000);
    }

    void anEmptyListHidesEveryCellAndTheCloneAndCaptureItems()
    {
        viewportSize(300, 220);
        showList(5);
        // Emitting aboutToShow runs the menu's update without opening it, and the enabled states
        // below depend on that update.
        Q_EMIT m_view->fileMenu()->aboutToShow();
        // The action pointers are kept, so the later check sees the same item re-evaluated for the
        // empty list.
        const QList<QAction*> items = m_view->fileMenu()->actions();
        QVERIFY(items.first()->isEnabled()); // "&Clone Window"
        showList(0);
        QCOMPARE(shownCells(), 0);
        for (ThumbnailCell* cell : m_view->cells())
            QVERIFY(cell->path().isEmpty());
        Q_EMIT m_view->fileMenu()->aboutToShow();
        QVERIFY(!items.first()->isEnabled());
        Q_EMIT m_view->commandsMenu()->aboutToShow();
        QCOMPARE(m_view->commandsMenu()->actions().size(), 3);          // and "&Batch..." last
        QVERIFY(!m_view->commandsMenu()->actions().at(1)->isEnabled()); // "&Capture Window"
        // Refresh (Ctrl+R) runs "rthumb".
        m_view->commandsMenu()->actions().first()->trigger();
        QCOMPARE(m_words, QStringList{QStringLiteral("rthumb")});
        QCOMPARE(m_view->commandsMenu()->actions().first()->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+R")));
    }

    void growingTheWindowMakesTheMissingCells()
    {
        // 150 pixels are 2250 twips, room for two rows; 290 pixels are 4350 twips, room for four.
        viewportSize(300, 150); // 4 x 2
        showList(40);
        QCOMPARE(m_view->cells().size(), size_t(8));
        viewportSize(300, 290); // 4 x 4
        // The new cells appear only once the resize is handled, so the count is waited for.
        QTRY_COMPARE(m_view->cells().size(), size_t(16));
        QCOMPARE(shownCells(), 16);
        QCOMPARE(m_view->cells()[15]->path(), m_files[15]);
        // The cells stand in rows with equal gaps: one cell and a gap apart.
        const QPoint a = m_view->cells()[0]->pos(), b = m_view->cells()[1]->pos(),
                     e = m_view->cells()[4]->pos();
        QCOMPARE(a.y(), b.y());
        QCOMPARE(a.x(), e.x());
        // A step wider than the cell itself shows that a gap separates neighbours.
        QVERIFY(b.x() - a.x() > m_view->cells()[0]->width());
    }

    void lockedUnreadableAndMissingFiles()
    {
        QTemporaryDir odd;
        const QString broken = odd.filePath(QStringLiteral("broken.jpg"));
        QFile garbage(broken);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // Plain text under a .jpg name gives a file that no decoder can read.
        garbage.write("not a picture at all");
        garbage.close();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(30, 30, QImage::Format_RGB32).save(&buffer, "png");
        QString error;
        const QString locked = odd.filePath(QStringLiteral("secret.ief"));
        QFile sealed(locked);
        QVERIFY(sealed.open(QIODevice::WriteOnly));
        // A PNG sealed with a password gives a file the cell can only show as locked.
        sealed.write(ks::platform::SealPic(png, QStringLiteral("pw"), &error));
        sealed.close();
        viewportSize(300, 220);
        m_list = {broken, locked, m_files[0]};
        m_view->RefreshTabs();
        QTRY_VERIFY_WITH_TIMEOUT(allPainted(), 30000);
        ThumbnailCell* first = m_view->cells()[0];
        QVERIFY(first->showsUnreadable());
        // An unreadable file still gets its name as the caption.
        QCOMPARE(first->caption(), QStringLiteral("broken.jpg"));
        QVERIFY(m_view->cells()[1]->showsLock());
        QVERIFY(m_view->cells()[2]->hasPicture());
        // A missing file keeps what the cell showed.
        m_view->cells()[2]->LoadThumb(odd.filePath(QStringLiteral("gone.jpg")));
        QCOMPARE(m_view->cells()[2]->path(), m_files[0]);
        QVERIFY(m_view->cells()[2]->hasPicture());
    }

    void theMenuOffersFoldersOnceHoweverOftenItOpens()
    {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("pictures/holiday"));
        QVERIFY(QDir().mkpath(folder));
        // Twenty-seven subfolders, two more than the submenu holds.
        for (int i = 0; i < 27; ++i)
            QVERIFY(QDir(folder).mkdir(QStringLiteral("day%1").arg(i, 2, 10, QLatin1Char('0'))));
        // The long name forces the caption to be cut with dots, and the menu items repeat that cut
        // caption.
        const QString file = folder + QStringLiteral("/a rather long file name.jpg");
        QVERIFY(QFile::copy(m_files[0], file));
        viewportSize(300, 220);
        m_list = {file};
        m_view->RefreshTabs();
        ThumbnailCell* cell = m_view->cells()[0];
        QVERIFY(cell->caption().endsWith(QStringLiteral("...")));
        QStringList first;
        // Building the menu twice must give the same items, not a second set added to the first.
        for (int pass = 0; pass < 2; ++pass) {
            QMenu* menu = cell->SetupMenu();
            QStringList seen;
            for (QAction* item : menu->actions())
                seen << item->text();
            QMenu* copy = menu->findChild<QMenu*>(QStringLiteral("mnuCopyTo"));
            QVERIFY(copy);
            QMenu* current = copy->findChild<QMenu*>(QStringLiteral("mnuCurrent"));
            QVERIFY(current);
            QCOMPARE(current->title(), folder + QStringLiteral("/"));
            QCOMPARE(current->actions().size(), 25);
            QCOMPARE(current->actions().first()->text(), QStringLiteral("/day00"));
            for (QAction* item : copy->actions())
                seen << item->text();
            if (pass == 0)
                first = seen;
            else
                QCOMPARE(seen, first);
        }
        // Flushing deferred deletions before counting shows that the first pass's submenu is gone
        // rather than kept as a second child.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(cell->findChildren<QMenu*>(QStringLiteral("mnuCopyTo")).size(), 1);
        QVERIFY(first.contains(QStringLiteral("Open \"") + cell->caption() + QStringLiteral("\"")));
        QVERIFY(
            first.contains(QStringLiteral("Delete \"") + cell->caption() + QStringLiteral("\"")));
        // The folder's ancestors sit among the top items, down to the root.
        QVERIFY(first.contains(root.filePath(QStringLiteral("pictures/"))));
        QVERIFY(first.contains(QStringLiteral("/")));
        // A copy into a subfolder through the menu, then the lists are told.
        QMenu* copy = cell->menu()->findChild<QMenu*>(QStringLiteral("mnuCopyTo"));
        // Item 3 is day03, since the 25 items run in name order from day00.
        copy->findChild<QMenu*>(QStringLiteral("mnuCurrent"))->actions().at(3)->trigger();
        QVERIFY(QFile::exists(folder + QStringLiteral("/day03/a rather long file name.jpg")));
        QCOMPARE(m_words, QStringList{QStringLiteral("rfile")});
        // The next menu offers that folder as the last copy folder.
        cell->SetupMenu();
        copy = cell->menu()->findChild<QMenu*>(QStringLiteral("mnuCopyTo"));
        // Item 1 of the copy menu now holds the folder of the last copy.
        QCOMPARE(copy->actions().at(1)->text(), folder + QStringLiteral("/day03/"));
    }

    void picturesChosenWithCtrlGoToTheBatchWindow()
    {
        viewportSize(300, 220); // 4 x 3 cells
        showList(20);
        QTRY_VERIFY(allPainted());
        const auto picture = [this](int c) {
            return m_view->cells()[size_t(c)]->findChild<QWidget*>(QStringLiteral("ImagX"));
        };
        // Cells are Ctrl-clicked in the order 3, then 1.
        QTest::mouseClick(picture(3), Qt::LeftButton, Qt::ControlModifier);
        QTest::mouseClick(picture(1), Qt::LeftButton, Qt::ControlModifier);
        QVERIFY(m_opened.isEmpty()); // choosing opens nothing
        QVERIFY(m_view->cells()[1]->chosen() && m_view->cells()[3]->chosen());
        QVERIFY(!m_view->cells()[2]->chosen());
        // The chosen files come back in list order, 1 before 3, not in click order.
        QCOMPARE(m_view->chosenFiles(), (QStringList{m_files[1], m_files[3]}));

        // "&Commands", "&Batch...": the chosen files in the list's order.
        auto* bar = m_view->findChild<QMenuBar*>();
        QMenu* commands = m_view->commandsMenu();
        // The menu bar is clicked and B pressed, so the item is reached through its accelerator as
        // a user would reach it.
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(commands->menuAction()).center());
        QTRY_VERIFY(commands->isVisible());
        QTest::keyClick(commands, Qt::Key_B);
        QTRY_VERIFY(m_view->batchWindow());
        QCOMPARE(m_view->batchWindow()->files(), (QStringList{m_files[1], m_files[3]}));

        // A cell's own menu: a chosen cell brings every chosen file, another only its own.
        QPointer<frmBatch> first = m_view->batchWindow();
        ThumbnailCell* plain = m_view->cells()[0];
        QTest::mouseClick(plain->findChild<QWidget*>(QStringLiteral("ImagX")), Qt::RightButton);
        QTRY_VERIFY(plain->menu()->isVisible());
        QTest::keyClick(plain->menu(), Qt::Key_B);
        QTRY_VERIFY(!first); // an idle batch window gives way to the new choice
        QTRY_VERIFY(m_view->batchWindow());
        QCOMPARE(m_view->batchWindow()->files(), QStringList{m_files[0]});
        ThumbnailCell* chosen = m_view->cells()[3];
        QTest::mouseClick(chosen->findChild<QWidget*>(QStringLiteral("ImagX")), Qt::RightButton);
        QTRY_VERIFY(chosen->menu()->isVisible());
        QTest::keyClick(chosen->menu(), Qt::Key_B);
        // The ternary gives an empty list while no batch window exists, so the wait never
        // dereferences null.
        QTRY_COMPARE(m_view->batchWindow() ? m_view->batchWindow()->files() : QStringList(),
                     (QStringList{m_files[1], m_files[3]}));

        // Ctrl and a click again drops a file; a list without it drops it too.
        QTest::mouseClick(picture(1), Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(m_view->chosenFiles(), QStringList{m_files[3]});
        // The shorter list holds only files 0 to 2, so file 3 loses its chosen state.
        showList(3);
        QVERIFY(m_view->chosenFiles().isEmpty());
        QVERIFY(!m_view->cells()[3]->chosen());
    }

    void aCellRenamesInPlaceAndDeletesToTheTrash()
    {
        QTemporaryDir odd;
        const QString file = odd.filePath(QStringLiteral("harbour.jpg"));
        QVERIFY(QFile::copy(m_files[1], file));
        viewportSize(300, 220);
        m_list = {file};
        m_view->RefreshTabs();
        ThumbnailCell* cell = m_view->cells()[0];
        cell->startRename();
        QVERIFY(cell->nameEditBox()->isVisible());
        // Only the base name is selected, so typing replaces it and keeps .jpg.
        QCOMPARE(cell->nameEditBox()->selectedText(), QStringLiteral("harbour"));
        QTest::keyClicks(cell->nameEditBox(), QStringLiteral("quay"));
        QTest::keyClick(cell->nameEditBox(), Qt::Key_Return);
        const QString renamed = odd.filePath(QStringLiteral("quay.jpg"));
        QVERIFY(QFile::exists(renamed) && !QFile::exists(file));
        QCOMPARE(cell->path(), renamed);
        QCOMPARE(cell->caption(), QStringLiteral("quay.jpg"));
        QVERIFY(!cell->nameEditBox()->isVisible());
        // The rename makes the host run rfile exactly once.
        QCOMPARE(m_words, QStringList{QStringLiteral("rfile")});

        cell->deleteFile();
        QVERIFY(!QFile::exists(renamed));
        // The trash folder is read under XDG_DATA_HOME, so this check needs that variable to point
        // at the data folder in use.
        const QDir trash(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files"));
        QVERIFY(trash.exists(QStringLiteral("quay.jpg")));
        // Deleting adds one more word to the two-item count.
        QCOMPARE(m_words.size(), 2);
    }

    void aPictureDraggedPastTheDragDistanceGivesItsFile()
    {
        viewportSize(300, 220);
        showList(3);
        ThumbnailCell* cell = m_view->cells()[1];
        QTRY_VERIFY(cell->hasPicture());
        QWidget* picture = cell->findChild<QWidget*>(QStringLiteral("ImagX"));
        QSignalSpy drags(cell, &ThumbnailCell::fileDragStarted);
        const QPoint at = picture->rect().center();
        const int distance = QApplication::startDragDistance();
        // The press opens the file, as a click does; the drag comes only past the distance.
        QTest::mousePress(picture, Qt::LeftButton, {}, at);
        QCOMPARE(m_opened.size(), 1);
        // One pixel short of the drag distance starts nothing.
        moveWithLeftButton(picture, at + QPoint(distance - 1, 0));
        QCOMPARE(drags.count(), 0);
        // Reaching exactly the distance starts the drag, which carries the cell's file.
        moveWithLeftButton(picture, at + QPoint(distance, 0));
        QCOMPARE(drags.count(), 1);
        QCOMPARE(drags.at(0).at(0).toString(), m_list[1]);
        moveWithLeftButton(picture, at + QPoint(3 * distance, 0));
        // Moving further during the same press does not start a second drag.
        QCOMPARE(drags.count(), 1);
        QTest::mouseRelease(picture, Qt::LeftButton, {}, at);

        // Without a press first, or from the name below, nothing is dragged; the name still
        // renames on a double click.
        moveWithLeftButton(picture, at + QPoint(3 * distance, 0));
        QWidget* caption = cell->findChild<QWidget*>(QStringLiteral("Label1"));
        QTest::mousePress(caption, Qt::LeftButton, {}, caption->rect().center());
        moveWithLeftButton(caption, caption->rect().center() + QPoint(3 * distance, 0));
        QTest::mouseRelease(caption, Qt::LeftButton, {}, caption->rect().center());
        QCOMPARE(drags.count(), 1);
        QTest::mouseDClick(caption, Qt::LeftButton, {}, caption->rect().center());
        QVERIFY(cell->nameEditBox()->isVisible());
        QTest::keyClick(cell->nameEditBox(), Qt::Key_Escape);
        QVERIFY(!cell->nameEditBox()->isVisible());
    }

    void wallpaperTakesTheWholeImage()
    {
        QProcess list;
        list.start(QStringLiteral("gsettings"), {QStringLiteral("list-schemas")});
        if (!list.waitForFinished() ||
            !list.readAllStandardOutput().contains("org.gnome.desktop.background"))
            QSKIP("the GNOME background schema is not installed");
        // The keyfile backend keeps the settings written here out of the desktop's live dconf
        // store.
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        QTemporaryDir odd;
        const QString file = odd.filePath(QStringLiteral("wide.png"));
        QImage image(900, 300, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(file));
        viewportSize(300, 220);
        m_list = {file};
        m_view->RefreshTabs();
        QStringList told;
        // Any message shown is recorded and answered with 0, and none is expected.
        m_host.onShowMessage = [&told](const QString& text, const QString&) {
            told << text;
            return 0;
        };
        ThumbnailCell* cell = m_view->cells()[0];
        cell->setHost(m_host);
        cell->setAsWallpaper(2);
        QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('\n'))));
        const QString bitmap = ks::WindowsFolder(true) + QStringLiteral("Pixmoor.bmp");
        // The saved bitmap keeps the full 900 × 300, neither cut nor scaled.
        QCOMPARE(ks::platform::DecodeImageFile(bitmap).image.size(), QSize(900, 300));
        qunsetenv("XDG_CURRENT_DESKTOP");
    }

    void aCloneHasItsOwnPageAndLeavesTheFlagAlone()
    {
        viewportSize(300, 220);
        showList(6);
        QPointer<frmThumbnail> clone = m_view->CloneWindow();
        QCOMPARE(clone->windowTitle(), QStringLiteral("Extra Thumbnail Window"));
        QCOMPARE(clone->property("tag").toString(), QStringLiteral("n"));
        QTRY_VERIFY(!clone->startingUp());
        QTRY_COMPARE(clone->list().size(), 6);
        clone->close();
        QTRY_VERIFY(!clone);
        // Closing the clone leaves the shared open flag set; only closing the main view clears it.
        QVERIFY(m_state.ThumbnailViewOpen);
        // m_view is closed here, so cleanup finds it null and skips its own close.
        m_view->close();
        QTRY_VERIFY(!m_view);
        QVERIFY(!m_state.ThumbnailViewOpen);
    }
};

// QTEST_MAIN builds a full application, which these windows need.
QTEST_MAIN(ThumbnailViewTest)
#include "thumbnail_view_test.moc"
