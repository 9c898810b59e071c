// The file viewer as a window: a folder's images with their counts, the type filter and its
// settings, sorting, other programs' changes showing up, Delete to the Trash, renaming in
// place and opening the chosen row.
#include "drag_mouse.h"
#include "platform/files/folder_stat.h"
#include "platform/image/readable_formats.h"
#include "platform/ui/file_drag.h"
#include "platform/ui/grid.h"
#include "studio/browsing/frm_file_view.h"
#include "studio/browsing/name_edit_box.h"
#include "studio/common/open_windows.h"
#include "suite/app_identity.h"
#include "suite/settings_store.h"
#include "test_browsing_host.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <exiv2/exiv2.hpp>
#include <fstream>
#include <memory>
#include <sys/stat.h>

using namespace pixmoor;

namespace {

void makeFile(const QString& path, int bytes = 16)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
}

// A small JPEG whose EXIF says when it was taken (nothing for an empty date).
void makePhoto(const QString& path, const char* taken)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(path, "JPEG"));
    if (!*taken)
        return;
    Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(path.toStdString());
    file->readMetadata();
    file->exifData()["Exif.Photo.DateTimeOriginal"] = taken;
    file->writeMetadata();
}

struct Opened {
    QString path;
    bool newWindow = false;
    int row = 0;
    int count = 0;
};

} // namespace

class FileViewTest : public QObject {
    Q_OBJECT
    StudioState m_state;
    OpenWindows m_windows;
    ToolWindowServices m_services{m_state, m_windows, {}};
    std::unique_ptr<QTemporaryDir> m_folder;
    QPointer<frmFileView> m_viewer;
    QList<Opened> m_opened;
    QList<QStringList> m_ahead; // each ask: the folder, then the paths
    QStringList m_decodedAhead;
    QStringList m_messages;
    QList<int> m_answers; // what the message box answers, in turn
    QStringList m_words;
    TestBrowsingHost m_host;

    QStringList names() const
    {
        QStringList list;
        for (int row = 1; row <= grid()->rowCount(); ++row)
            list << grid()->cellText(row, 1);
        return list;
    }
    ks::platform::Grid* grid() const { return m_viewer->imageList(); }
    QString path(const QString& name) const { return m_folder->filePath(name); }

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        makeFile(path(QStringLiteral("beach.jpg")), 9 * 1024);
        makeFile(path(QStringLiteral("alpine.png")), 10 * 1024);
        makeFile(path(QStringLiteral("city.gif")), 100);
        makeFile(path(QStringLiteral("notes.txt")));
        m_opened.clear();
        m_ahead.clear();
        m_decodedAhead.clear();
        m_messages.clear();
        m_answers.clear();
        m_words.clear();
        m_viewer = new frmFileView(m_services, nullptr);

