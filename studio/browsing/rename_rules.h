#pragma once
// Renaming a file in place, as the file viewer's name cell and the thumbnail cells do it:
// a typed name with another extension asks first (Change, Convert, Restore, Cancel); a name
// that is taken, empty or not a plain file name is refused with a message; a rename never
// replaces another file, and one that fails says why and changes nothing.

#include "studio/studio_export.h"

#include <QString>
#include <functional>

namespace pixmoor {

struct RenameUi {
    // Shows text with the comma-separated buttons; returns the pressed button's index
    // (0 first), or -1 when the box was closed.
    std::function<int(const QString& text, const QString& buttons)> ask;
    std::function<void(const QString& text)> tell;
};

enum class RenameResult {
    Renamed,
    Refused,    // Convert, Cancel or a name that cannot be a file name: show the old name
    NameExists, // the target is taken; nothing renamed
    Failed,     // the file system refused; nothing renamed
};

struct RenameOutcome {
    RenameResult result = RenameResult::Refused;
    QString finalName; // the name the cell shows (typed, or with its extension restored)
    QString newPath;
};

PIXMOOR_EXPORT QString ExtensionChangePrompt(const QString& oldExtension,
                                             const QString& newExtension);
PIXMOOR_EXPORT QString ExtensionChangeButtons();
// Puts the old extension back on a typed name (appends it to a name without one).
PIXMOOR_EXPORT QString RestoreExtension(const QString& typed, const QString& oldExtension);
// Why a typed name cannot be a file name; empty when it can.
PIXMOOR_EXPORT QString NameRefusal(const QString& typed);

// oldExtension is the file's extension taken when the edit began.
PIXMOOR_EXPORT RenameOutcome RenameWithExtensionCheck(const QString& fullPath,
                                                      const QString& oldExtension,
                                                      const QString& typed, const RenameUi& ui);

} // namespace pixmoor
