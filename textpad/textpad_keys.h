#pragma once
// Inkmoor's settings (application "Inkmoor"): one row per key, with its default.

#include "suite/app_identity.h"
#include "suite/settings_keys.h"

namespace ink::keys {

using ks::keys::Setting;

inline const QString& Application()
{
    return ks::app::kInkmoor;
}

inline constexpr Setting<int> kSkinDesign{ks::keys::kSkinDesign, 6};
// The window's place in twips, which may carry a fraction; 0 until it has been saved.
inline constexpr Setting<int> kMainLeft{ks::keys::kMainLeft, 0};
inline constexpr Setting<int> kMainTop{ks::keys::kMainTop, 0};
inline constexpr Setting<int> kMainWidth{ks::keys::kMainWidth, 0};
inline constexpr Setting<int> kMainHeight{ks::keys::kMainHeight, 0};

} // namespace ink::keys
