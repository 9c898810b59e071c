// The real pixmoor under an X server with a window manager: the default arrangement puts the
// strip, explorer, file viewer, thumbnail view and task bar where the layout says; F2 puts a
// moved window back; relayed words change the caption and end the studio.

#include "pixmoor_process.h"
#include "x_window_tools.h"

#include <QImage>
#include <QRect>
#include <QRegularExpression>
#include <QTest>

using namespace testing;

namespace {

using xtools::RunText;
using xtools::WaitForWindowNamed;
using xtools::WindowPlace;

bool waitForPlace(const QString& id, const QRect& place, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (WindowPlace(id) != place) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// Pixmoor started with a small picture of that name: a quick viewer. `id` is its window.
std::unique_ptr<QProcess> startQuickViewer(const QString& name, QString& id)
{
    const QString path = QDir::tempPath() + QLatin1Char('/') + name;
    QImage image(160, 100, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    image.save(path);
    auto viewer = startPixmoor({path});
    id = WaitForWindowNamed(QLatin1Char('^') + QRegularExpression::escape(name));
    return viewer;
}

} // namespace

class ShellLayoutXvfbTest : public QObject {
    Q_OBJECT
    xtools::WindowManager m_windowManager;
    std::unique_ptr<QProcess> m_pixmoor;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_windowManager.start());
        m_pixmoor = startPixmoor({});
        QVERIFY(m_pixmoor->waitForStarted());
    }
    void cleanupTestCase()
    {
        if (m_pixmoor && m_pixmoor->state() != QProcess::NotRunning) {
            m_pixmoor->kill();
            m_pixmoor->waitForFinished();
        }
    }

    void defaultArrangement_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("place");
        // 1920 x 1080 at 96 DPI: 1500, 3600, 4500 and 3030 twips are 100, 240, 300, 202 px.
        QTest::newRow("strip") << QStringLiteral("^Pixmoor Studio v") << QRect(0, 0, 1920, 100);
        QTest::newRow("explorer") << QStringLiteral("^Explorer$") << QRect(0, 100, 240, 980);
        // Its caption counts the images once the list has filled.
        QTest::newRow("file viewer") << QStringLiteral("^File View") << QRect(240, 810, 1478, 270);
        QTest::newRow("thumbnail view")
            << QStringLiteral("^ThumbnailView$") << QRect(1620, 100, 300, 710);
        QTest::newRow("task bar") << QStringLiteral("^Task Bar$") << QRect(1718, 810, 202, 270);
    }
    void defaultArrangement()
    {
        QFETCH(QString, caption);
        QFETCH(QRect, place);
        const QString id = WaitForWindowNamed(caption);
        QVERIFY2(!id.isEmpty(), qPrintable(caption));
        QVERIFY2(waitForPlace(id, place), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                                         .arg(caption)
                                                         .arg(WindowPlace(id).x())
                                                         .arg(WindowPlace(id).y())
                                                         .arg(WindowPlace(id).width())
                                                         .arg(WindowPlace(id).height())));
    }

    void f2PutsAMovedWindowBack()
    {
        const QString explorer = WaitForWindowNamed(QStringLiteral("^Explorer$"));
        QVERIFY(!explorer.isEmpty());
        RunText(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), explorer,
                                            QStringLiteral("400"), QStringLiteral("300")});
        QVERIFY(waitForPlace(explorer, QRect(400, 300, 240, 980)));
        RunText(QStringLiteral("xdotool"),
                {QStringLiteral("windowactivate"), QStringLiteral("--sync"), explorer});
        RunText(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("F2")});
        QVERIFY(waitForPlace(explorer, QRect(0, 100, 240, 980)));
        QVERIFY(waitForPlace(WaitForWindowNamed(QStringLiteral("^Pixmoor Studio v")),
                             QRect(0, 0, 1920, 100)));
    }

    void relayedWordsReachTheStudio()
    {
        QCOMPARE(relay({QStringLiteral("%cmd%caption:My Album%cmd%")}), 0);
        QVERIFY(!WaitForWindowNamed(QStringLiteral("^my album$")).isEmpty());
        QCOMPARE(relay({QStringLiteral("%cmd%exit%cmd%")}), 0);
        QVERIFY(m_pixmoor->waitForFinished(15000));
        QCOMPARE(m_pixmoor->exitStatus(), QProcess::NormalExit);
    }

    void escapeEndsAQuickViewer()
    {
        // Started with a file, Pixmoor is a quick viewer with no strip; Esc ends it rather
        // than leave an invisible process holding the instance.
        QString id;
        auto viewer = startQuickViewer(QStringLiteral("Quick View.png"), id);
        QVERIFY(!id.isEmpty());
        RunText(QStringLiteral("xdotool"),
                {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
        RunText(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        QVERIFY(viewer->waitForFinished(15000));
        QCOMPARE(viewer->exitCode(), 0);
    }

    void aQuickViewerTurnedIntoTheStudioKeepsListening()
    {
        // F2 is "&Load Program" in a quick viewer. The studio that comes up must still take
        // relayed starts, paths and words, "exit" among them.
        QString id;
        auto viewer = startQuickViewer(QStringLiteral("Promoted.png"), id);
        QVERIFY(!id.isEmpty());
        QString strip;
        for (int attempt = 0; attempt < 10 && strip.isEmpty(); ++attempt) {
            RunText(QStringLiteral("xdotool"),
                    {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
            RunText(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("F2")});
            strip = WaitForWindowNamed(QStringLiteral("^Pixmoor Studio v"), 2000);
        }
        QVERIFY2(!strip.isEmpty(), "F2 did not bring up the studio");

        QCOMPARE(relay({QStringLiteral("%cmd%caption:Still Listening%cmd%")}), 0);
        QVERIFY(!WaitForWindowNamed(QStringLiteral("^still listening$")).isEmpty());
        QCOMPARE(relay({QStringLiteral("%cmd%exit%cmd%")}), 0);
        QVERIFY(viewer->waitForFinished(15000));
        QCOMPARE(viewer->exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(ShellLayoutXvfbTest)
#include "shell_layout_xvfb_test.moc"
