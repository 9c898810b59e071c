#pragma once
// Pixmoor's settings for showing pictures; part of Pixmoor's catalogue (pixmoor_keys.h
// includes it), kept here because the image windows read and set them.

#include "suite/settings_keys.h"

namespace pixmoor::keys {

// Pictures shown in the display's colours (their profiles applied); off shows stored values.
inline constexpr ks::keys::Setting<bool> kTrueColours{{"SettingsView", "TrueColours"}, true};

} // namespace pixmoor::keys
