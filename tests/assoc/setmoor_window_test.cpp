// Setmoor's window: what the first start shows, the stored column order, the place saved at
// exit, the layout rules, and Accept recording the associations it replaced.

#include "assoc/file_types.h"
#include "assoc/frm_associate.h"
#include "assoc/setmoor_app.h"
#include "assoc/setmoor_keys.h"
#include "platform/ui/grid.h"
#include "suite/app_identity.h"
#include "suite/flat_button.h"
#include "suite/settings_store.h"
#include "suite/single_instance.h"
#include "without_permission_override.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace setmoor;

// Each slot runs after init(), which clears this application's stored settings and the XDG data
// and config folders, so no case sees the column order, window place or associations left by an
// earlier one.
class SetmoorWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void firstStartShowsTheList();
    void columnOrderIsKept_data();
    void columnOrderIsKept();
    void resizeKeepsThePartsInPlace_data();
    void resizeKeepsThePartsInPlace();
    void exitSavesThePlace();
    void acceptRecordsWhatItReplaced();
    void nothingSelectedBindsNothing();
    void unreadableListIsNotCompleted();
    void firstInstanceHoldsTheLockAndKeepsItsLine();

private:
    // Stores the start state in m_state before the window is built over it, so each call replaces
    // the previous state. The folder path gets a trailing slash appended.
    std::unique_ptr<frmAssociate> open()
    {
        m_state = ReadStartState(m_programs.path() + '/');
        auto window = std::make_unique<frmAssociate>(m_state);
        window->show();
        return window;
    }
    // Rows are numbered from 1 through rowCount inclusive. Each selected row adds its bool as 1,
    // so the result is the number of selected rows.
    static int selectedRows(const frmAssociate& window)
    {
        int count = 0;
        for (int r = 1; r <= window.lv()->rowCount(); ++r)
            count += window.lv()->rowSelected(r);
        return count;
    }

    SetmoorState m_state;
    // Lives as long as the test object, so the program files copied in init() stay there from one
    // case to the next.
    QTemporaryDir m_programs;
};

void SetmoorWindowTest::init()
{
    // Drops every setting stored under the application key, so saved column positions and window
    // sizes start out absent.
    ks::SettingsDeleteApplication(keys::kApplication);
    // Each XDG folder is deleted and then made again empty, so mimeapps.list and desktop entries
    // from earlier cases are gone.
    for (const QString& folder :
         {qEnvironmentVariable("XDG_DATA_HOME"), qEnvironmentVariable("XDG_CONFIG_HOME")}) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
    // Puts a runnable copy of /bin/true under each program name. The existence check is there
    // because the folder outlives a single case, and a copy onto an existing file would fail.
    for (const char* program : {"pixmoor", "inkmoor", "tunmoor"}) {
        const QString path = m_programs.filePath(QString::fromLatin1(program));
        QVERIFY(QFile::exists(path) || QFile::copy(QStringLiteral("/bin/true"), path));
    }
}

void SetmoorWindowTest::firstStartShowsTheList()
{
    const auto window = open();
    ks::platform::Grid* lv = window->lv();
    QCOMPARE(window->windowTitle(),
             QStringLiteral("Setmoor Studio - Associate Manager v" KELBRIN_VERSION));
    // On first start the list has 34 rows, and 26 of them are preselected.
    QCOMPARE(lv->rowCount(), 34);
    QCOMPARE(selectedRows(*window), 26);
    QCOMPARE(window->acceptButton()->Caption(), QStringLiteral("Accept"));
    QVERIFY(window->label()->isVisible());
    // Only the first and fifth columns are visible; columns two to four are hidden.
    const QList<bool> shown{true, false, false, false, true};
    for (int column = 1; column <= 5; ++column)
        QCOMPARE(lv->columnVisible(column), shown[column - 1]);
    QCOMPARE(lv->columnKey(kCommandLine), QStringLiteral("Command Line"));
    QCOMPARE(lv->cellText(1, kExtension), QStringLiteral("jpg"));
    QCOMPARE(lv->cell(1, kExtension).icon, 1);
    // Row 24 is the txt row, and it is not among the preselected rows.
    QCOMPARE(lv->cellText(24, kExtension), QStringLiteral("txt"));
    QCOMPARE(lv->cellText(24, kType), kTextFile);
    QVERIFY(!lv->rowSelected(24));
    QVERIFY(lv->rowSelected(28)); // edb
    // Nothing has been bound yet, so the associated-program cell is empty.
    QVERIFY(lv->cellText(1, kAssociatedProgram).isEmpty());
}

