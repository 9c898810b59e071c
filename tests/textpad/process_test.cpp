// Two real inkmoor processes, each opening its own file: every start is its own window.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

QString windowsNamed(const QString& name)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--name"), name});
    search.waitForFinished(10000);
    return QString::fromUtf8(search.readAllStandardOutput()).trimmed();
}

bool waitForWindow(const QString& name, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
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
        QVERIFY(waitForWindow(QStringLiteral("\\(first note\\.txt\\)"), 15000));
        two.start(program, {second});
        QVERIFY(two.waitForStarted());
        QVERIFY(waitForWindow(QStringLiteral("\\(second\\.txt\\)"), 15000));
        // The second start neither relayed nor ended: both run, each with its own window.
        QCOMPARE(one.state(), QProcess::Running);
        QCOMPARE(two.state(), QProcess::Running);
        const QString version =
            QStringLiteral(KELBRIN_VERSION).replace(QLatin1Char('.'), QStringLiteral("\\."));
        QVERIFY(!windowsNamed(
                     QStringLiteral("^Inkmoor Studio - v%1 \\(first note\\.txt\\)$").arg(version))
                     .isEmpty());

        // Ended from outside, as a session logout would.
        for (QProcess* process : {&one, &two}) {
            process->terminate();
            QVERIFY(process->waitForFinished(10000));
        }
    }
};

QTEST_GUILESS_MAIN(ProcessTest)
#include "process_test.moc"
