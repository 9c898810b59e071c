/*
 * Edits and reads mimeapps.list text as a list of byte lines, so bytes outside the entries it
 * changes pass through untouched. SectionBody finds a group's lines, and SetInSection rewrites or
 * adds one key there through a callback that receives the old value. MergeMimeApps applies
 * SetInSection to both groups for each requested type. DefaultInMimeApps uses the same helpers to
 * read a default back.
 */
#include "xdg_mimeapps.h"

#include <QByteArrayList>
#include <functional>

namespace ks::platform {
namespace {

const QByteArray kDefaults = QByteArrayLiteral("Default Applications");
const QByteArray kAdded = QByteArrayLiteral("Added Associations");

bool IsHeader(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    return t.startsWith('[') && t.endsWith(']');
}

bool IsHeaderOf(const QByteArray& line, const QByteArray& section)
{
    return line.trimmed() == '[' + section + ']';
}

// The key of a "key=value" line; empty for comments, blanks and headers.
QByteArray KeyOf(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    if (t.isEmpty() || t.startsWith('#') || IsHeader(t))
        return {};
    const qsizetype eq = t.indexOf('=');
    // A line without '=' has an empty key, so it never matches a type.
    return eq < 0 ? QByteArray() : t.left(eq).trimmed();
}

QByteArray ValueOf(const QByteArray& line)
{
    const qsizetype eq = line.indexOf('=');
    // The value is everything after the first '=', so an '=' inside the value stays part of it.
    return eq < 0 ? QByteArray() : line.mid(eq + 1).trimmed();
}

// First and one-past-last line of the section's body; {-1, -1} when it is missing.
std::pair<qsizetype, qsizetype> SectionBody(const QByteArrayList& lines, const QByteArray& section)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!IsHeaderOf(lines[i], section))
            continue;
        qsizetype end = i + 1;
        // The body runs to the next header of any group, or to the end, with blank lines and
        // comments included.
        while (end < lines.size() && !IsHeader(lines[end]))
            ++end;
        return {i + 1, end};
    }
    return {-1, -1};
}

void SetInSection(QByteArrayList& lines, const QByteArray& section, const QByteArray& key,
                  const std::function<QByteArray(const QByteArray& oldValue)>& value)
{
    auto [begin, end] = SectionBody(lines, section);
    // A missing group goes at the end. Trailing blank lines are dropped, one blank line separates
    // the group from earlier text, and its empty body starts right after the new header.
    if (begin < 0) {
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
            lines.removeLast();
        if (!lines.isEmpty())
            lines << QByteArray();
        lines << '[' + section + ']';
        begin = end = lines.size();
    }
    for (qsizetype i = begin; i < end; ++i) {
        if (KeyOf(lines[i]) == key) {
            // Only the first matching key in the body is rewritten, and that line loses its
            // original spacing around '='.
            lines[i] = key + '=' + value(ValueOf(lines[i]));
            return;
        }
    }
    // After the section's last line that is not blank, so a blank line before the next
    // section stays where it was.
    qsizetype at = end;
    while (at > begin && lines[at - 1].trimmed().isEmpty())
        --at;
    lines.insert(at, key + '=' + value(QByteArray()));
}

} // namespace

QByteArray MergeMimeApps(const QByteArray& text, const QList<MimeDefault>& defaults)
{
    QByteArrayList lines = text.split('\n');
    // A final newline leaves one empty piece; it comes back at the end.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const MimeDefault& d : defaults) {
        const QByteArray type = d.mimeType.toUtf8();
        const QByteArray id = d.desktopId.toUtf8();
        // The old value is ignored here: the default becomes this entry alone.
        SetInSection(lines, kDefaults, type, [&](const QByteArray&) { return id + ';'; });
        // Example: an old value of a.desktop;ours.desktop; with id ours.desktop gives
        // ours.desktop;a.desktop; so the id appears once and first.
        SetInSection(lines, kAdded, type, [&](const QByteArray& old) {
            QByteArrayList ids{id};
            for (const QByteArray& other : old.split(';')) {
                if (!other.isEmpty() && other != id)
                    ids << other;
            }
            return ids.join(';') + ';';
        });
    }
    // A newline is always added at the end, so input that lacked a final newline gains one.
    return lines.join('\n') + '\n';
}

QString DefaultInMimeApps(const QByteArray& text, const QString& mimeType)
{
    const QByteArrayList lines = text.split('\n');
    const QByteArray type = mimeType.toUtf8();
    const auto [begin, end] = SectionBody(lines, kDefaults);
    // The i >= 0 test covers a missing group, for which SectionBody returns -1 as both bounds.
    for (qsizetype i = begin; i >= 0 && i < end; ++i) {
        if (KeyOf(lines[i]) == type) {
            // The first non-empty id is returned. A key with an empty list gives an empty result
            // without looking at later lines.
            for (const QByteArray& id : ValueOf(lines[i]).split(';')) {
                if (!id.isEmpty())
                    return QString::fromUtf8(id);
            }
            return {};
        }
    }
    return {};
}

} // namespace ks::platform