        m_host.onOpenImage = [this](const QString& file, bool newWindow, int row, int count) {
            m_opened.append({file, newWindow, row, count});
        };
        m_host.onPrefetchImages = [this](const QString& folder, const QStringList& paths) {
            m_ahead.append(QStringList{folder} + paths);
        };
        m_host.onDecodedAhead = [this](const QString& file) {
            return m_decodedAhead.contains(file);
        };
        m_host.onShowMessage = [this](const QString& text, const QString&) {
            m_messages << text;
            return m_answers.isEmpty() ? -1 : m_answers.takeFirst();
        };
        m_host.onRunWord = [this](const QString& word) {
            m_words << word;
            m_viewer->RefreshList();
        };
        m_viewer->setHost(m_host);
        m_viewer->resize(900, 300);
        m_viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_viewer));
        m_viewer->OpenDirPath(m_folder->path());
    }
    void cleanup()
    {
        delete m_viewer;
        ks::SettingsDeleteApplication(ks::app::kPixmoor);
    }

    void aFolderShowsItsImagesWithTheirCount()
    {
        QCOMPARE(names(), (QStringList{"alpine.png", "beach.jpg", "city.gif"}));
        QCOMPARE(m_viewer->windowTitle(), QStringLiteral("File View (3 Images)"));
        QCOMPARE(m_viewer->FileNameForRow(2), path(QStringLiteral("beach.jpg")));
        QCOMPARE(m_viewer->FileNameForRow(9), QString());
        QCOMPARE(grid()->cellText(2, 2), QStringLiteral("9 KB"));
        QCOMPARE(grid()->cellText(2, 9), QStringLiteral("JPG"));
        QCOMPARE(grid()->cellText(2, 7), m_folder->path() + QStringLiteral("/"));
        QVERIFY(!grid()->columnVisible(6)); // attributes are never shown
        // A missing folder changes nothing.
        m_viewer->OpenDirPath(path(QStringLiteral("missing")));
        QCOMPARE(m_viewer->imageFolder(), m_folder->path());
        QCOMPARE(grid()->rowCount(), 3);
    }

    void withoutFileInformationOnlyNameAndPathShow()
    {
        m_viewer->setFileInfo(false);
        QCOMPARE(ks::SettingsGet(ks::app::kPixmoor, QStringLiteral("Settings"),
                                 QStringLiteral("pBrowserchkFileInfo")),
                 QStringLiteral("0"));
        QCOMPARE(grid()->rowCount(), 3);
        QCOMPARE(grid()->cellText(1, 2), QString());
        QCOMPARE(grid()->cellText(1, 8), path(QStringLiteral("alpine.png")));
        QVERIFY(!grid()->columnVisible(2));
        QVERIFY(grid()->columnVisible(1) && grid()->columnVisible(8));
        m_viewer->setFileInfo(true);
        QVERIFY(grid()->columnVisible(2));
        QCOMPARE(grid()->cellText(1, 2), QStringLiteral("10 KB"));
    }

    void theTypeFilterCountsWhatItHidesAndIsKept()
    {
        m_viewer->selectAllTypes(false);
        QCOMPARE(grid()->rowCount(), 0);
        QCOMPARE(m_viewer->windowTitle(), QStringLiteral("File View (0 Images, 3 Filtered Out)"));
        QCOMPARE(ks::SettingsGet(ks::app::kPixmoor, QStringLiteral("SettingsFilter"),
                                 QStringLiteral("*.png")),
                 QStringLiteral("False"));
        m_viewer->setTypeChecked(0, true); // *.jpg
        QCOMPARE(names(), QStringList{"beach.jpg"});
        QCOMPARE(m_viewer->windowTitle(), QStringLiteral("File View (1 Images, 2 Filtered Out)"));
        QVERIFY(m_viewer->TypeIsChecked(QStringLiteral("JPG")));
        QVERIFY(!m_viewer->TypeIsChecked(QStringLiteral("gif")));

        // A new window reads the filter back.
        frmFileView again(m_services, nullptr);
        again.OpenDirPath(m_folder->path());
        QCOMPARE(again.imageList()->rowCount(), 1);
        // The studio's 23 types, the newer ones the decoders read, a separator and two items.
        QCOMPARE(again.filterMenu()->actions().size(),
                 23 + int(ks::platform::ModernImagePatterns().size()) + 3);
        QCOMPARE(again.filterMenu()->actions().at(22)->text(), QStringLiteral("*.ico"));
    }

    void headersSortAndSizesSortByTheirNumber()
    {
        const int size = grid()->columnOfKey(QStringLiteral("Size"));
        m_viewer->sortByColumn(size);
        QCOMPARE(names(), (QStringList{"city.gif", "beach.jpg", "alpine.png"}));
        m_viewer->sortByColumn(size);
        QCOMPARE(names(), (QStringList{"alpine.png", "beach.jpg", "city.gif"}));
        // Each column keeps its own direction.
        m_viewer->sortByColumn(1);
        QCOMPARE(names(), (QStringList{"alpine.png", "beach.jpg", "city.gif"}));
        m_viewer->sortByColumn(1);
        QCOMPARE(names(), (QStringList{"city.gif", "beach.jpg", "alpine.png"}));
    }

    void datesTakenFillInAndTheChosenSortIsKept()
    {
        QTemporaryDir photos;
        // Names, file times and dates taken in three different orders.
        makePhoto(photos.filePath(QStringLiteral("a-harbour.jpg")), "2023:08:01 09:00:00");
        makePhoto(photos.filePath(QStringLiteral("b-scan.jpg")), "");
        makePhoto(photos.filePath(QStringLiteral("c-summit.jpg")), "2021:02:03 04:05:06");
        makePhoto(photos.filePath(QStringLiteral("d-bridge.jpg")), "2022:12:24 18:30:00");
        m_viewer->OpenDirPath(photos.path());
        const int taken = grid()->columnOfKey(QStringLiteral("Taken"));
        QVERIFY(taken > 0);
        QVERIFY(grid()->columnVisible(taken));
        QTRY_COMPARE(grid()->cellText(3, taken),
                     QStringLiteral("Wednesday, Feb 03 2021 4:05:06 AM"));
        QCOMPARE(grid()->cellText(2, taken), QString());

        // A thumbnail view shown beside the list is told to follow its new order.
        m_state.ThumbnailViewOpen = true;
        int followed = 0;
        m_host.onImageListFilled = [&followed](int) { ++followed; };
        m_viewer->sortByColumn(taken);
        const QStringList byDate{"b-scan.jpg", "c-summit.jpg", "d-bridge.jpg", "a-harbour.jpg"};
        QCOMPARE(names(), byDate);
        QCOMPARE(followed, 1);
        m_state.ThumbnailViewOpen = false;
        m_host.onImageListFilled = nullptr;
        // A refill and a new window come up in the order chosen, once the dates are read.
        m_viewer->RefreshList();
        QTRY_COMPARE(names(), byDate);
        {
            frmFileView fresh(m_services, nullptr);
            fresh.show();
            fresh.OpenDirPath(photos.path());
            QTRY_COMPARE(fresh.imageList()->cellText(4, 1), QStringLiteral("a-harbour.jpg"));
            QCOMPARE(fresh.imageList()->cellText(1, 1), QStringLiteral("b-scan.jpg"));
            // Its next click turns the direction, as it would have in the first window.
            fresh.sortByColumn(taken);
            QCOMPARE(fresh.imageList()->cellText(1, 1), QStringLiteral("a-harbour.jpg"));
        }
        m_viewer->RefreshList();
        QTRY_COMPARE(grid()->cellText(1, 1), QStringLiteral("a-harbour.jpg"));

        // Without file information the column hides and nothing is read.
        m_viewer->setFileInfo(false);
        QVERIFY(!grid()->columnVisible(taken));
    }

    void aNewWindowShowsTheStoredFolderOnceUp()
    {
        ks::SettingsSave(ks::app::kPixmoor, QStringLiteral("SettingsPath"),
                         QStringLiteral("pExplorer"), m_folder->path());
        frmFileView fresh(m_services, nullptr);
        QCOMPARE(fresh.imageList()->rowCount(), 0);
        fresh.show();
        QTRY_COMPARE(fresh.windowTitle(), QStringLiteral("File View (3 Images)"));
    }

    void movedColumnsKeepTheirPlaces()
    {
        // As a user's drag of the "Filename" header to the fourth place.
        grid()->horizontalHeader()->moveSection(0, 3);
        QCOMPARE(ks::SettingsGetInt(ks::app::kPixmoor, QStringLiteral("SettingsSize"),
                                    QStringLiteral("cFilesAlign"), 0),
                 4);
        frmFileView again(m_services, nullptr);
        QCOMPARE(again.imageList()->columnPosition(1), 4);
    }

    void aBigFolderFillsBehindTheWindowAndALaterFolderWins()
    {
        QTemporaryDir big;
        for (int i = 0; i < 2500; ++i)
            makeFile(big.filePath(QStringLiteral("shot%1.jpg").arg(i, 4, 10, QLatin1Char('0'))),
                     2048);
        m_viewer->OpenDirPath(big.path());
        QTRY_COMPARE_WITH_TIMEOUT(m_viewer->windowTitle(),
                                  QStringLiteral("File View (2500 Images)"), 30000);
        QCOMPARE(grid()->cellText(2500, 1), QStringLiteral("shot2499.jpg"));
        QCOMPARE(grid()->cellText(2500, 2), QStringLiteral("2 KB"));

        // A smaller folder chosen while the big one still fills is the one that stays.
        m_viewer->RefreshList();
        m_viewer->OpenDirPath(m_folder->path());
        QCOMPARE(grid()->rowCount(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount(), 0, 30000);
        QCoreApplication::processEvents();
        QCOMPARE(grid()->rowCount(), 3);
        QCOMPARE(m_viewer->windowTitle(), QStringLiteral("File View (3 Images)"));
    }

    void changesByOtherProgramsShowWithoutAsking()
    {
        makeFile(path(QStringLiteral("dawn.bmp")));
        // The same folder asked for again is not read again...
        m_viewer->OpenDirPath(m_folder->path());
        QCOMPARE(grid()->rowCount(), 3);
        // ...the watcher sees the new file.
        QTRY_COMPARE_WITH_TIMEOUT(grid()->rowCount(), 4, 10000);
        QVERIFY(QFile::remove(path(QStringLiteral("city.gif"))));
        QTRY_VERIFY_WITH_TIMEOUT(!names().contains(QStringLiteral("city.gif")), 10000);
        QVERIFY(QFile::rename(path(QStringLiteral("beach.jpg")), path(QStringLiteral("bay.jpg"))));
        QTRY_COMPARE_WITH_TIMEOUT(names(), (QStringList{"alpine.png", "bay.jpg", "dawn.bmp"}),
                                  10000);
        QCOMPARE(m_viewer->windowTitle(), QStringLiteral("File View (3 Images)"));
    }

    void choosingARowOpensItsImageOnce()
    {
        grid()->setSelectedRow(1);
        grid()->setSelectedRow(2);
        QTRY_COMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened[0].path, path(QStringLiteral("beach.jpg")));
        QCOMPARE(m_opened[0].row, 2);
        QCOMPARE(m_opened[0].count, 3);
        QVERIFY(!m_opened[0].newWindow);

        // Shift held: a new window.
        grid()->setFocus();
        QTest::keyPress(grid(), Qt::Key_Shift);
        grid()->setSelectedRow(3);
        QTRY_COMPARE(m_opened.size(), 2);
        QVERIFY(m_opened[1].newWindow);
        QTest::keyRelease(grid(), Qt::Key_Shift);
        QVERIFY(!m_state.OpenInNewWindow);
    }

    void theOpenedRowsNeighboursAreDecodedAhead()
    {
        // The folder shown first drops what was decoded for another.
        QCOMPARE(m_ahead, (QList<QStringList>{{m_folder->path()}}));
        const QString alpine = path(QStringLiteral("alpine.png"));
        const QString beach = path(QStringLiteral("beach.jpg"));
        const QString city = path(QStringLiteral("city.gif"));
        // Next, previous, the one after the next; rows past either end are left out.
        const QList<QPair<int, QStringList>> cases{
            {1, {beach, city}}, {2, {city, alpine}}, {3, {beach}}};
        for (const auto& [row, around] : cases) {
            const qsizetype asked = m_opened.size();
            grid()->setSelectedRow(row);
            QTRY_COMPARE(m_opened.size(), asked + 1);
            QCOMPARE(m_ahead.last(), QStringList{m_folder->path()} + around);
        }
        // A row decoded ahead opens without the settling wait: on the next turn of events.
        m_decodedAhead << alpine;
        grid()->setSelectedRow(1);
        QCoreApplication::processEvents();
        QCOMPARE(m_opened.size(), 4);
        QCOMPARE(m_opened.last().path, alpine);
    }

    void aRowDraggedPastTheDragDistanceGivesItsFile()
    {
        QSignalSpy drags(grid(), &ks::platform::Grid::rowDragStarted);
        QWidget* area = grid()->viewport();
        // Pressed near the row's lower edge, so that a short move reaches the next row.
        const QRect second = grid()->visualRect(grid()->model()->index(1, 0));
        const QPoint at(second.center().x(), second.bottom() - 1);
        const int distance = QApplication::startDragDistance();
        QVERIFY(distance > 2);
        QTest::mousePress(area, Qt::LeftButton, {}, at);
        QCOMPARE(grid()->selectedRow(), 2);
        // Short of the distance the row stays chosen and nothing is dragged, even over the
        // next row.
        moveWithLeftButton(area, at + QPoint(0, distance - 1));
        QCOMPARE(drags.count(), 0);
        QCOMPARE(grid()->selectedRow(), 2);
        moveWithLeftButton(area, at + QPoint(0, distance));
        QCOMPARE(drags.count(), 1);
        QCOMPARE(drags.at(0).at(0).toInt(), 2);
        moveWithLeftButton(area, at + QPoint(0, 3 * distance));
        QCOMPARE(drags.count(), 1); // one drag a press
        QCOMPARE(grid()->selectedRow(), 2);
        QTest::mouseRelease(area, Qt::LeftButton, {}, at + QPoint(0, 3 * distance));
        QTRY_COMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first().path, path(QStringLiteral("beach.jpg")));

        // The list goes on as before: a click chooses, the right button drags nothing.
        const QPoint third = grid()->visualRect(grid()->model()->index(2, 0)).center();
        QTest::mouseClick(area, Qt::LeftButton, {}, third);
        QCOMPARE(grid()->selectedRow(), 3);
        QTRY_COMPARE(m_opened.size(), 2);
        QTest::mousePress(area, Qt::RightButton, {}, third);
        moveWithLeftButton(area, third + QPoint(0, 3 * distance));
        QTest::mouseRelease(area, Qt::RightButton, {}, third);
        QCOMPARE(drags.count(), 1);

        // What other programs receive: the file's URL as text/uri-list.
        const std::unique_ptr<QMimeData> data(
            ks::platform::FileDragData({m_viewer->FileNameForRow(2)}));
        QVERIFY(data->hasFormat(QStringLiteral("text/uri-list")));
        QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(path(QStringLiteral("beach.jpg")))});
        QCOMPARE(data->data(QStringLiteral("text/uri-list")).trimmed(),
                 QUrl::fromLocalFile(path(QStringLiteral("beach.jpg"))).toEncoded());
    }

    void deleteMovesTheFileToTheTrash()
    {
        grid()->setSelectedRow(3);
        grid()->setFocus();
        QTest::keyClick(grid(), Qt::Key_Delete);
        QVERIFY(!QFile::exists(path(QStringLiteral("city.gif"))));
        const QString trash =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/Trash/files/city.gif");
        QVERIFY2(QFile::exists(trash), qPrintable(trash));
        QTRY_COMPARE_WITH_TIMEOUT(names(), (QStringList{"alpine.png", "beach.jpg"}), 10000);
    }

    void renamingInPlace()
    {
        // Typing a character starts the edit with that character before the old name.
        grid()->setSelectedRow(2);
        m_viewer->startRename(2, QLatin1Char('x'));
        NameEditBox* box = m_viewer->nameEditBox();
        QVERIFY(box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("xbeach.jpg"));
        QCOMPARE(box->selectedText(), QStringLiteral("beach"));

        // Another extension asks; Restore keeps the old one.
        box->setText(QStringLiteral("sea.png"));
        m_answers << 2;
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(QFile::exists(path(QStringLiteral("sea.jpg"))));
        QCOMPARE(m_words, QStringList{"rfile"});
        QCOMPARE(names(), (QStringList{"alpine.png", "city.gif", "sea.jpg"}));
        QVERIFY(!box->isVisible());

        // A taken name is refused and the list shows the names on disk again.
        m_viewer->startRename(2);
        QCOMPARE(box->selectedText(), QStringLiteral("city"));
        box->setText(QStringLiteral("sea.gif"));
        m_answers << 0;
        QTest::keyClick(box, Qt::Key_Return);
        m_viewer->startRename(2);
        box->setText(QStringLiteral("alpine.gif"));
        makeFile(path(QStringLiteral("alpine.gif")));
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(m_messages.last().startsWith(QStringLiteral("A file by that name already")));
        QVERIFY(QFile::exists(path(QStringLiteral("sea.gif"))));

        // Escape leaves everything as it was.
        const QStringList before = names();
        m_viewer->startRename(1);
        box->setText(QStringLiteral("zzz.png"));
        QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY(!box->isVisible());
        QCOMPARE(names(), before);
    }

    void aRefillWhileTheNameIsTypedRenamesTheChosenFile()
    {
        // The user's way: click the name, type over it.
        const QModelIndex beach = grid()->model()->index(1, 0);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(beach).center());
        QCOMPARE(grid()->selectedRow(), 2);
        QTRY_COMPARE(m_opened.size(), 1); // the click opens the image, then the user types
        QTest::keyClick(grid(), Qt::Key_B);
        NameEditBox* box = m_viewer->nameEditBox();
        QVERIFY(box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("bbeach.jpg"));

        // Another program adds a file that takes the row.
        makeFile(path(QStringLiteral("aaa.jpg")));
        QTRY_COMPARE_WITH_TIMEOUT(grid()->rowCount(), 4, 10000);
        QCOMPARE(grid()->cellText(2, 1), QStringLiteral("alpine.png"));
        QVERIFY(box->isVisible());
        QCOMPARE(box->geometry(), grid()->cellBoundary(3, 1));

        QTest::keyClicks(box, QStringLiteral("ay"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(m_messages, QStringList());
        QVERIFY(QFile::exists(path(QStringLiteral("bay.jpg"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("beach.jpg"))));
        QVERIFY(QFile::exists(path(QStringLiteral("alpine.png"))));
        QVERIFY(QFile::exists(path(QStringLiteral("aaa.jpg"))));
        QCOMPARE(names(), (QStringList{"aaa.jpg", "alpine.png", "bay.jpg", "city.gif"}));

        // A file that goes away while its name is typed ends the edit; nothing is renamed.
        grid()->setSelectedRow(4);
        QTRY_COMPARE(m_opened.size(), 2);
        QTest::keyClick(grid(), Qt::Key_T);
        QVERIFY(box->isVisible());
        QVERIFY(QFile::rename(path(QStringLiteral("city.gif")), path(QStringLiteral("town.gif"))));
        QTRY_VERIFY_WITH_TIMEOUT(!box->isVisible(), 10000);
        QCOMPARE(names(), (QStringList{"aaa.jpg", "alpine.png", "bay.jpg", "town.gif"}));
    }

    void aNameThatIsNotUtf8IsShownAndUsable()
    {
        // Latin-1 "café.jpg", as an older system or a memory card may write it.
        const QByteArray raw = QFile::encodeName(m_folder->path()) + "/caf\xe9.jpg";
        const auto create = [&raw] { std::ofstream(raw.constData()) << std::string(2048, 'x'); };
        const auto exists = [&raw] {
            struct stat info {};
            return ::lstat(raw.constData(), &info) == 0;
        };
        const QString shown = QStringLiteral("caf\u00e9.jpg");
        create();
        QTRY_COMPARE_WITH_TIMEOUT(
            names(), (QStringList{"alpine.png", "beach.jpg", shown, "city.gif"}), 10000);
        QCOMPARE(grid()->cellText(3, 2), QStringLiteral("2 KB"));

        // Opened: the path given names the file's own bytes.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(grid()->model()->index(2, 0)).center());
        QTRY_COMPARE(m_opened.size(), 1);
        QCOMPARE(ks::platform::NativePath(m_opened[0].path), raw);

        // Renamed by typing over the name.
        QTest::keyClick(grid(), Qt::Key_D);
        QCOMPARE(m_viewer->nameEditBox()->text(), QStringLiteral("d") + shown);
        QTest::keyClicks(m_viewer->nameEditBox(), QStringLiteral("awn"));
        QTest::keyClick(m_viewer->nameEditBox(), Qt::Key_Return);
        QCOMPARE(m_messages, QStringList());
        QVERIFY(!exists());
        QVERIFY(QFile::exists(path(QStringLiteral("dawn.jpg"))));

        // Deleted to the Trash.
        create();
        QTRY_COMPARE_WITH_TIMEOUT(grid()->rowCount(), 5, 10000);
        QCOMPARE(grid()->cellText(3, 1), shown);
        grid()->setSelectedRow(3);
        grid()->setFocus();
        QTest::keyClick(grid(), Qt::Key_Delete);
        QVERIFY(!exists());
        const QByteArray trashed = QFile::encodeName(QStandardPaths::writableLocation(
                                       QStandardPaths::GenericDataLocation)) +
                                   "/Trash/files/caf\xe9.jpg";
        struct stat info {};
        QVERIFY(::lstat(trashed.constData(), &info) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(!names().contains(shown), 10000);
    }
};

QTEST_MAIN(FileViewTest)
#include "file_view_test.moc"
