/*
 * Maps keys to folder steps, finds where a file name sits in a naturally sorted name list by
 * binary search, and derives the index to show next and the indices to decode ahead, wrapping at
 * both ends.
 */
#include "folder_step_rules.h"

#include "platform/files/natural_order.h"

#include <algorithm>

namespace pixmoor {

std::optional<FolderStep> FolderStepForKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag alone is ignored, so keypad arrows and Home/End still step.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
        return std::nullopt;
    switch (qtKey) {
    case Qt::Key_Right:
    case Qt::Key_Space:
    case Qt::Key_PageDown:
        return FolderStep::Next;
    case Qt::Key_Left:
    case Qt::Key_Backspace:
    case Qt::Key_PageUp:
        return FolderStep::Previous;
    case Qt::Key_Home:
        return FolderStep::First;
    case Qt::Key_End:
        return FolderStep::Last;
    default:
        return std::nullopt;
    }
}

FolderPlace PlaceInFolder(const QStringList& names, const QString& name)
{
    // Binary search: names must already be sorted by NaturalCompare, or the index is meaningless.
    const auto at = std::lower_bound(
        names.cbegin(), names.cend(), name,
        [](const QString& a, const QString& b) { return ks::platform::NaturalCompare(a, b) < 0; });
    FolderPlace place;
    place.index = int(at - names.cbegin());
    // Found only on an exact match, not on a name the natural order merely ranks equal.
    place.found = at != names.cend() && *at == name;
    return place;
}

int FolderStepTarget(FolderStep step, FolderPlace place, int count)
{
    if (count <= 0)
        return -1;
    switch (step) {
    case FolderStep::First:
        return 0;
    case FolderStep::Last:
        return count - 1;
    case FolderStep::Next:
        // A picture no longer listed: the one now in its place comes next.
        return (place.found ? place.index + 1 : place.index) % count;
    case FolderStep::Previous:
        // Found or not, the name just before the slot comes first; with 5 names, index 0 gives 4.
        return (place.index - 1 + count) % count;
    }
    return -1;
}

QList<int> FolderNeighbours(int index, int count)
{
    QList<int> near;
    if (count <= 1 || index < 0 || index >= count)
        return near;
    for (const int offset : {1, -1, 2}) {
        // Double modulo keeps negatives in range: index 0, offset -1, count 5 gives (-1 + 5) % 5 =
        // 4.
        const int at = ((index + offset) % count + count) % count;
        // With count 2 and index 0 the offsets give 1, 1, 0, so the list is only [1].
        if (at != index && !near.contains(at))
            near << at;
    }
    return near;
}

} // namespace pixmoor
