#pragma once
// Tunmoor's settings keys (application "Tunmoor").

#include "suite/app_identity.h"
#include "suite/settings_keys.h"

namespace tunmoor::keys {

inline const QString kApplication = ks::app::kTunmoor;
inline constexpr ks::keys::Key kSkinDesign = ks::keys::kSkinDesign;
inline constexpr int kSkinDefault = ks::keys::kTunmoorSkinDefault;
inline constexpr ks::keys::Key kMainLeft = ks::keys::kMainLeft;
inline constexpr ks::keys::Key kMainTop = ks::keys::kMainTop;
inline constexpr ks::keys::Key kMainWidth = ks::keys::kMainWidth;
inline constexpr ks::keys::Key kMainHeight = ks::keys::kMainHeight;

} // namespace tunmoor::keys
