/*
 * Splits a script into numbered entries and reads the wait a delay line asks for.
 */
#include "script_lines.h"

namespace pixmoor {

namespace {
const QLatin1String kDelay("delay:");
}

QStringList ScriptEntries(const QString& script)
{
    // The empty first entry makes entry i the script's line i; for example, "a\r\nb" gives "",
    // "a", "b".
    QStringList entries{QString()};
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        entries << line;
    }
    return entries;
}

bool IsDelayLine(const QString& line)
{
    // The match ignores case, so "DELAY: 50" counts as a delay line.
    return line.startsWith(kDelay, Qt::CaseInsensitive);
}

std::optional<int> DelayOf(const QString& line)
{
    if (!IsDelayLine(line))
        return std::nullopt;
    bool ok = false;
    const qlonglong value = line.mid(kDelay.size()).trimmed().toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    // For example, a value of 90000000 becomes 86400000.
    return static_cast<int>(std::min<qlonglong>(value, kLongestDelayMs));
}

} // namespace pixmoor
