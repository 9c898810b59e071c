#pragma once
// Pixmoor's own settings keys (application "Pixmoor"), with their defaults.

#include "suite/settings_keys.h"

namespace pixmoor::keys {

using ks::keys::Key;

inline constexpr Key kTaskBarOnTop{"SettingsTaskList", "OnTop"};
inline constexpr bool kTaskBarOnTopDefault = true;

// The maker's web pages. Kept as settings so a build for another site changes no code.
inline constexpr Key kMakerPage{"SettingsWeb", "MakerPage"};
inline constexpr Key kProductPage{"SettingsWeb", "ProductPage"};
inline constexpr Key kReportPage{"SettingsWeb", "ReportPage"};
inline constexpr const char* kMakerPageDefault = "https://korvane-duvanex.example/";
inline constexpr const char* kProductPageDefault = "https://korvane-duvanex.example/pixmoor/";
inline constexpr const char* kReportPageDefault = "https://korvane-duvanex.example/pixmoor/report";

} // namespace pixmoor::keys
