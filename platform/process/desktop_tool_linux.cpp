/*
 * Runs a tool found on PATH, waits for it, and turns the outcome into a short reason for the user,
 * or an empty string on success.
 */
#include "desktop_tool.h"

#include <QProcess>
#include <QStandardPaths>

namespace ks::platform {

QString RunDesktopTool(const QString& tool, const QStringList& arguments, QString* output,
                       int timeoutMs)
{
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty())
        return tool + QStringLiteral(" is not installed");
    QProcess process;
    // Input comes from the null device, so a tool that reads it sees end of file instead of
    // waiting out the timeout.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(path, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        // Killed and waited for, so the process does not outlive the call.
        process.kill();
        process.waitForFinished();
        return tool + QStringLiteral(" did not finish");
    }
    // Output is filled even when the tool then counts as failed.
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // Only the first line of error output is kept.
        const QString why = QString::fromLocal8Bit(process.readAllStandardError())
                                .trimmed()
                                .section(QLatin1Char('\n'), 0, 0);
        return tool + QStringLiteral(" failed") +
               (why.isEmpty() ? QString() : QStringLiteral(": ") + why);
    }
    return {};
}

} // namespace ks::platform
