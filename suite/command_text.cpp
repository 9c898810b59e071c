/*
 * Parses relay texts into a command word and an image path, and builds the byte form of a command
 * line. SplitMarked scans with 1-based positions: the first marker sets start just past itself,
 * the second sets end, and the text between them is cut out.
 */
#include "command_text.h"

namespace ks {

QString SplitMarked(const QString& text, const QString& marker)
{
    // Positions count from 1, as the relay's marker rule is written.
    qsizetype start = 0;
    qsizetype end = 0;
    const qsizetype length = text.size();
    for (qsizetype p = 1; p <= length; ++p) {
        if (QStringView(text).mid(p - 1, marker.size()) != marker)
            continue;
        if (start > 0) {
            // For "%cmd%exit%cmd%", start is 6 and the second marker is at 10, so end is 11 and
            // the cut is mid(5, 4), which is "exit".
            end = p + 1;
            break;
        }
        start = p + marker.size();
    }
    // Fewer than two markers leaves end at 0 and gives an empty result; adjacent markers give an
    // empty cut.
    if (start <= 0 || end <= 0 || start >= end)
        return {};
    return text.mid(start - 1, end - start - 1);
}

CommandText ParseCommandText(const QString& text)
{
    CommandText result;
    // Only a text that begins with the marker is a command; any other text, even one with markers
    // later on, is a path as a whole.
    if (!text.startsWith(kCmdMarker)) {
        result.path = text;
        return result;
    }
    result.isCommand = true;
    result.word = SplitMarked(text, kCmdMarker);
    result.path = SplitMarked(text, kImgMarker);
    return result;
}

QByteArray CommandLineBytes(const QStringList& arguments)
{
    QByteArray bytes = arguments.join(QLatin1Char(' ')).toUtf8();
    // A single zero byte rather than nothing, so an argument-less start still sends something;
    // IsEmptyStartText recognises it.
    if (bytes.isEmpty())
        bytes = QByteArray(1, '\0');
    return bytes;
}

QByteArray CommandLineBytes(int argc, char** argv)
{
    QByteArray bytes;
    // Starts at 1 to skip the program name; each argument is appended as raw bytes, not
    // re-encoded.
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            bytes += ' ';
        bytes += argv[i];
    }
    if (bytes.isEmpty())
        bytes = QByteArray(1, '\0');
    return bytes;
}

} // namespace ks
