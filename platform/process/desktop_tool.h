#pragma once
// Running one of the desktop's command-line tools (gsettings, xdg-mime, update-mime-database,
// ...) and saying in words why it did not do its work.

#include <QString>
#include <QStringList>

namespace ks::platform {

// Runs the tool found on PATH with no input, waiting at most timeoutMs. Answers an empty text
// when it ran and exited 0, else why: "<tool> is not installed", "<tool> did not finish" or
// "<tool> failed", followed by the first line it wrote to its error output. With output, the
// tool's standard output, trimmed.
QString RunDesktopTool(const QString& tool, const QStringList& arguments, QString* output,
                       int timeoutMs);

} // namespace ks::platform
