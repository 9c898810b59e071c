#pragma once
// Where two versions of a text differ. Texts that share a head and tail differ in one
// stretch; when asked, the stretch between is compared line by line (Myers' difference), so
// a few edits far apart come back as their own lines and not the whole text between them.

#include <QString>
#include <vector>

namespace ink {

// [fromPos, fromEnd) of the older text became [toPos, toEnd) of the newer one.
struct TextHunk {
    qsizetype fromPos = 0;
    qsizetype fromEnd = 0;
    qsizetype toPos = 0;
    qsizetype toEnd = 0;
};

struct DiffLimits {
    // Differing middles shorter than this on either side stay one hunk.
    qsizetype lineDiffFrom = 0;
    // More line edits than this: one hunk is as good, and finding them would cost too much.
    int maxLineEdits = 256;
};

// The stretches where `to` differs from `from`, in order; none when the texts are equal.
std::vector<TextHunk> DiffTexts(const QString& from, const QString& to, DiffLimits limits);

} // namespace ink
