#include "text_delta.h"

#include <QHash>
#include <algorithm>

namespace ink {
namespace {

// Below this a text is cheaper kept as it is than compressed.
constexpr qsizetype kCompressFrom = 512;
// Middles shorter than this stay one span; a line diff would not pay for itself.
constexpr qsizetype kLineDiffFrom = 4096;
// More line edits than this between two snapshots: one span is as good.
constexpr int kMaxLineEdits = 256;

struct Line {
    qsizetype start;
    qsizetype length;
    size_t hash;
};

std::vector<Line> splitLines(const QString& text, qsizetype begin, qsizetype end)
{
    std::vector<Line> lines;
    qsizetype start = begin;
    while (start < end) {
        qsizetype stop = text.indexOf(QLatin1Char('\n'), start);
        stop = stop < 0 || stop >= end ? end : stop + 1;
        lines.push_back({start, stop - start, qHash(QStringView(text).mid(start, stop - start))});
        start = stop;
    }
    return lines;
}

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
    const qsizetype shorter = std::min(from.size(), to.size());
    const QChar* a = from.constData();
    const QChar* b = to.constData();
    qsizetype head = 0;
    while (head < shorter && a[head] == b[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && a[from.size() - 1 - tail] == b[to.size() - 1 - tail])
        ++tail;
    const qsizetype fromEnd = from.size() - tail;
    const qsizetype toEnd = to.size() - tail;

    TextDelta delta;
    if (fromEnd - head >= kLineDiffFrom && toEnd - head >= kLineDiffFrom)
        addLineSpans(delta.m_spans, from, to, head, fromEnd, toEnd);
    if (delta.m_spans.empty() && (fromEnd > head || toEnd > head)) {
        delta.m_spans.push_back({head, head, PackedText(from.mid(head, fromEnd - head)),
                                 PackedText(to.mid(head, toEnd - head))});
    }
    return delta;
}

// Myers' difference over whole lines of the two middles; leaves `spans` empty when the
// texts differ in too many places for it to pay.
void TextDelta::addLineSpans(std::vector<Span>& spans, const QString& from, const QString& to,
                             qsizetype head, qsizetype fromEnd, qsizetype toEnd)
{
    // Widen to whole lines, so the line lists line up on both sides.
    const qsizetype start = head == 0 ? 0 : from.lastIndexOf(QLatin1Char('\n'), head - 1) + 1;
    const std::vector<Line> x = splitLines(from, start, fromEnd);
    const std::vector<Line> y = splitLines(to, start, toEnd);
    const int n = static_cast<int>(x.size());
    const int m = static_cast<int>(y.size());
    const auto same = [&](int i, int j) {
        return x[i].hash == y[j].hash && x[i].length == y[j].length &&
               QStringView(from).mid(x[i].start, x[i].length) ==
                   QStringView(to).mid(y[j].start, y[j].length);
    };

    const int offset = kMaxLineEdits + 1;
    std::vector<int> v(2 * offset + 1, 0);
    std::vector<std::vector<int>> trace;
    int edits = -1;
    for (int d = 0; d <= kMaxLineEdits && edits < 0; ++d) {
        trace.push_back(v);
        for (int k = -d; k <= d; k += 2) {
            int i = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1]))
                        ? v[offset + k + 1]
                        : v[offset + k - 1] + 1;
            int j = i - k;
            while (i < n && j < m && same(i, j)) {
                ++i;
                ++j;
            }
            v[offset + k] = i;
            if (i >= n && j >= m) {
                edits = d;
                break;
            }
        }
    }
    if (edits < 0)
        return;

    // Walk back to the matched line pairs, then turn the gaps between them into spans.
    std::vector<std::pair<int, int>> matched;
    int i = n;
    int j = m;
    for (int d = edits; d > 0; --d) {
        const std::vector<int>& before = trace[d];
        const int k = i - j;
        const int previousK =
            (k == -d || (k != d && before[offset + k - 1] < before[offset + k + 1])) ? k + 1
                                                                                     : k - 1;
        const int previousI = before[offset + previousK];
        const int previousJ = previousI - previousK;
        while (i > previousI && j > previousJ)
            matched.emplace_back(--i, --j);
        i = previousI;
        j = previousJ;
    }
    while (i > 0 && j > 0)
        matched.emplace_back(--i, --j);
    std::reverse(matched.begin(), matched.end());
    matched.emplace_back(n, m); // a sentinel past both ends

    const auto fromAt = [&](int line) { return line < n ? x[line].start : fromEnd; };
    const auto toAt = [&](int line) { return line < m ? y[line].start : toEnd; };
    int nextI = 0;
    int nextJ = 0;
    for (const auto& [mi, mj] : matched) {
        if (mi > nextI || mj > nextJ) {
            const qsizetype fromPos = fromAt(nextI);
            const qsizetype toPos = toAt(nextJ);
            spans.push_back({fromPos, toPos, PackedText(from.mid(fromPos, fromAt(mi) - fromPos)),
                             PackedText(to.mid(toPos, toAt(mj) - toPos))});
        }
        nextI = mi + 1;
        nextJ = mj + 1;
    }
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
