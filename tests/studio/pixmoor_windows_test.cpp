// Pixmoor's windows as the window system sees them, under a real X server.
#include "pixmoor_process.h"
#include "x_window_tools.h"

#include <QTest>

using namespace testing;

namespace {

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
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("key"), QStringLiteral("alt+F4")});
        QVERIFY(viewer->waitForFinished(10000));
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
};

QTEST_GUILESS_MAIN(PixmoorWindowsTest)
#include "pixmoor_windows_test.moc"