void SetmoorWindowTest::columnOrderIsKept_data()
{
    // Both values are 1-based: the column being moved and the position it is moved to.
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("to");
    QTest::newRow("type before extension") << int(kType) << 1;
    QTest::newRow("extension last") << int(kExtension) << 5;
}

// The first window sits in an inner scope so that it is closed and destroyed before the stored
// setting is read and the window is opened again.
void SetmoorWindowTest::columnOrderIsKept()
{
    QFETCH(int, column);
    QFETCH(int, to);
    QList<int> positions;
    {
        const auto window = open();
        QHeaderView* header = window->lv()->horizontalHeader();
        // As a drag of the header does it.
        header->moveSection(header->visualIndex(column - 1), to - 1);
        for (int c = 1; c <= 5; ++c)
            positions << window->lv()->columnPosition(c);
        // Moving a column changes the positions of others, so every column's position is recorded
        // for comparison after reopening.
        QCOMPARE(positions[column - 1], to);
        window->close();
    }
    // The new position is stored as text under a key chosen by which column was moved, for example
    // "5" when the extension column goes last.
    QCOMPARE(
        ks::SettingsGet(keys::kApplication, "SettingsSize", column == kType ? "etAlign" : "eAlign"),
        QString::number(to));
    const auto reopened = open();
    for (int c = 1; c <= 5; ++c)
        QCOMPARE(reopened->lv()->columnPosition(c), positions[c - 1]);
}

// The last size is narrower than the 105-pixel panel, which checks that computed widths are
// clamped at zero rather than going negative.
void SetmoorWindowTest::resizeKeepsThePartsInPlace_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("design") << QSize(579, 239);
    QTest::newRow("large") << QSize(900, 600);
    QTest::newRow("narrower than the panel") << QSize(80, 60);
}

void SetmoorWindowTest::resizeKeepsThePartsInPlace()
{
    QFETCH(QSize, size);
    const auto window = open();
    window->resize(size);
    // Waits until the client area has caught up with the resize before any geometry is measured.
    QTRY_COMPARE(window->client()->width(), window->contentsRect().width());
    const int client = window->client()->width();
    const int height = window->client()->height();
    // The panel is always 105 wide, fills the full height and sits against the right edge. At a
    // client width of 579 it starts at x = 474.
    QCOMPARE(window->panel()->geometry(), QRect(client - 105, 0, 105, height));
    QCOMPARE(window->label()->geometry().topLeft(), QPoint(0, 0));
    QCOMPARE(window->label()->width(), std::max(0, client - 105));
    const QRect list = window->lv()->geometry();
    QCOMPARE(list.topLeft(), QPoint(10, window->label()->height()));
    // The list is inset 10 on each side of the area left of the panel. At 579 wide that gives 579
    // - 105 - 20 = 454.
    QCOMPARE(list.width(), std::max(0, client - 105 - 20));
    QCOMPARE(list.height(), std::max(0, height - window->label()->height() - 10));
    // The exit button's bottom edge ends 10 pixels above the bottom of the client area.
    QCOMPARE(window->exitButton()->geometry().bottom() + 1, height - 10);
    // The Accept button keeps the same rectangle within its parent at every window size.
    QCOMPARE(window->acceptButton()->geometry(), QRect(0, 16, 97, 17));
}

void SetmoorWindowTest::exitSavesThePlace()
{
    {
        const auto window = open();
        window->move(120, 90);
        window->resize(700, 300);
        // Clicking Exit must hide the window. The window is then destroyed when the scope ends,
        // before the settings are read.
        QTest::mouseClick(window->exitButton(), Qt::LeftButton);
        QTRY_VERIFY(!window->isVisible());
    }
    // Sizes are stored at 15 units per pixel, so 700 × 300 is saved as 10500 and 4500.
    QCOMPARE(ks::SettingsGetInt(keys::kApplication, "SettingsWindows", "sMainWidth", 0), 700 * 15);
    QCOMPARE(ks::SettingsGetInt(keys::kApplication, "SettingsWindows", "sMainHeight", 0), 300 * 15);
    const auto reopened = open();
    QCOMPARE(reopened->size(), QSize(700, 300));
}

