/*
 * Edits and reads the text of mimeapps.list line by line, giving back every line it does not set.
 * MergeMimeApps splits the text into lines and, for each default, calls SetInSection twice: once
 * to make the defaults section's value the entry alone, and once to move the entry to the front of
 * the added-associations list. SetInSection finds the section body through SectionBody, rewrites a
 * matching key in place or inserts a new key line, and appends the section first when it is
 * absent. DefaultInMimeApps reads back the first entry of a type's default line.
 */
#include "xdg_mimeapps.h"

#include <QStringList>
#include <functional>

namespace ks::platform {
namespace {

const QString kDefaults = QStringLiteral("Default Applications");
const QString kAdded = QStringLiteral("Added Associations");

// A header is any trimmed line framed by brackets, whatever its name; SectionBody uses this to
// find where a body stops.
bool IsHeader(const QString& line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
}

bool IsHeaderOf(const QString& line, const QString& section)
{
    return line.trimmed() == QLatin1Char('[') + section + QLatin1Char(']');
}

// The key of a "key=value" line; empty for comments, blanks and headers.
QString KeyOf(const QString& line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char('#')) || IsHeader(t))
        return {};
    // Only the first '=' splits the line, so a key never holds '='; a line with no '=' yields an
    // empty key.
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : t.left(eq).trimmed();
}

QString ValueOf(const QString& line)
{
    // Comments and headers are not checked here; callers only pass lines whose key has already
    // matched.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1).trimmed();
}

// First and one-past-last line of the section's body; {-1, -1} when it is missing.
std::pair<qsizetype, qsizetype> SectionBody(const QStringList& lines, const QString& section)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!IsHeaderOf(lines[i], section))
            continue;
        qsizetype end = i + 1;
        while (end < lines.size() && !IsHeader(lines[end]))
            ++end;
        return {i + 1, end};
    }
    return {-1, -1};
}

void SetInSection(QStringList& lines, const QString& section, const QString& key,
                  const std::function<QString(const QString& oldValue)>& value)
{
    auto [begin, end] = SectionBody(lines, section);
    // For an absent section, trailing blank lines are dropped, one blank line separates it from
    // any text before it, and the header goes last, so the empty body sits at the end and the key
    // is appended straight after the header.
    if (begin < 0) {
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
            lines.removeLast();
        if (!lines.isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']');
        begin = end = lines.size();
    }
    for (qsizetype i = begin; i < end; ++i) {
        if (KeyOf(lines[i]) == key) {
            lines[i] = key + QLatin1Char('=') + value(ValueOf(lines[i]));
            return;
        }
    }
    // After the section's last line that is not blank, so a blank line before the next
    // section stays where it was.
    qsizetype at = end;
    while (at > begin && lines[at - 1].trimmed().isEmpty())
        --at;
    lines.insert(at, key + QLatin1Char('=') + value(QString()));
}

} // namespace

QString MergeMimeApps(const QString& text, const QList<MimeDefault>& defaults)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final newline leaves one empty piece; it comes back at the end.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Empty text becomes no lines at all above, so the first section added gets no blank line
    // before it.
    for (const MimeDefault& d : defaults) {
        SetInSection(lines, kDefaults, d.mimeType,
                     [&](const QString&) { return d.desktopId + QLatin1Char(';'); });
        SetInSection(lines, kAdded, d.mimeType, [&](const QString& old) {
            // Example: old value "x;y;" with entry y splits to x and y, drops y, and prepends it,
            // giving "y;x;"; doubled semicolons leave no empty pieces.
            QStringList ids = old.split(QLatin1Char(';'), Qt::SkipEmptyParts);
            ids.removeAll(d.desktopId);
            ids.prepend(d.desktopId);
            return ids.join(QLatin1Char(';')) + QLatin1Char(';');
        });
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString DefaultInMimeApps(const QString& text, const QString& mimeType)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    const auto [begin, end] = SectionBody(lines, kDefaults);
    // begin is -1 when the section is missing, so the i >= 0 test ends the loop at once; the first
    // matching line wins, and an empty value yields an empty string.
    for (qsizetype i = begin; i >= 0 && i < end; ++i) {
        if (KeyOf(lines[i]) == mimeType)
            return ValueOf(lines[i]).split(QLatin1Char(';'), Qt::SkipEmptyParts).value(0);
    }
    return {};
}

} // namespace ks::platform
