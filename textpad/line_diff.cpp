#include "line_diff.h"

#include <QHash>
#include <algorithm>

namespace ink {
namespace {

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

// Myers' difference over whole lines of the two middles; empty when the texts differ in more
// than `maxEdits` lines.
std::vector<TextHunk> lineHunks(const QString& from, const QString& to, qsizetype head,
                                qsizetype fromEnd, qsizetype toEnd, int maxEdits)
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

    const int offset = maxEdits + 1;
    std::vector<int> v(2 * offset + 1, 0);
    std::vector<std::vector<int>> trace;
    int edits = -1;
    for (int d = 0; d <= maxEdits && edits < 0; ++d) {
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
        return {};

    // Walk back to the matched line pairs, then turn the gaps between them into hunks.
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
    std::vector<TextHunk> hunks;
    int nextI = 0;
    int nextJ = 0;
    for (const auto& [mi, mj] : matched) {
        if (mi > nextI || mj > nextJ)
            hunks.push_back({fromAt(nextI), fromAt(mi), toAt(nextJ), toAt(mj)});
        nextI = mi + 1;
        nextJ = mj + 1;
    }
    return hunks;
}

} // namespace

std::vector<TextHunk> DiffTexts(const QString& from, const QString& to, DiffLimits limits)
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
    if (fromEnd == head && toEnd == head)
        return {};

    std::vector<TextHunk> hunks;
    if (fromEnd - head >= limits.lineDiffFrom && toEnd - head >= limits.lineDiffFrom) {
        // Lines are compared whole: the shared tail is taken to start after a line break, so
        // a line deleted or added whole is one line of the stretch, not the end of the line
        // before it joined to the start of its own.
        const qsizetype lineEnd = from.indexOf(QLatin1Char('\n'), fromEnd);
        const qsizetype widen = lineEnd < 0 ? tail : lineEnd + 1 - fromEnd;
        hunks = lineHunks(from, to, head, fromEnd + widen, toEnd + widen, limits.maxLineEdits);
    }
    if (hunks.empty())
        hunks.push_back({head, fromEnd, head, toEnd});
    return hunks;
}

} // namespace ink
