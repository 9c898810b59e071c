// The editing command words through the real pixmoor under an X server: "effect:" words run
// in order on the default image window, an unknown word does nothing, and "saveimg:" saves
// the changed image once the effects before it have ended, as "&Save Image" would.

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

        QCOMPARE(relay({command(QStringLiteral("exit"))}), 0);
        if (!studio->waitForFinished(3000)) {
            studio->kill();
            studio->waitForFinished();
        }
    }
};

QTEST_GUILESS_MAIN(EditingWordsTest)
#include "editing_words_xvfb_test.moc"
