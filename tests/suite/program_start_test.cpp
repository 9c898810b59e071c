// The real pixmoor and tunmoor executables, started with a settings file that is not a file or
// is damaged, and relayed a command line longer than the relay carries.

#include "platform/process/relay_socket.h"
#include "suite/settings_store.h"
#include "traced_program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <tuple>

namespace {

using traced::executable;
using traced::handledCount;
using traced::start;
using traced::traceFile;

// A later start, run to its end; its exit code, or -1 when it did not end.
int laterStart(const QString& name, const QStringList& arguments, QByteArray* errors = nullptr)
{
    auto process = start(name, arguments);
    if (!process->waitForFinished(30000))
        return -1;
    if (errors)
        *errors = process->readAllStandardError();
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
}

// Starts the program, waits until it has handled its own command line, relays "exit" and
// returns what it wrote to standard error; nothing when a step fails.
std::optional<QByteArray> startAndExit(const QString& name, const QString& traceName)
{
    auto first = start(name, {});
    if (!QTest::qWaitFor([&] { return handledCount(traceName) == 1; }, 30000) ||
        laterStart(name, {QStringLiteral("%cmd%exit%cmd%")}) != 0 ||
        !first->waitForFinished(30000) || first->exitCode() != 0)
        return std::nullopt;
    return first->readAllStandardError();
}

void addProgramRows()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("traceName");
    QTest::addColumn<QString>("application");
    QTest::addColumn<bool>("savesOnExit");
    QTest::newRow("pixmoor") << "pixmoor"
                             << "pixmoor"
                             << "Pixmoor" << false;
    QTest::newRow("tunmoor") << "tunmoor"
                             << "Tunmoor"
                             << "Tunmoor" << true;
}

} // namespace

class ProgramStartTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        QFile::remove(traceFile());
        QDir(ks::SettingsFolder()).removeRecursively();
    }

    void aSettingsFileThatIsAFifoDoesNotStopTheStart_data() { addProgramRows(); }
    void aSettingsFileThatIsAFifoDoesNotStopTheStart()
    {
        QFETCH(QString, name);
        QFETCH(QString, traceName);
        QFETCH(QString, application);
        QFETCH(bool, savesOnExit);
        const QString fifo = ks::SettingsFilePath(application);
        QVERIFY(QDir().mkpath(ks::SettingsFolder()));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

        // It handles its own (empty) command line only once its settings are read.
        const std::optional<QByteArray> ran = startAndExit(name, traceName);
        QVERIFY2(ran, "the program did not get through its start-up and a relayed exit");
        const QByteArray errors = *ran;
        if (savesOnExit) {
            // Its window place could not be saved on the way out: said, not lost silently.
            const QByteArray said =
                "Settings cannot be saved: " + fifo.toUtf8() + " is not a regular file";
            QVERIFY2(errors.contains(said), errors.constData());
        }
        const QFileInfo left(fifo);
        QVERIFY(left.exists() && !left.isFile() && !left.isDir());
    }

    void aDamagedSettingsFileIsLeftAsItIsAndSaidOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("traceName");
        QTest::addColumn<QString>("application");
        QTest::addColumn<bool>("savesOnExit");
        QTest::addColumn<QByteArray>("content");
        QByteArray large = "[SettingsColor]\nSkinDesign=3\n[SettingsWindows]\nsMainLeft=15\n";
        while (large.size() < 20 * 1024 * 1024)
            large += "[Bulk" + QByteArray::number(large.size()) +
                     "]\nk=" + QByteArray(1 << 20, 'x') + '\n';
        QByteArray binary = "[SettingsColor]\nSkinDesign=3\n";
        for (int i = 0; i < 4096; ++i)
            binary += char(i * 7);
        for (const auto& [name, traceName, application, savesOnExit] :
             {std::tuple{"pixmoor", "pixmoor", "Pixmoor", false},
              std::tuple{"tunmoor", "Tunmoor", "Tunmoor", true}}) {
            QTest::addRow("%s, 20 MB", name)
                << name << traceName << application << savesOnExit << large;
            QTest::addRow("%s, binary", name)
                << name << traceName << application << savesOnExit << binary;
        }
    }
    void aDamagedSettingsFileIsLeftAsItIsAndSaidOnce()
    {
        QFETCH(QString, name);
        QFETCH(QString, traceName);
        QFETCH(QString, application);
        QFETCH(bool, savesOnExit);
        QFETCH(QByteArray, content);
        const QString path = ks::SettingsFilePath(application);
        QVERIFY(QDir().mkpath(ks::SettingsFolder()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
        file.close();

        const std::optional<QByteArray> ran = startAndExit(name, traceName);
        QVERIFY2(ran, "the program did not get through its start-up and a relayed exit");
        const QByteArray errors = *ran;
        // Said when its window place cannot be saved on the way out, and only once.
        QVERIFY2(errors.count("Settings cannot be saved: " + path.toUtf8()) ==
                     (savesOnExit ? 1 : 0),
                 errors.constData());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == content);
    }

    void anOverLongLaterStartSaysWhyAndFails_data() { addProgramRows(); }
    void anOverLongLaterStartSaysWhyAndFails()
    {
        QFETCH(QString, name);
        QFETCH(QString, traceName);
        auto first = start(name, {});
        QVERIFY(QTest::qWaitFor([&] { return handledCount(traceName) == 1; }, 30000));

        // Ten arguments, each under the kernel's 128 KiB limit for one argument.
        QStringList arguments;
        for (int i = 0; i < 10; ++i)
            arguments << QString(120000, QLatin1Char(char('a' + i)));
        QVERIFY(arguments.join(QLatin1Char(' ')).size() >
                qsizetype(ks::platform::kRelayMaxPayload));
        QByteArray errors;
        const int exitCode = laterStart(name, arguments, &errors);
        QVERIFY2(exitCode > 0, qPrintable(QString::number(exitCode)));
        QVERIFY2(errors.contains(name.toUtf8() + ": the command line is 1200009 bytes long, more "
                                                 "than the 1048576 bytes"),
                 errors.constData());

        // The running instance never saw it and still answers.
        QCOMPARE(laterStart(name, {}), 0);
        QVERIFY(QTest::qWaitFor([&] { return handledCount(traceName) == 2; }, 30000));
        QCOMPARE(laterStart(name, {QStringLiteral("%cmd%exit%cmd%")}), 0);
        QVERIFY(first->waitForFinished(30000));
        QCOMPARE(handledCount(traceName), 3);
    }
};

QTEST_GUILESS_MAIN(ProgramStartTest)
#include "program_start_test.moc"
