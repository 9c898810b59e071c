// Real inkmoor processes: every start is its own window, whatever stands at the settings path.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <sys/stat.h>

namespace {

QString windowsNamed(const QString& name)
{
    QProcess search;
    // xdotool treats the name as a regular expression and prints one window id per line, so an
    // empty result means no matching window.
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--name"), name});
    search.waitForFinished(10000);
    return QString::fromUtf8(search.readAllStandardOutput()).trimmed();
}

bool waitForWindow(const QString& name, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Polls every 100 ms until a window appears or the time runs out, since a window appears some
    // time after the process starts.
    while (clock.elapsed() < timeoutMs) {
        if (!windowsNamed(name).isEmpty())
            return true;
        QThread::msleep(100);
    }
    return false;
}

} // namespace

class ProcessTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoProcessesTwoFiles()
    {
        // Without xdotool the windows cannot be found, so the test is skipped rather than failed.
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
        const QString program =
            qEnvironmentVariable("KELBRIN_BIN_DIR") + QStringLiteral("/inkmoor");
        QVERIFY(QFile::exists(program));
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first note.txt"));
        const QString second = dir.filePath(QStringLiteral("second.txt"));
        for (const QString& path : {first, second}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("text of " + path.toUtf8());
        }
        QProcess one;
        QProcess two;
        // The path with a space is handed over unquoted, as two arguments.
        one.start(program, first.split(QLatin1Char(' ')));
        QVERIFY(one.waitForStarted());
        // The parentheses and dot are escaped because the title is matched as a regular
        // expression. A match shows that the program rejoined the two split arguments into the one
        // path.
        QVERIFY(waitForWindow(QStringLiteral("\\(first note\\.txt\\)"), 15000));
        two.start(program, {second});
        QVERIFY(two.waitForStarted());
        QVERIFY(waitForWindow(QStringLiteral("\\(second\\.txt\\)"), 15000));
        // The second start neither relayed nor ended: both run, each with its own window.
        QCOMPARE(one.state(), QProcess::Running);
        QCOMPARE(two.state(), QProcess::Running);
        // Dots in the version are escaped, so the anchored title pattern matches the version text
        // literally.
        const QString version =
            QStringLiteral(KELBRIN_VERSION).replace(QLatin1Char('.'), QStringLiteral("\\."));
        QVERIFY(!windowsNamed(
                     QStringLiteral("^Inkmoor Studio - v%1 \\(first note\\.txt\\)$").arg(version))
                     .isEmpty());

        // Ended from outside, as a session logout would.
        for (QProcess* process : {&one, &two}) {
            // On Unix, terminate() sends SIGTERM, and the process must then end within 10 s.
            process->terminate();
            QVERIFY(process->waitForFinished(10000));
        }
    }

    void aSettingsFileThatIsAFifoDoesNotStopTheStart()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
        const QString program =
            qEnvironmentVariable("KELBRIN_BIN_DIR") + QStringLiteral("/inkmoor");
        const QString folder =
            qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/kelbrin-studio");
        const QString fifo = folder + QStringLiteral("/inkmoor.ini");
        QVERIFY(QDir().mkpath(folder));
        // mkfifo fails if the path already exists, so a settings file left behind makes this check
        // fail before the program starts. Opening a FIFO for reading blocks until a writer
        // appears, and none ever does here.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QTemporaryDir dir;
        const QString note = dir.filePath(QStringLiteral("fifo note.txt"));
        QFile file(note);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("some text");
        file.close();

        QProcess inkmoor;
        // The program's output goes straight into the test log, which helps explain a start-up
        // that hangs.
        inkmoor.setProcessChannelMode(QProcess::ForwardedChannels);
        inkmoor.start(program, {note});
        QVERIFY(inkmoor.waitForStarted());
        const bool shown = waitForWindow(QStringLiteral("\\(fifo note\\.txt\\)"), 30000);
        // Ends the process and removes the FIFO before the verdict. A failed QVERIFY2 returns at
        // once, and checking first would leave the FIFO in the settings folder.
        inkmoor.terminate();
        inkmoor.waitForFinished(10000);
        QVERIFY(QFile::remove(fifo));
        QVERIFY2(shown, "no window: the start-up waits on the settings file");
    }
};

// The test needs no GUI of its own, since the windows it looks for belong to the child processes.
QTEST_GUILESS_MAIN(ProcessTest)
#include "process_test.moc"
