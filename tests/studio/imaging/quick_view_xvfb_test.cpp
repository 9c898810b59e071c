// The real program under X: started with a TGA or PCX path it shows that image in one
// quick-view window captioned with the file name, and closing that window ends the process.

#include "imaging_fixtures.h"
#include "x_window_tools.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using xtools::RunText;

// The X window whose title is exactly `title`, waiting for it to appear.
QString findWindow(const QString& title)
{
    return xtools::WaitForWindowNamed(QLatin1Char('^') + title + QLatin1Char('$'));
}

} // namespace

class QuickViewXvfbTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void quickViewShowsTheFileAndEndsWithItsWindow_data();
    void quickViewShowsTheFileAndEndsWithItsWindow();
};

void QuickViewXvfbTest::quickViewShowsTheFileAndEndsWithItsWindow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("tga") << QStringLiteral("shot.tga") << QStringLiteral("tga:");
    QTest::newRow("pcx") << QStringLiteral("pic.pcx") << QStringLiteral("pcx:");
    // Our own container, laid out by hand as docs/pic-format.md describes it.
    QTest::newRow("pic") << QStringLiteral("own.pic") << QString();
    QTest::newRow("epic") << QStringLiteral("own.epic") << QString();
}

void QuickViewXvfbTest::quickViewShowsTheFileAndEndsWithItsWindow()
{
    QFETCH(QString, name);
    QFETCH(QString, prefix);
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is missing");
    QTemporaryDir dir;
    const QString file = dir.filePath(name);
    if (prefix.isEmpty()) {
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) &&
                fixtures::TwoTone(320, 200).save(&buffer, "PNG"));
        QVERIFY(fixtures::WriteBytes(file, QByteArray("KSPIC\r\n\x1a\x01", 9) +
                                               QByteArray(3, '\0') + png));
    } else {
        QVERIFY(fixtures::WriteWithConvert(fixtures::TwoTone(320, 200), file, {}, prefix));
    }

    QProcess pixmoor;
    pixmoor.start(qEnvironmentVariable("KELBRIN_BIN_DIR") + QStringLiteral("/pixmoor"), {file});
    QVERIFY(pixmoor.waitForStarted());
    const QString window = findWindow(name);
    QVERIFY2(!window.isEmpty(), "no window captioned with the file name");

    // "&Close" (Ctrl+X) of the only image window ends a quick viewer. The key is pressed
    // again until the window has taken the focus and the process has gone.
    for (int attempt = 0; attempt < 15 && pixmoor.state() != QProcess::NotRunning; ++attempt) {
        RunText(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), window});
        RunText(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--window"),
                                            window, QStringLiteral("ctrl+x")});
        pixmoor.waitForFinished(1000);
    }
    // xdotool gives up at a window that closed on the key press, before the releases: the
    // server would then hold Ctrl+X down, and the next row's window would close at once.
    RunText(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("ctrl+x")});
    QVERIFY2(pixmoor.state() == QProcess::NotRunning, "the process outlived its image window");
    QCOMPARE(pixmoor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(pixmoor.exitCode(), 0);
}

QTEST_MAIN(QuickViewXvfbTest)
#include "quick_view_xvfb_test.moc"
