#pragma once
// Stepping an image window through its picture's folder, as plain functions: which keys step,
// where the picture shown stands among the folder's pictures, and which one comes next.

#include <QString>
#include <QStringList>
#include <Qt>
#include <optional>

namespace pixmoor {

enum class FolderStep { Next, Previous, First, Last };

// Right, Space, Page Down: next; Left, Backspace, Page Up: previous; Home, End: first, last.
// With Ctrl, Alt, Shift or Meta held a key does not step (Ctrl+Space is the studio's).
std::optional<FolderStep> FolderStepForKey(int qtKey, Qt::KeyboardModifiers modifiers);

// Where name stands in names (natural order): its index when there, else the index it would
// take (found false), as for a picture deleted or renamed since the folder was read.
struct FolderPlace {
    int index = 0;
    bool found = false;
};
FolderPlace PlaceInFolder(const QStringList& names, const QString& name);

// The index to show after a step from place among count pictures, wrapping at the ends as
// the slide show does; -1 for an empty folder.
int FolderStepTarget(FolderStep step, FolderPlace place, int count);

// The pictures to decode ahead after showing index: the next, the previous, the one after
// the next, wrapping; none twice and never index itself.
QList<int> FolderNeighbours(int index, int count);

} // namespace pixmoor
