#pragma once
// Pixmoor's settings for opening, saving and wallpaper; part of Pixmoor's catalogue (pixmoor_keys.h
// includes it), kept here because the image windows and thumbnail cells read them.

#include "suite/settings_keys.h"

namespace pixmoor::keys {

// The folder the open dialog showed last; empty: the Pictures folder.
inline constexpr ks::keys::Setting<const char*> kOpenFolder{{"SettingsPath", "pOpenImage"}, ""};
inline constexpr ks::keys::Setting<int> kJpegQuality{{"SettingsSave", "JpegQuality"}, 90};
// The modern formats' qualities (1 to 100) and lossless choices, read as the JPEG one is.
inline constexpr ks::keys::Setting<int> kWebpQuality{{"SettingsSave", "WebpQuality"}, 75};
inline constexpr ks::keys::Setting<bool> kWebpLossless{{"SettingsSave", "WebpLossless"}, false};
inline constexpr ks::keys::Setting<int> kHeicQuality{{"SettingsSave", "HeicQuality"}, 50};
inline constexpr ks::keys::Setting<int> kAvifQuality{{"SettingsSave", "AvifQuality"}, 50};
inline constexpr ks::keys::Setting<int> kJxlQuality{{"SettingsSave", "JxlQuality"}, 75};
inline constexpr ks::keys::Setting<bool> kJxlLossless{{"SettingsSave", "JxlLossless"}, false};
// Saves leave out the picture's EXIF, XMP, IPTC and ICC profile.
inline constexpr ks::keys::Setting<bool> kStripMetadata{{"SettingsSave", "StripMetadata"}, false};
// The password a protected save proposes.
inline constexpr ks::keys::Setting<const char*> kPasswordPreset{{"SettingsSave", "PasswordPreset"},
                                                                "HqK74RUZ"};
// The wallpaper style as the desktop values "TileWallpaper" and "WallpaperStyle".
inline constexpr ks::keys::Setting<const char*> kTileWallpaper{{"Desktop", "TileWallpaper"}, "0"};
inline constexpr ks::keys::Setting<const char*> kWallpaperStyle{{"Desktop", "WallpaperStyle"}, "2"};

} // namespace pixmoor::keys
