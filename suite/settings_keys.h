#pragma once
// Settings keys more than one program or window relies on. Each program keeps its own
// keys in a catalogue beside its windows; these are the shared ones.

#include <QString>

namespace ks::keys {

struct Key {
    const char* section;
    const char* name;
    QString sectionName() const { return QString::fromLatin1(section); }
    QString keyName() const { return QString::fromLatin1(name); }
};

inline constexpr Key kSkinDesign{"SettingsColor", "SkinDesign"};
inline constexpr int kSkinDefault = 6;
inline constexpr int kTunmoorSkinDefault = 7;

inline constexpr Key kStayWithAI{"Settings", "StayWithAI"};
inline constexpr bool kStayWithAIDefault = true;
inline constexpr Key kAIUseSettings{"Settings", "AIUseSettings"};
inline constexpr bool kAIUseSettingsDefault = false;

// Main-window place of Setmoor, Inkmoor and Tunmoor, in twips.
inline constexpr Key kMainLeft{"SettingsWindows", "sMainLeft"};
inline constexpr Key kMainTop{"SettingsWindows", "sMainTop"};
inline constexpr Key kMainWidth{"SettingsWindows", "sMainWidth"};
inline constexpr Key kMainHeight{"SettingsWindows", "sMainHeight"};

} // namespace ks::keys
