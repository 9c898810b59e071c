#pragma once
// Pixmoor's settings for opening, saving and wallpaper; part of Pixmoor's catalogue (pixmoor_keys.h
// includes it), kept here because the image windows and thumbnail cells read them.

#include "suite/settings_keys.h"

namespace pixmoor::keys {

// The folder the open dialog showed last; empty: the Pictures folder.
inline constexpr ks::keys::Setting<const char*> kOpenFolder{{"SettingsPath", "pOpenImage"}, ""};
inline constexpr ks::keys::Setting<int> kJpegQuality{{"SettingsSave", "JpegQuality"}, 90};
// The password a protected save proposes.
inline constexpr ks::keys::Setting<const char*> kPasswordPreset{{"SettingsSave", "PasswordPreset"},
                                                                "HqK74RUZ"};
// The wallpaper style as the desktop values "TileWallpaper" and "WallpaperStyle".
inline constexpr ks::keys::Setting<const char*> kTileWallpaper{{"Desktop", "TileWallpaper"}, "0"};
inline constexpr ks::keys::Setting<const char*> kWallpaperStyle{{"Desktop", "WallpaperStyle"}, "2"};

} // namespace pixmoor::keys
