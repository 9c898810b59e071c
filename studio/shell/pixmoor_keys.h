#pragma once
// Pixmoor's settings (application "Pixmoor"): one row per key, with its default.

#include "studio/common/saving_keys.h"
#include "studio/common/view_keys.h"
#include "suite/settings_keys.h"

namespace pixmoor::keys {

using ks::keys::Key;
using ks::keys::Setting;

inline constexpr Setting<int> kSkinDesign{ks::keys::kSkinDesign, 6};

inline constexpr Setting<bool> kStayWithAI{{"Settings", "StayWithAI"}, true};
inline constexpr Setting<bool> kAIUseSettings{{"Settings", "AIUseSettings"}, false};

inline constexpr Setting<bool> kTaskBarOnTop{{"SettingsTaskList", "OnTop"}, true};

// The maker's web pages. Kept as settings so a build for another site changes no code.
inline constexpr Setting<const char*> kMakerPage{{"SettingsWeb", "MakerPage"},
                                                 "https://korvane-duvanex.example/"};
inline constexpr Setting<const char*> kProductPage{{"SettingsWeb", "ProductPage"},
                                                   "https://korvane-duvanex.example/pixmoor/"};
inline constexpr Setting<const char*> kReportPage{{"SettingsWeb", "ReportPage"},
                                                  "https://korvane-duvanex.example/pixmoor/report"};

} // namespace pixmoor::keys
