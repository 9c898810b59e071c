// Pixmoor's windows as the window system sees them, under a real X server.
#include "pixmoor_process.h"
#include "x_window_tools.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

using namespace testing;

namespace {

using xtools::WaitForWindowNamed;
using xtools::WindowsNamed;

bool waitForWindow(const QString& pattern, bool shown, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (WindowsNamed(pattern).isEmpty() == shown) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

QString makeImage(const QString& name, QColor colour = Qt::darkGreen)
{
    const QString path = QDir::tempPath() + QStringLiteral("/") + name;
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path);
    return path;
}

// What the screen shows at the centre of a window, read back from the X server.
QColor colourAtCentreOf(const QString& window)
{
    const QRect place = xtools::WindowPlace(window);
    const QString shot = QDir::tempPath() + QStringLiteral("/screen.png");
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"), shot});
    return QImage(shot).pixelColor(place.center());
}

// Asks the window manager to close the window (Alt+F4 to it once it has the focus), again
// until it has gone: on a loaded machine the first key may reach the window manager before
// the focus does. Only for a last window, whose going leaves no other to catch a late key.
bool closeThroughWindowManager(const QString& window, const QString& pattern)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("key"), QStringLiteral("alt+F4")});
        if (waitForWindow(pattern, false, 2000))
            return true;
    }
    return false;
}

const QString kStudioCaption =
    QStringLiteral("^Pixmoor Studio v") + QStringLiteral(KELBRIN_VERSION);

} // namespace

