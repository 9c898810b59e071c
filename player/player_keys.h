#pragma once
// Tunmoor's settings (application "Tunmoor"): one row per key, with its default.

#include "suite/app_identity.h"
#include "suite/settings_keys.h"

namespace tunmoor::keys {

using ks::keys::Setting;

inline const QString kApplication = ks::app::kTunmoor;
inline constexpr Setting<int> kSkinDesign{ks::keys::kSkinDesign, 7};
// The window's place in twips; 0 until it has been saved.
inline constexpr Setting<int> kMainLeft{ks::keys::kMainLeft, 0};
inline constexpr Setting<int> kMainTop{ks::keys::kMainTop, 0};
inline constexpr Setting<int> kMainWidth{ks::keys::kMainWidth, 0};
inline constexpr Setting<int> kMainHeight{ks::keys::kMainHeight, 0};

} // namespace tunmoor::keys
