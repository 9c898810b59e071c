#pragma once
// Starts the real pixmoor executable for cross-process tests and reads the command texts it
// reports through KELBRIN_TRACE_COMMANDS.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace testing {

inline QString pixmoorPath()
{
    return qEnvironmentVariable("KELBRIN_BIN_DIR") + QStringLiteral("/pixmoor");
}

inline QString traceFile()
{
    return QDir::tempPath() + QStringLiteral("/pixmoor-trace.txt");
}

// Every command text pixmoor has received, in order, as raw bytes.
inline QList<QByteArray> receivedTexts()
{
    QList<QByteArray> texts;
    QFile file(traceFile());
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("pixmoor "))
            texts << QByteArray::fromHex(line.mid(8));
    }
    return texts;
}

inline bool waitForTexts(qsizetype count, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (receivedTexts().size() < count) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

inline std::unique_ptr<QProcess> startPixmoor(const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KELBRIN_TRACE_COMMANDS"), traceFile());
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(pixmoorPath(), arguments);
    return process;
}

// A later start: runs to its end and returns its exit code.
inline int relay(const QStringList& arguments)
{
    auto process = startPixmoor(arguments);
    if (!process->waitForFinished(10000))
        return -1;
    return process->exitCode();
}

} // namespace testing
