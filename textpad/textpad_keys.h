#pragma once
// Inkmoor's settings: application "Inkmoor". The skin and window-place keys are the
// suite's shared ones; this catalogue names them for Inkmoor with its defaults.

#include "suite/app_identity.h"
#include "suite/settings_keys.h"

namespace ink::keys {

inline const QString& Application()
{
    return ks::app::kInkmoor;
}

inline constexpr ks::keys::Key kSkinDesign = ks::keys::kSkinDesign;
inline constexpr int kSkinDefault = ks::keys::kSkinDefault;

inline constexpr ks::keys::Key kMainLeft = ks::keys::kMainLeft;
inline constexpr ks::keys::Key kMainTop = ks::keys::kMainTop;
inline constexpr ks::keys::Key kMainWidth = ks::keys::kMainWidth;
inline constexpr ks::keys::Key kMainHeight = ks::keys::kMainHeight;
inline constexpr int kPlaceDefault = 0;

} // namespace ink::keys
