#include "text_delta.h"

#include "textpad/line_diff.h"

namespace ink {
namespace {

// Below this a text is cheaper kept as it is than compressed.
constexpr qsizetype kCompressFrom = 512;
// Middles shorter than this stay one span; a line diff would not pay for itself. More line
// edits than the limit between two snapshots: one span is as good.
constexpr DiffLimits kDeltaLimits{4096, 256};

} // namespace

PackedText::PackedText(const QString& text) : m_size(text.size())
{
    if (text.size() < kCompressFrom) {
        m_plain = text;
        return;
    }
    // Raw UTF-16 units, so a span that cuts a surrogate pair still comes back intact.
    const QByteArray raw(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    m_compressed = qCompress(raw, 1);
    m_compressed.squeeze(); // the compressor's buffer is sized for the worst case
    m_isCompressed = true;
}

QString PackedText::text() const
{
    if (!m_isCompressed)
        return m_plain;
    const QByteArray raw = qUncompress(m_compressed);
    return QString(reinterpret_cast<const QChar*>(raw.constData()), raw.size() / 2);
}

qint64 PackedText::bytes() const
{
    return m_isCompressed ? m_compressed.size() : m_plain.size() * 2;
}

TextDelta TextDelta::between(const QString& from, const QString& to)
{
    TextDelta delta;
    for (const TextHunk& hunk : DiffTexts(from, to, kDeltaLimits)) {
        delta.m_spans.push_back({hunk.fromPos, hunk.toPos,
                                 PackedText(from.mid(hunk.fromPos, hunk.fromEnd - hunk.fromPos)),
                                 PackedText(to.mid(hunk.toPos, hunk.toEnd - hunk.toPos))});
    }
    return delta;
}

TextDelta TextDelta::ofEdit(const QString& removed, const TextEdit& edit)
{
    TextDelta delta;
    if (edit.removed > 0 || !edit.inserted.isEmpty()) {
        delta.m_spans.push_back(
            {edit.pos, edit.pos, PackedText(removed), PackedText(edit.inserted)});
    }
    return delta;
}

std::vector<TextEdit> TextDelta::edits(bool forward) const
{
    std::vector<TextEdit> out;
    out.reserve(m_spans.size());
    for (auto span = m_spans.rbegin(); span != m_spans.rend(); ++span) {
        if (forward)
            out.push_back({span->fromPos, span->removed.size(), span->inserted.text()});
        else
            out.push_back({span->toPos, span->inserted.size(), span->removed.text()});
    }
    return out;
}

void ApplyEdits(QString& text, const std::vector<TextEdit>& edits)
{
    for (const TextEdit& edit : edits)
        text.replace(edit.pos, edit.removed, edit.inserted);
}

QString TextDelta::apply(const QString& base, bool forward) const
{
    QString out;
    out.reserve(base.size() + 64);
    qsizetype cursor = 0;
    for (const Span& span : m_spans) {
        const qsizetype at = forward ? span.fromPos : span.toPos;
        const PackedText& gone = forward ? span.removed : span.inserted;
        const PackedText& put = forward ? span.inserted : span.removed;
        out += QStringView(base).mid(cursor, at - cursor);
        out += put.text();
        cursor = at + gone.size();
    }
    out += QStringView(base).mid(cursor);
    return out;
}

QString TextDelta::forward(const QString& from) const
{
    return apply(from, true);
}

QString TextDelta::backward(const QString& to) const
{
    return apply(to, false);
}

qint64 TextDelta::bytes() const
{
    qint64 total = qint64(sizeof(TextDelta));
    for (const Span& span : m_spans)
        total += qint64(sizeof(Span)) + span.removed.bytes() + span.inserted.bytes();
    return total;
}

} // namespace ink
