// The studio's start-up and shutdown inside one process.
#include "drop_other_on_close.h"
#include "platform/ui/grid.h"
#include "studio/browsing/browsing_keys.h"
#include "studio/browsing/frm_file_view.h"
#include "studio/imaging/frm_image.h"
#include "studio/imaging/image_window_set.h"
#include "studio/shell/command_interpreter.h"
#include "studio/shell/frm_exit.h"
#include "studio/shell/frm_form_list.h"
#include "studio/shell/frm_main.h"
#include "studio/shell/frm_splash.h"
#include "studio/shell/studio.h"
#include "studio/shell/tool_windows.h"
#include "suite/app_identity.h"
#include "suite/message_box.h"
#include "suite/settings_store.h"
#include "suite/single_instance.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace pixmoor;

namespace {

template <typename Window> int visibleCount()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<Window*>(widget) && widget->isVisible())
            ++count;
    }
    return count;
}

// What the task bar and the file viewer show when they are first painted.
class FirstPaints : public QObject {
public:
    QStringList taskBarRows;
    QString fileViewCaption;
    int fileViewRows = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Paint || !widget)
            return false;
        if (auto* taskBar = qobject_cast<frmFormList*>(widget->window());
            taskBar && widget == taskBar->lTask()->viewport() && taskBarRows.isEmpty()) {
            for (int row = 1; row <= taskBar->lTask()->rowCount(); ++row)
                taskBarRows << taskBar->lTask()->cellText(row, 1);
            if (taskBarRows.isEmpty())
                taskBarRows << QStringLiteral("(none)");
        }
        if (auto* viewer = qobject_cast<frmFileView*>(widget->window());
            viewer && widget == viewer->imageList()->viewport() && fileViewRows < 0) {
            fileViewRows = viewer->imageList()->rowCount();
            fileViewCaption = viewer->windowTitle();
        }
        return false;
    }
};

} // namespace

class StudioStartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Before any test whose studio ends: its queued end would close the questions here.
    void exitAsksFirstAndCancelLeavesTheStudioAsItWas()
    {
        QTemporaryDir dir;
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        QVERIFY(image.save(dir.filePath(QStringLiteral("changed.png"))));
        QVERIFY(image.save(dir.filePath(QStringLiteral("plain.png"))));
        ks::InstanceLock lock(QStringLiteral("CancelTestSTUDIO"));
        QVERIFY(lock.tryAcquire());
        StudioState state;
        Studio studio(state, &lock, QString());
        studio.StartStudio();
        QVERIFY(studio.mainWindow()->skin().isAttached());
        frmImage* changed = studio.imageWindows().create();
        changed->show();
        changed->OpenFile(dir.filePath(QStringLiteral("changed.png")));
        changed->setCaption(QStringLiteral("S_changed.png"));
        frmImage* plain = studio.imageWindows().create();
        plain->show();
        plain->OpenFile(dir.filePath(QStringLiteral("plain.png")));

        // Each question gets an Esc first (which reaches the keyboard map as "exit"), then
        // its close box: "Cancel".
        QStringList asked;
        QTimer answer;
        answer.setInterval(30);
        connect(&answer, &QTimer::timeout, [&asked] {
            if (ks::frmMsgBox* box = ks::CurrentMessageBox(); box && box->isVisible()) {
                asked << box->lblMsg()->text();
                QTest::keyClick(box, Qt::Key_Escape);
                box->close();
            }
        });
        answer.start();
        studio.interpreter().ExecuteCommand(QStringLiteral("exit"));
        QCOMPARE(asked.size(), 1);
        QVERIFY(!state.ShuttingDown);
        QCOMPARE(visibleCount<frmExit>(), 0);
        QVERIFY(lock.isHeld());
        QVERIFY(changed->isVisible() && plain->isVisible());
        QVERIFY(!state.ImagesHidden);
        QVERIFY(studio.mainWindow()->isVisible());
        QVERIFY(studio.mainWindow()->skin().isAttached());

        // Closing the changed window alone: Esc in its question ends nothing.
        QVERIFY(!changed->close());
        QCOMPARE(asked.size(), 2);
        QVERIFY(!state.ShuttingDown);
        QCOMPARE(visibleCount<frmExit>(), 0);
        QVERIFY(changed->isVisible());
        answer.stop();
        // Gone with their studio, so no later test's window loop finds them.
        state.SkipSavePrompts = true;
        for (frmImage* window : studio.imageWindows().loaded())
            delete window;
    }

    // Runs early: the studio of the test below leaves its exit window ticking.
    void exitInQuickViewOutlivesAWindowGoneMeanwhile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("quick.png"));
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(path));

        StudioState state;
        Studio studio(state, nullptr, path);
        studio.StartStudio();
        QVERIFY(!state.StudioLoaded);
        QWidget* first = studio.defaultImageWindow();
        QVERIFY(first && first->isVisible());
        QWidget* second = studio.imageWindows().create();
        second->show();
        testing::DropOtherOnClose dropper(first, second);
        // "exit" in a quick viewer closes its image windows one after another.
        studio.interpreter().ExecuteCommand(QStringLiteral("exit"));
        QVERIFY(dropper.dropped);
        QVERIFY(dropper.other.isNull());
        // The closed windows go while the studio they lean on is still there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The windows appear filled: nothing is renamed or filled in after their first paint.
    void windowsAppearWithTheirContents()
    {
        QTemporaryDir dir;
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        for (const char* name : {"a.png", "b.png", "c.jpg"})
            QVERIFY(image.save(dir.filePath(QLatin1String(name))));
        ks::SettingsWrite(ks::app::kPixmoor, keys::kExplorerFolder, dir.path());
        FirstPaints first;
        qApp->installEventFilter(&first);
        StudioState state;
        Studio studio(state, nullptr, QString());
        studio.StartStudio();
        qApp->removeEventFilter(&first);

        const QString caption = QStringLiteral("File View (3 Images)");
        QCOMPARE(first.fileViewRows, 3);
        QCOMPARE(first.fileViewCaption, caption);
        QVERIFY2(first.taskBarRows.contains(caption), qPrintable(first.taskBarRows.join('|')));
        QVERIFY(first.taskBarRows.contains(QStringLiteral("Task Bar")));
        frmFormList* taskBar = studio.toolWindows().taskBar();
        QStringList now;
        for (int row = 1; row <= taskBar->lTask()->rowCount(); ++row)
            now << taskBar->lTask()->cellText(row, 1);
        QCOMPARE(now, first.taskBarRows);
        ks::SettingsWrite(ks::app::kPixmoor, keys::kExplorerFolder, QString());
    }

    void startsFromStoredSettingsAndExitsOnce()
    {
        // What a user or an outside tool may have left in the store.
        ks::SettingsSave(QStringLiteral("Pixmoor"), QStringLiteral("SettingsColor"),
                         QStringLiteral("SkinDesign"), 12);
        ks::SettingsSave(QStringLiteral("Pixmoor"), QStringLiteral("Settings"),
                         QStringLiteral("StayWithAI"), QStringLiteral("0"));
        ks::SettingsSave(QStringLiteral("Pixmoor"), QStringLiteral("Settings"),
                         QStringLiteral("AIUseSettings"), QStringLiteral("abc"));

        ks::InstanceLock lock(QStringLiteral("StartupTestSTUDIO"));
        QVERIFY(lock.tryAcquire());
        StudioState state;
        Studio studio(state, &lock, QString());
        studio.StartStudio();

        QVERIFY(state.StudioLoaded);
        QVERIFY(state.StartupDone);
        QVERIFY(!state.StayWithAutoArrange);
        QVERIFY(!state.AutoArrangeUsesSettings); // not a truth value: the default holds
        QCOMPARE(studio.mainWindow()->windowTitle(),
                 QStringLiteral("Pixmoor Studio v") + QStringLiteral(KELBRIN_VERSION));
        QVERIFY(studio.mainWindow()->isVisible());
        QCOMPARE(visibleCount<frmSplash>(), 0);
        // An out-of-range skin paints as NeoBlue while the store keeps what it had.
        QCOMPARE(state.SkinNumber, 2);
        QCOMPARE(ks::SettingsGet(QStringLiteral("Pixmoor"), QStringLiteral("SettingsColor"),
                                 QStringLiteral("SkinDesign")),
                 QStringLiteral("12"));

        auto* exit = studio.mainWindow()->findChild<QAction*>(QStringLiteral("mnuExit"));
        QVERIFY(exit);
        exit->trigger();
        exit->trigger(); // a second, quick "Exit Program"
        QCOMPARE(visibleCount<frmExit>(), 1);
        // The lock is free while the old studio is still closing.
        QVERIFY(!lock.isHeld());
        ks::InstanceLock next(QStringLiteral("StartupTestSTUDIO"));
        QVERIFY(next.tryAcquire());
        // Closing the main window by its close box is the same as "Exit Program": it stays.
        studio.mainWindow()->close();
        QCOMPARE(visibleCount<frmExit>(), 1);
    }
};

QTEST_MAIN(StudioStartupTest)
#include "studio_startup_test.moc"
