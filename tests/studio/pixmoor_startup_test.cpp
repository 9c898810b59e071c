/*
 * Drives the real pixmoor executable as separate processes and checks, through the trace file that
 * each run writes, which command texts the running instance received and in what order. The first
 * start records its own command line as text 0; each later start through relay hands its line to
 * that instance and exits with 0. "%cmd%exit%cmd%" ends the running instance, so each test closes
 * what it started. Texts are counted from the start of every test because init deletes the trace
 * file first.
 */
#include "pixmoor_process.h"

#include <QTest>
#include <csignal>

using namespace testing;

class PixmoorStartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Without this, texts from an earlier test would shift every index that waitForTexts and at()
    // use.
    void init() { QFile::remove(traceFile()); }

    void laterStartsDeliverTheirCommandLinesByteForByte()
    {
        auto first = startPixmoor({});
        QVERIFY(waitForTexts(1));
        QCOMPARE(receivedTexts().at(0), QByteArray()); // its own, empty command line

        const QString spaced = QStringLiteral("/tmp/my pics/Ærø ö/sea side.png");
        QCOMPARE(relay({spaced}), 0);
        QCOMPARE(relay({}), 0);
        QCOMPARE(relay({QStringLiteral("two words"), QStringLiteral("three")}), 0);
        QVERIFY(waitForTexts(4));
        const QList<QByteArray> texts = receivedTexts();
        QCOMPARE(texts.at(1), spaced.toUtf8());
        // A later start with no arguments delivers a single zero byte, which keeps it apart from
        // the first instance's empty text at index 0.
        QCOMPARE(texts.at(2), QByteArray(1, '\0'));
        // Separate arguments arrive joined by single spaces, so the boundary inside "two words" is
        // not kept.
        QCOMPARE(texts.at(3), QByteArray("two words three"));
        QCOMPARE(first->state(), QProcess::Running);

        QCOMPARE(relay({QStringLiteral("%cmd%exit%cmd%")}), 0);
        QVERIFY(first->waitForFinished(10000));
        QCOMPARE(first->exitCode(), 0);
    }

    void aStartDuringStartUpIsNotLost()
    {
        const QString path = QStringLiteral("/tmp/early bird.png");
        auto first = startPixmoor({});
        QVERIFY(first->waitForStarted());
        auto second = startPixmoor({path});
        QVERIFY(waitForTexts(2));
        // Whichever won the lock, the path reached the running instance and only one stays.
        QVERIFY(receivedTexts().contains(path.toUtf8()));
        // The loser ends once the winner has answered; only then is it told which is which.
        QTRY_VERIFY_WITH_TIMEOUT(first->state() == QProcess::NotRunning ||
                                     second->state() == QProcess::NotRunning,
                                 15000);
        // The survivor is whichever process is still running, so the checks below hold whichever
        // start won the lock.
        QProcess* survivor = first->state() == QProcess::Running ? first.get() : second.get();
        QProcess* gone = survivor == first.get() ? second.get() : first.get();
        QCOMPARE(gone->state(), QProcess::NotRunning);
        QCOMPARE(gone->exitCode(), 0);
        QCOMPARE(survivor->state(), QProcess::Running);
        survivor->kill();
        survivor->waitForFinished();
    }

    void aKilledInstanceDoesNotBlockTheNextStart()
    {
        auto first = startPixmoor({});
        QVERIFY(waitForTexts(1));
        ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
        QVERIFY(first->waitForFinished(5000));

        auto next = startPixmoor({});
        QVERIFY(waitForTexts(2)); // it parsed its own command line: it is the first instance now
        // The pause lets a start that wrongly took itself for a later one exit and show up as not
        // running.
        QTest::qWait(300);
        QCOMPARE(next->state(), QProcess::Running);
        QCOMPARE(relay({QStringLiteral("/after/crash.png")}), 0);
        QVERIFY(waitForTexts(3));
        QCOMPARE(receivedTexts().at(2), QByteArray("/after/crash.png"));
        QCOMPARE(relay({QStringLiteral("%cmd%exit%cmd%")}), 0);
        QVERIFY(next->waitForFinished(10000));
    }

    void aStartDuringShutdownBecomesTheFirstInstance()
    {
        auto old = startPixmoor({});
        QVERIFY(waitForTexts(1));
        QCOMPARE(relay({QStringLiteral("%cmd%exit%cmd%")}), 0);
        // The old process is still closing (its exit window waits a second), yet the lock is free.
        auto fresh = startPixmoor({});
        // Three texts are old's own line, the exit, and fresh's own line, which proves fresh
        // started as the first instance while old was still closing.
        QVERIFY(waitForTexts(3));
        QVERIFY(old->waitForFinished(10000));
        QTest::qWait(200);
        QCOMPARE(fresh->state(), QProcess::Running);
        QCOMPARE(relay({QStringLiteral("%cmd%exit%cmd%")}), 0);
        QVERIFY(fresh->waitForFinished(10000));
    }

    void aCommandWordAloneDoesNotLeaveAnInvisibleProcess()
    {
        // With no instance running, a lone command word is handled and the process exits with 0
        // instead of staying up with no window.
        auto alone = startPixmoor({QStringLiteral("%cmd%NextAudio%cmd%")});
        QVERIFY(alone->waitForFinished(5000));
        QCOMPARE(alone->exitCode(), 0);
    }

    void quickViewKeepsOneProcessForLaterPaths()
    {
        auto viewer = startPixmoor({QStringLiteral("/tmp/first.png")});
        QVERIFY(waitForTexts(1));
        QCOMPARE(relay({QStringLiteral("/tmp/second.png")}), 0);
        QVERIFY(waitForTexts(2));
        QCOMPARE(receivedTexts().at(1), QByteArray("/tmp/second.png"));
        QCOMPARE(viewer->state(), QProcess::Running);

        // "exit" ends the viewer, window and process, so the next start is a first instance.
        QCOMPARE(relay({QStringLiteral("%cmd%exit%cmd%")}), 0);
        QVERIFY(viewer->waitForFinished(10000));
        QCOMPARE(viewer->exitStatus(), QProcess::NormalExit);
        QCOMPARE(viewer->exitCode(), 0);
        auto next = startPixmoor({QStringLiteral("/tmp/third.png")});
        QVERIFY(waitForTexts(4));
        QCOMPARE(receivedTexts().at(3), QByteArray("/tmp/third.png"));
        QCOMPARE(relay({QStringLiteral("%cmd%exit%cmd%")}), 0);
        QVERIFY(next->waitForFinished(10000));
    }

    void laterStartLoadsNoHeavyLibraries()
    {
        QProcess ldd;
        // ldd lists the shared libraries pixmoor loads, so the check covers its dynamic links
        // only, before any code runs.
        ldd.start(QStringLiteral("ldd"), {pixmoorPath()});
        QVERIFY(ldd.waitForFinished());
        const QByteArray libraries = ldd.readAllStandardOutput();
        QVERIFY(libraries.contains("libQt6Core"));
        for (const char* heavy :
             {"libQt6Widgets", "libQt6Gui", "libQt6Network", "libvips", "libgst"})
            QVERIFY2(!libraries.contains(heavy), heavy);
    }
};

// The test process itself needs no GUI application object, because only the pixmoor child
// processes show anything.
QTEST_GUILESS_MAIN(PixmoorStartupTest)
#include "pixmoor_startup_test.moc"
