// The editing command words through the real pixmoor under an X server: "effect:" and
// "adjust:" words run in order on the default image window, an unknown or refused word does
// nothing, and "saveimg:" saves the changed image once the effects before it have ended, as
// "&Save Image" would.

#include "studio/pixmoor_process.h"
#include "x_window_tools.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace testing;

namespace {

bool waitForWindow(const QString& pattern, int timeoutMs = 15000)
{
    QElapsedTimer clock;
    clock.start();
    while (xtools::WindowsNamed(pattern).isEmpty()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

QString command(const QString& word)
{
    return QStringLiteral("%cmd%") + word + QStringLiteral("%cmd%");
}

} // namespace

class EditingWordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void effectWordsRunInOrderAndSaveImgWritesTheResult()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Four colours in four quarters, so every turn and flip shows.
        QImage source(40, 30, QImage::Format_RGB32);
        source.fill(Qt::red);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                source.setPixel(x, y, qRgb(x < 20 ? 200 : 20, y < 15 ? 200 : 20, 90));
        const QString input = dir.filePath(QStringLiteral("scene.png"));
        QVERIFY(source.save(input));

        auto studio = startPixmoor({});
        QVERIFY(waitForWindow(QStringLiteral("^Pixmoor Studio v")));
        QCOMPARE(relay({input}), 0);
        QVERIFY(waitForWindow(QStringLiteral("^scene\\.png")));

        const QString before = dir.filePath(QStringLiteral("unknown.png"));
        QCOMPARE(relay({command(QStringLiteral("effect:nonsense"))}), 0);
        QCOMPARE(relay({command(QStringLiteral("saveimg:") + before)}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(before), 15000);
        QCOMPARE(QImage(before).convertToFormat(QImage::Format_RGB32), source);
        QVERIFY(xtools::WindowsNamed(QStringLiteral("^S_")).isEmpty());

        // Sent back to back: the second waits for the first, the save for both.
        const QString output = dir.filePath(QStringLiteral("turned.png"));
        QCOMPARE(relay({command(QStringLiteral("effect:FLIP"))}), 0);
        QCOMPARE(relay({command(QStringLiteral("effect:mirror"))}), 0);
        QCOMPARE(relay({command(QStringLiteral("saveimg:") + output)}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(output), 15000);
        const QImage saved = QImage(output).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(saved, source.mirrored(true, true));
        // Saved as "&Save Image" saves: the window names the written file, without the mark.
        QVERIFY(waitForWindow(QStringLiteral("^turned\\.png")));
        QVERIFY(xtools::WindowsNamed(QStringLiteral("^S_")).isEmpty());

        // An effect with its numbers; the refused ones (out of range, too many, no sliders)
        // change nothing. 30 levels brighter, then red 10 darker and blue 5 brighter.
        const QString adjusted = dir.filePath(QStringLiteral("adjusted.png"));
        for (const char* word :
             {"adjust:brightness,30", "adjust:brightness,999", "adjust:swirl,10,20",
              "adjust:emboss,1", "adjust:AdjustRGB, -10, 0, 5"})
            QCOMPARE(relay({command(QString::fromLatin1(word))}), 0);
        QCOMPARE(relay({command(QStringLiteral("saveimg:") + adjusted)}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(adjusted), 15000);
        QImage expected = source.mirrored(true, true);
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb was = expected.pixel(x, y);
                expected.setPixel(x, y,
                                  qRgb(qRed(was) + 30 - 10, qGreen(was) + 30, qBlue(was) + 30 + 5));
            }
        }
        QCOMPARE(QImage(adjusted).convertToFormat(QImage::Format_RGB32), expected);

        QCOMPARE(relay({command(QStringLiteral("exit"))}), 0);
        if (!studio->waitForFinished(3000)) {
            studio->kill();
            studio->waitForFinished();
        }
    }

    void sizeWordsRunInOrderAndRefusedOnesChangeNothing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QImage source(40, 30, QImage::Format_RGB32);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                source.setPixel(x, y, qRgb(x * 6, y * 8, 90));
        const QString input = dir.filePath(QStringLiteral("size.png"));
        QVERIFY(source.save(input));

        auto studio = startPixmoor({});
        QVERIFY(waitForWindow(QStringLiteral("^Pixmoor Studio v")));
        QCOMPARE(relay({input}), 0);
        QVERIFY(waitForWindow(QStringLiteral("^size\\.png")));

        // Each works on what the one before left; the refused ones (a side of 0, a rectangle
        // past the edge, too many pixels, no numbers) change nothing. The canvas centres the
        // picture, so cropping its two-pixel strip away leaves the first crop again.
        const QString cropped = dir.filePath(QStringLiteral("cropped.png"));
        for (const char* word :
             {"crop:10,5,20,20", "resize:0,0", "crop:30,30,20,20", "resize:20000,20000",
              "canvas:x,y", "canvas:24,20", "crop:2,0,20,20"}) {
            QCOMPARE(relay({command(QString::fromLatin1(word))}), 0);
        }
        QCOMPARE(relay({command(QStringLiteral("saveimg:") + cropped)}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(cropped), 15000);
        QCOMPARE(QImage(cropped).convertToFormat(QImage::Format_RGB32), source.copy(10, 5, 20, 20));

        const QString resized = dir.filePath(QStringLiteral("resized.png"));
        QCOMPARE(relay({command(QStringLiteral("RESIZE:40,0"))}), 0);
        QCOMPARE(relay({command(QStringLiteral("saveimg:") + resized)}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(resized), 15000);
        const QImage twice = QImage(resized).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(twice.size(), QSize(40, 40));
        const QRgb corner = source.pixel(10, 5);
        QVERIFY(std::abs(qRed(twice.pixel(0, 0)) - qRed(corner)) <= 8);
        QVERIFY(std::abs(qGreen(twice.pixel(0, 0)) - qGreen(corner)) <= 8);

        QCOMPARE(relay({command(QStringLiteral("exit"))}), 0);
        if (!studio->waitForFinished(3000)) {
            studio->kill();
            studio->waitForFinished();
        }
    }
};

QTEST_GUILESS_MAIN(EditingWordsTest)
#include "editing_words_xvfb_test.moc"
