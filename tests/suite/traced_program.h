#pragma once
// The suite's real programs started for cross-process tests, each reporting the command texts
// it handles through KELBRIN_TRACE_COMMANDS ("<program> <hex>" lines) into one file per test
// program.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <memory>

namespace traced {

inline QString traceFile()
{
    return QDir::tempPath() + QLatin1Char('/') + QCoreApplication::applicationName() +
           QStringLiteral("-trace.txt");
}

inline QString executable(const QString& name)
{
    return qEnvironmentVariable("KELBRIN_BIN_DIR") + QLatin1Char('/') + name;
}

// How many command texts the program reporting as traceName has handled.
inline qsizetype handledCount(const QString& traceName)
{
    QFile file(traceFile());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = traceName.toUtf8() + ' ';
    qsizetype count = 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        count += line.startsWith(prefix) ? 1 : 0;
    return count;
}

inline std::unique_ptr<QProcess> start(const QString& name, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KELBRIN_TRACE_COMMANDS"), traceFile());
    process->setProcessEnvironment(env);
    process->start(executable(name), arguments);
    return process;
}

} // namespace traced