class PixmoorWindowsTest : public QObject {
    Q_OBJECT
    xtools::WindowManager m_windowManager;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_windowManager.start()); }

    void quickViewShowsOneImageWindowAndNoStudio()
    {
        const QString first = makeImage(QStringLiteral("harbour view.png"));
        const QString second = makeImage(QStringLiteral("ström.png"));
        auto viewer = startPixmoor({first});
        QVERIFY(waitForWindow(QStringLiteral("^harbour view\\.png"), true));
        QVERIFY(WindowsNamed(kStudioCaption).isEmpty());
        QVERIFY(WindowsNamed(QStringLiteral("Splash")).isEmpty());

        // A later start replaces the image in the same window.
        QCOMPARE(relay({second}), 0);
        QVERIFY(waitForWindow(QStringLiteral("^ström\\.png"), true));
        QVERIFY(WindowsNamed(QStringLiteral("^harbour view\\.png")).isEmpty());
        QCOMPARE(viewer->state(), QProcess::Running);

        // Closing the quick viewer's window ends the process.
        const QString window = WindowsNamed(QStringLiteral("^ström\\.png")).value(0);
        QVERIFY(closeThroughWindowManager(window, QStringLiteral("^ström\\.png")));
        // The wait for the window to go runs events: the end may have been seen already, and
        // waitForFinished is false for a process that has finished.
        QVERIFY(viewer->state() == QProcess::NotRunning || viewer->waitForFinished(10000));
        QCOMPARE(viewer->exitStatus(), QProcess::NormalExit);
    }

    void studioComesUpBehindTheSplashAndLeavesBehindTheExitWindow()
    {
        auto studio = startPixmoor({});
        QVERIFY(waitForWindow(kStudioCaption, true));
        // The splash goes within about a second of the studio being up.
        QVERIFY(waitForWindow(QStringLiteral("Pixmoor Studio Splash"), false, 2500));

        // A path handed to the studio shows in an image window, painted under the window manager.
        QCOMPARE(relay({makeImage(QStringLiteral("red square.png"), Qt::red)}), 0);
        QVERIFY(waitForWindow(QStringLiteral("^red square\\.png"), true));
        QTest::qWait(1000);
        const QString window = WindowsNamed(QStringLiteral("^red square\\.png")).value(0);
        QCOMPARE(colourAtCentreOf(window), QColor(Qt::red));

        QCOMPARE(relay({QStringLiteral("%cmd%exit%cmd%")}), 0);
        QVERIFY(waitForWindow(QStringLiteral("^Exit Program$"), true, 3000));
        QVERIFY(studio->waitForFinished(10000));
        QCOMPARE(studio->exitCode(), 0);
    }

    void exitAsksAboutAChangedImageFirst()
    {
        // The native frame, so the box's buttons sit where its layout puts them.
        const QString settings =
            qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/kelbrin-studio/pixmoor.ini");
        QDir().mkpath(QFileInfo(settings).path());
        QFile ini(settings);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[SettingsColor]\nSkinDesign=0\n");
        ini.close();

        auto studio = startPixmoor({});
        // A failed check must not leave the studio running into the next test.
        auto endStudio = qScopeGuard([&studio] {
            studio->kill();
            studio->waitForFinished();
        });
        QVERIFY(waitForWindow(kStudioCaption, true, 20000));
        const QString image = makeImage(QStringLiteral("changed.png"), Qt::blue);
        QCOMPARE(relay({QStringLiteral("%cmd%selectimg:") + image + QStringLiteral("%cmd%")}), 0);
        QVERIFY(waitForWindow(QStringLiteral("^changed\\.png"), true));
        QCOMPARE(relay({QStringLiteral("%cmd%effect:flip%cmd%")}), 0);
        QVERIFY(waitForWindow(QStringLiteral("^S_changed\\.png"), true, 20000));

        // "exit" asks first, with the picture shown; closing the box is "Cancel".
        auto exiting = startPixmoor({QStringLiteral("%cmd%exit%cmd%")});
        QString box = WaitForWindowNamed(QStringLiteral("^Message$"));
        QVERIFY2(!box.isEmpty(), "the save question comes up");
        QVERIFY(waitForWindow(QStringLiteral("^S_changed\\.png"), true));
        QVERIFY(WindowsNamed(QStringLiteral("^Exit Program$")).isEmpty());
        // Once only: a second Alt+F4 would reach the window the focus goes to next.
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowactivate"), QStringLiteral("--sync"), box});
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("key"), QStringLiteral("alt+F4")});
        QVERIFY(waitForWindow(QStringLiteral("^Message$"), false, 20000));
        QVERIFY(exiting->waitForFinished(10000));
        // Still the running studio, relaying: a later start renames its main window.
        QCOMPARE(relay({QStringLiteral("%cmd%caption:still here%cmd%")}), 0);
        QVERIFY(waitForWindow(QStringLiteral("^still here$"), true));
        QCOMPARE(studio->state(), QProcess::Running);
        QVERIFY(waitForWindow(QStringLiteral("^S_changed\\.png"), true));

        // Asked again, "Dont Save" lets the studio end.
        exiting = startPixmoor({QStringLiteral("%cmd%exit%cmd%")});
        box = WaitForWindowNamed(QStringLiteral("^Message$"));
        QVERIFY(!box.isEmpty());
        // Placed and mapped once the window manager reports the same place twice running.
        QRect place;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QRect seen = xtools::WindowPlace(box);
                const bool settled = seen == place && seen.width() > 0;
                place = seen;
                return settled;
            }(),
            10000);
        // "Dont Save" is the third of five buttons laid out in twips of an 8025 by 1665 box.
        const int x = place.width() * (2850 + 2 * 1025 + 487) / 8025;
        const int y = place.height() * (1360 + 127) / 1665;
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QStringLiteral("--window"), box,
                           QString::number(x), QString::number(y), QStringLiteral("click"),
                           QStringLiteral("1")});
        QVERIFY(studio->waitForFinished(15000));
        QCOMPARE(studio->exitCode(), 0);
        exiting->waitForFinished(10000);
        QFile::remove(settings);
    }
};

QTEST_GUILESS_MAIN(PixmoorWindowsTest)
#include "pixmoor_windows_test.moc"
