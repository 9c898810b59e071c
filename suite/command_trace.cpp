/*
 * Appends every received command text, hex-encoded, to the file named by KELBRIN_TRACE_COMMANDS,
 * which is read once per process.
 */
#include "command_trace.h"

#include <QFile>

namespace ks {

void TraceCommand(const QString& program, const QString& text)
{
    static const QString target = qEnvironmentVariable("KELBRIN_TRACE_COMMANDS");
    if (target.isEmpty())
        return;
    QFile file(target);
    if (!file.open(QIODevice::Append | QIODevice::WriteOnly))
        return;
    file.write(program.toUtf8() + ' ' + text.toUtf8().toHex() + '\n');
}

} // namespace ks
