#pragma once
// The settings the browsing windows read and write (application "Pixmoor").

#include "suite/settings_keys.h"

namespace pixmoor::keys {

// The folder the explorer and the file viewer show.
inline constexpr ks::keys::Setting<const char*> kExplorerFolder{{"SettingsPath", "pExplorer"}, ""};
// The file viewer's audio list folder; empty: the image folder.
inline constexpr ks::keys::Setting<const char*> kAudioFolder{{"SettingsPath", "pExplorerAudio"},
                                                             ""};
// The file viewer's file-information columns.
inline constexpr ks::keys::Setting<bool> kFileInfo{{"Settings", "pBrowserchkFileInfo"}, true};
// The file viewer's last sort: the column's key ("" for name order as read) and direction.
inline constexpr ks::keys::Setting<const char*> kFileSortColumn{{"Settings", "pBrowserSortColumn"},
                                                                ""};
inline constexpr ks::keys::Setting<bool> kFileSortDescending{{"Settings", "pBrowserSortDescending"},
                                                             false};
// The slide show: seconds between pictures, and whether it shuffles.
inline constexpr ks::keys::Setting<int> kSlideSeconds{{"SettingsSlideShow", "Interval"}, 1};
inline constexpr ks::keys::Setting<bool> kSlideShuffle{{"SettingsSlideShow", "Shuffle"}, false};
// One key per filter pattern ("*.jpg" ...), "True" or "False".
inline constexpr const char* kFilterSection = "SettingsFilter";
// Column positions of the file viewer's image list ("cFilesAlign" ...).
inline constexpr const char* kSizeSection = "SettingsSize";

} // namespace pixmoor::keys
