#pragma once
// Setmoor's settings (application "Setmoor"): one row per key, with its default.

#include "suite/app_identity.h"
#include "suite/settings_keys.h"

namespace setmoor::keys {

using ks::keys::Setting;

inline const QString kApplication = ks::app::kSetmoor;
inline constexpr Setting<int> kSkinDesign{ks::keys::kSkinDesign, 6};
// The window's place in twips; 0 until it has been saved.
inline constexpr Setting<int> kMainLeft{ks::keys::kMainLeft, 0};
inline constexpr Setting<int> kMainTop{ks::keys::kMainTop, 0};
inline constexpr Setting<int> kMainWidth{ks::keys::kMainWidth, 0};
inline constexpr Setting<int> kMainHeight{ks::keys::kMainHeight, 0};

// Position of each column of the list, by the column's key.
struct ColumnSetting {
    const char* columnKey;
    Setting<int> position;
};
inline constexpr ColumnSetting kColumnPositions[] = {
    {"Extension", {{"SettingsSize", "eAlign"}, 1}},
    {"Associated Program", {{"SettingsSize", "apAlign"}, 2}},
    {"Previous Association", {{"SettingsSize", "paAlign"}, 3}},
    {"Command Line", {{"SettingsSize", "clAlign"}, 4}},
    {"Extension Type", {{"SettingsSize", "etAlign"}, 5}},
};

// The default each extension had before the suite took it: key = extension, value = the
// desktop entry. Kept so the user can go back; a later Accept never replaces it with ours.
inline constexpr const char* kPreviousSection = "PreviousAssociation";

} // namespace setmoor::keys
