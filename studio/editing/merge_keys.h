#pragma once
// The merge window's rows of Pixmoor's settings (application "Pixmoor"), with their defaults.

#include "suite/settings_keys.h"

namespace pixmoor::keys {

// Window place in twips; absent, the window keeps its built-in place.
inline constexpr ks::keys::Key kMergeLeft{"SettingsWindows", "sMergeLeft"};
inline constexpr ks::keys::Key kMergeTop{"SettingsWindows", "sMergeTop"};
inline constexpr ks::keys::Setting<bool> kMergePreviewShown{{"SettingsMerge", "vFP"}, false};
inline constexpr ks::keys::Setting<bool> kMergeThumbnailsShown{{"SettingsMerge", "vlbl2"}, false};
inline constexpr ks::keys::Setting<int> kMergeTypeIndex{{"SettingsMerge", "TypeIndex"}, 5};

} // namespace pixmoor::keys
