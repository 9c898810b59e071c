#include "line_endings.h"

#include "textpad/line_diff.h"

#include <algorithm>
#include <array>

namespace ink {
namespace {

constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kParagraphSeparator = 0x2029;
constexpr char16_t kFdd0 = 0xFDD0;
constexpr char16_t kFdd1 = 0xFDD1;
constexpr int kKinds = 8;

// Whether `text` holds a break other than "\n". Checked a block at a time without branches
// per character, so the compiler can do many at once: files of plain LF breaks are the
// common case and are scanned whole.
bool isOtherBreak(char16_t c)
{
    // U+2028 and U+2029 differ in the last bit only, as U+FDD0 and U+FDD1 do.
    return c == u'\r' || (c & 0xFFFE) == kLineSeparator || (c & 0xFFFE) == kFdd0;
}

bool hasOtherBreak(const char16_t* text, qsizetype size)
{
    constexpr qsizetype kBlock = 512; // a fixed count, so the loop is unrolled and vectorised
    qsizetype begin = 0;
    for (; begin + kBlock <= size; begin += kBlock) {
        unsigned found = 0;
        for (qsizetype i = 0; i < kBlock; ++i) {
            const char16_t c = text[begin + i];
            found |= unsigned(c == u'\r') | unsigned((c & 0xFFFE) == kLineSeparator) |
                     unsigned((c & 0xFFFE) == kFdd0);
        }
        if (found)
            return true;
    }
    return std::any_of(text + begin, text + size, isOtherBreak);
}

QStringView endingText(LineEnding ending)
{
    static const char16_t texts[kKinds][3] = {u"\n",
                                              u"\r\n",
                                              u"\r",
                                              {kParagraphSeparator, 0},
                                              {kFdd0, 0},
                                              {kFdd1, 0},
                                              {kLineSeparator, 0},
                                              {0}};
    return QStringView(texts[static_cast<int>(ending)]);
}

// Ties go to the ending met first.
LineEnding commonest(const std::vector<LineEnding>& each)
{
    std::array<qsizetype, kKinds> counts{};
    std::array<size_t, kKinds> first{};
    for (size_t i = 0; i < each.size(); ++i) {
        const int kind = static_cast<int>(each[i]);
        if (each[i] == LineEnding::Soft)
            continue;
        if (counts[kind]++ == 0)
            first[kind] = i;
    }
    int best = -1;
    for (int kind = 0; kind < kKinds; ++kind) {
        if (counts[kind] > 0 && (best < 0 || counts[kind] > counts[best] ||
                                 (counts[kind] == counts[best] && first[kind] < first[best])))
            best = kind;
    }
    return best < 0 ? LineEnding::Lf : static_cast<LineEnding>(best);
}

void dropIfUniform(LineEndings& endings)
{
    for (LineEnding ending : endings.each) {
        if (ending != endings.common)
            return;
    }
    endings.each = {};
}

qsizetype breaksIn(const QString& text, qsizetype begin, qsizetype end)
{
    return QStringView(text).mid(begin, end - begin).count(QLatin1Char('\n'));
}

// Whether a line of `text` (breaks "\n" only) is longer than kLongLine. From a line's start,
// the last break within kLongLine characters ends every line begun before it, so the search
// goes on after it: a file of short lines is looked at a few characters in a window, not
// line by line.
bool hasLongLine(const QString& text)
{
    const QStringView view(text);
    qsizetype start = 0;
    while (view.size() - start > kLongLine) {
        const qsizetype last = view.sliced(start, kLongLine + 1).lastIndexOf(u'\n');
        if (last < 0)
            return true;
        start += last + 1;
    }
    return false;
}

// Long lines broken into pieces of at most kLongLine characters by soft breaks, after the
// last space of a piece where it has one, never between the halves of a surrogate pair.
SplitText softenLongLines(SplitText split)
{
    if (!hasLongLine(split.text))
        return split;
    const QString& text = split.text;
    const LineEndings& old = split.endings;
    SplitText out;
    out.text.reserve(text.size() + text.size() / kLongLine + 1);
    out.endings.common = old.common;
    qsizetype breakIndex = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype stop = text.indexOf(QLatin1Char('\n'), start);
        const bool last = stop < 0;
        if (last)
            stop = text.size();
        qsizetype piece = start;
        while (stop - piece > kLongLine) {
            qsizetype cut = piece + kLongLine;
            const qsizetype half = kLongLine / 2;
            const qsizetype space = QStringView(text).mid(cut - half, half).lastIndexOf(u' ');
            if (space >= 0)
                cut = cut - half + space + 1;
            else if (text.at(cut - 1).isHighSurrogate())
                --cut;
            out.text += QStringView(text).mid(piece, cut - piece);
            out.text += QLatin1Char('\n');
            out.endings.each.push_back(LineEnding::Soft);
            piece = cut;
        }
        out.text += QStringView(text).mid(piece, stop - piece);
        if (last)
            break;
        out.text += QLatin1Char('\n');
        out.endings.each.push_back(old.at(breakIndex++));
        start = stop + 1;
    }
    return out;
}

} // namespace

