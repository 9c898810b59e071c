#pragma once
// Settings keys. A row names a key and, where a program reads it, its default; each program
// keeps its rows in one catalogue beside its windows. These are the keys more than one
// program writes: the skin (Pixmoor writes Setmoor's) and the main-window place.

#include "settings_store.h"

#include <QString>

namespace ks::keys {

struct Key {
    const char* section;
    const char* name;
    QString sectionName() const { return QString::fromLatin1(section); }
    QString keyName() const { return QString::fromLatin1(name); }
};

// A key with the default its program reads when the key is absent or not of its type.
template <typename T> struct Setting : Key {
    T defaultValue;
};

inline constexpr Key kSkinDesign{"SettingsColor", "SkinDesign"};

// Main-window place of Setmoor, Inkmoor and Tunmoor, in twips.
inline constexpr Key kMainLeft{"SettingsWindows", "sMainLeft"};
inline constexpr Key kMainTop{"SettingsWindows", "sMainTop"};
inline constexpr Key kMainWidth{"SettingsWindows", "sMainWidth"};
inline constexpr Key kMainHeight{"SettingsWindows", "sMainHeight"};

} // namespace ks::keys

namespace ks {

inline int SettingsRead(const QString& application, const keys::Setting<int>& setting)
{
    return SettingsGetInt(application, setting.sectionName(), setting.keyName(),
                          setting.defaultValue);
}

inline bool SettingsRead(const QString& application, const keys::Setting<bool>& setting)
{
    return SettingsGetBool(application, setting.sectionName(), setting.keyName(),
                           setting.defaultValue);
}

// A text setting; an empty stored text counts as absent.
inline QString SettingsRead(const QString& application, const keys::Setting<const char*>& setting)
{
    const QString value =
        SettingsGet(application, setting.sectionName(), setting.keyName(), setting.defaultValue);
    return value.isEmpty() ? QString::fromUtf8(setting.defaultValue) : value;
}

template <typename Value>
bool SettingsWrite(const QString& application, const keys::Key& key, const Value& value)
{
    return SettingsSave(application, key.sectionName(), key.keyName(), value);
}

} // namespace ks