void SetmoorWindowTest::acceptRecordsWhatItReplaced()
{
    // Sets up a desktop entry and a mimeapps.list default for image/gif so that the window has an
    // earlier association to replace.
    const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + "/applications/";
    QDir().mkpath(apps);
    QFile viewer(apps + "viewer.desktop");
    QVERIFY(viewer.open(QIODevice::WriteOnly));
    viewer.write("[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %f\n");
    viewer.close();
    QFile list(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list");
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("[Default Applications]\nimage/gif=viewer.desktop\n");
    list.close();

    const auto window = open();
    // Row 16 is checked to be gif before it is used, and then it is the only row selected.
    const int gif = 16;
    QCOMPARE(window->lv()->cellText(gif, kExtension), QStringLiteral("gif"));
    for (int r = 1; r <= window->lv()->rowCount(); ++r)
        window->lv()->setRowSelected(r, r == gif);
    QCOMPARE(window->AssociateSelected().errors, QStringList());
    // After the first Accept, the replaced default appears both in the grid and in the stored
    // settings.
    QCOMPARE(window->lv()->cellText(gif, kPreviousAssociation), QStringLiteral("viewer.desktop"));
    QCOMPARE(ks::SettingsGet(keys::kApplication, "PreviousAssociation", "gif"),
             QStringLiteral("viewer.desktop"));
    // Accepted again: the suite's own entry is now the default, the one before it stays noted.
    QCOMPARE(window->AssociateSelected().bound.value(0).previousDefault,
             QStringLiteral("kelbrin-pixmoor.desktop"));
    // The second Accept replaces the suite's own entry. The recorded previous association must
    // still name the entry from before the first Accept.
    QCOMPARE(window->lv()->cellText(gif, kPreviousAssociation), QStringLiteral("viewer.desktop"));
    QCOMPARE(ks::SettingsGet(keys::kApplication, "PreviousAssociation", "gif"),
             QStringLiteral("viewer.desktop"));
}

void SetmoorWindowTest::nothingSelectedBindsNothing()
{
    const auto window = open();
    // With no rows selected, Accept must bind nothing, report no error and not create
    // mimeapps.list.
    window->lv()->clearSelection();
    QCOMPARE(selectedRows(*window), 0);
    const auto result = window->AssociateSelected();
    QVERIFY(result.bound.isEmpty() && result.errors.isEmpty());
    QVERIFY(!QFile::exists(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list"));
}

void SetmoorWindowTest::unreadableListIsNotCompleted()
{
    const QString path = qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list";
    const QByteArray before = "[Default Applications]\ntext/html=firefox.desktop\n";
    {
        QFile list(path);
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(before);
    }
    const auto window = open();
    // The closing message is read and answered as the user would.
    QString said;
    // Polls every 50 ms for a modal message box, records its text and presses Return. This lets
    // the box shown after the click be answered without a person.
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            said = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    answer.start(50);
    {
        WithoutPermissionOverride asUser;
        // Removes every permission from the list so that it cannot be read.
        QVERIFY(QFile::setPermissions(path, {}));
        QTest::mouseClick(window->acceptButton(), Qt::LeftButton);
        // Waits up to 30 seconds for the closing message to be captured.
        QTRY_VERIFY_WITH_TIMEOUT(!said.isEmpty(), 30000);
        // Permissions are given back while still inside the scope, so the file can be read below
        // and removed by the next init().
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    // The message must not report completion, and it must name the unreadable file.
    QVERIFY2(!said.contains(QLatin1String("Complete")) && said.contains(path), qPrintable(said));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QFile list(path);
    QVERIFY(list.open(QIODevice::ReadOnly));
    QCOMPARE(list.readAll(), before);
    // Nothing is written to the data folder, and the list keeps the bytes it had before.
    QVERIFY(QDir(qEnvironmentVariable("XDG_DATA_HOME")).isEmpty());
}

void SetmoorWindowTest::firstInstanceHoldsTheLockAndKeepsItsLine()
{
    // The acquired lock is moved into the app, so it is held for as long as the app lives.
    auto lock = std::make_unique<ks::InstanceLock>(ks::app::kSetmoorId);
    QVERIFY(lock->tryAcquire());
    {
        SetmoorApp app;
        app.start(std::move(lock), {QStringLiteral("%cmd%a"), QStringLiteral("b%cmd%")});
        // The arguments are joined with one space, and the "%cmd%" text in them is kept as it is.
        QCOMPARE(app.lastCommand(), QStringLiteral("%cmd%a b%cmd%"));
        QVERIFY(app.window() && app.window()->isVisible());
        // What a second start finds: the lock is taken.
        ks::InstanceLock second(ks::app::kSetmoorId);
        QVERIFY(!second.tryAcquire());
        // A relayed command replaces the last command rather than adding to it.
        app.ParseCommand(QStringLiteral("relayed"));
        QCOMPARE(app.lastCommand(), QStringLiteral("relayed"));
    }
    // Once the app is destroyed, the lock can be taken again.
    ks::InstanceLock after(ks::app::kSetmoorId);
    QVERIFY(after.tryAcquire());
}

QTEST_MAIN(SetmoorWindowTest)
#include "setmoor_window_test.moc"