SplitText SplitLines(QString text, bool lfOnly)
{
    const qsizetype size = text.size();
    const char16_t* scan = reinterpret_cast<const char16_t*>(text.constData());
    if (lfOnly || !hasOtherBreak(scan, size)) // LF only, or no break at all
        return softenLongLines({std::move(text), {}});

    // Each break becomes one "\n" in place: the text only ever shrinks.
    std::vector<LineEnding> each;
    char16_t* chars = reinterpret_cast<char16_t*>(text.data());
    qsizetype write = 0;
    for (qsizetype read = 0; read < size; ++read) {
        const char16_t c = chars[read];
        LineEnding ending;
        if (c == u'\n') {
            ending = LineEnding::Lf;
        } else if (c == u'\r') {
            const bool pair = read + 1 < size && chars[read + 1] == u'\n';
            read += pair ? 1 : 0;
            ending = pair ? LineEnding::CrLf : LineEnding::Cr;
        } else if (c == kParagraphSeparator) {
            ending = LineEnding::ParagraphSeparator;
        } else if (c == kFdd0) {
            ending = LineEnding::NonCharacterFdd0;
        } else if (c == kFdd1) {
            ending = LineEnding::NonCharacterFdd1;
        } else if (c == kLineSeparator) {
            ending = LineEnding::LineSeparator;
        } else {
            chars[write++] = c;
            continue;
        }
        chars[write++] = u'\n';
        each.push_back(ending);
    }
    text.truncate(write);

    SplitText split{std::move(text), {commonest(each), std::move(each)}};
    dropIfUniform(split.endings);
    return softenLongLines(std::move(split));
}

QString JoinLines(const QString& text, const LineEndings& endings)
{
    if (endings.each.empty() && endings.common == LineEnding::Lf)
        return text;
    const qsizetype breaks = text.count(QLatin1Char('\n'));
    QString out;
    out.reserve(text.size() + breaks);
    qsizetype index = 0;
    qsizetype start = 0;
    for (qsizetype stop = text.indexOf(QLatin1Char('\n')); stop >= 0;
         stop = text.indexOf(QLatin1Char('\n'), start)) {
        out += QStringView(text).mid(start, stop - start);
        out += endingText(endings.at(index++));
        start = stop + 1;
    }
    out += QStringView(text).mid(start);
    return out;
}

LineEndings CarryLineEndings(const QString& before, const LineEndings& endings,
                             const QString& after)
{
    LineEndings carried{endings.common, {}};
    if (endings.each.empty()) // every break, old or new, takes the common ending
        return carried;

    qsizetype fromBreak = 0; // the next break of `before` not yet passed
    const auto keep = [&](qsizetype count) {
        for (qsizetype i = 0; i < count; ++i)
            carried.each.push_back(endings.at(fromBreak++));
    };
    qsizetype toCursor = 0;
    for (const TextHunk& hunk : DiffTexts(before, after, {})) {
        keep(breaksIn(after, toCursor, hunk.toPos)); // unchanged: as many breaks on both sides
        const qsizetype removed = breaksIn(before, hunk.fromPos, hunk.fromEnd);
        const qsizetype added = breaksIn(after, hunk.toPos, hunk.toEnd);
        for (qsizetype i = 0; i < added; ++i) {
            const qsizetype old = removed - (added - i);
            carried.each.push_back(old >= 0 ? endings.at(fromBreak + old) : endings.common);
        }
        fromBreak += removed;
        toCursor = hunk.toEnd;
    }
    keep(breaksIn(after, toCursor, after.size()));
    dropIfUniform(carried);
    return carried;
}

} // namespace ink
