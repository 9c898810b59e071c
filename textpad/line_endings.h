#pragma once
// Line breaks as a file holds them and as the editor holds them. The editor keeps a plain
// "\n" between lines; the file may end each line its own way (LF, CR LF, CR, or a character
// the editor also breaks lines at). Each break's own ending is remembered, so lines the user
// did not touch are written back with the bytes they came with.

#include <QString>
#include <vector>

namespace ink {

enum class LineEnding : quint8 {
    Lf,
    CrLf,
    Cr,
    ParagraphSeparator, // U+2029
    // U+FDD0 and U+FDD1: non-characters the editor takes as paragraph breaks.
    NonCharacterFdd0,
    NonCharacterFdd1,
    LineSeparator, // U+2028, which the editor lays out as a break too
    // No bytes: a break the editor put into a very long line, so it lays out in pieces
    // instead of as one paragraph of millions of characters. Never the common ending.
    Soft,
};

// Lines longer than this are shown broken (softly) into pieces of at most this length.
inline constexpr qsizetype kLongLine = 4096;

struct LineEndings {
    LineEnding common = LineEnding::Lf; // the commonest; new lines take it
    std::vector<LineEnding> each;       // every break's own, in order; empty when all are `common`
    bool operator==(const LineEndings&) const = default;
    LineEnding at(qsizetype index) const
    {
        return index >= 0 && index < qsizetype(each.size()) ? each[size_t(index)] : common;
    }
};

struct SplitText {
    QString text; // lines separated by "\n"
    LineEndings endings;
};

// Every line break turned into "\n", with what each was, and a soft break in every
// kLongLine characters of a longer line. A text of LF breaks and shorter lines only is handed
// back as it came, without a copy. `lfOnly`: the caller found no other break in the bytes
// it decoded, so the characters need not be looked at for them again.
SplitText SplitLines(QString text, bool lfOnly = false);

// The text with each "\n" written as its own ending.
QString JoinLines(const QString& text, const LineEndings& endings);

// The endings for `after`, an edit of `before` (which had `endings`): a break the edit kept
// keeps its ending, a break the edit made takes the common one. Lines are matched as in the
// undo history's deltas; within a changed stretch, breaks are matched from its end, so a
// line edited within keeps the break after it and a line split in two gives the new break to
// its first part.
LineEndings CarryLineEndings(const QString& before, const LineEndings& endings,
                             const QString& after);

} // namespace ink
