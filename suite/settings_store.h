#pragma once
// Per-user settings store: application / section / key -> text, one INI file per application
// under $XDG_CONFIG_HOME/kelbrin-studio/. Names match without regard to letter case.

#include <QString>
#include <functional>
#include <optional>

namespace ks {

// The stored text, or the default when the application, section or key is absent.
QString SettingsGet(const QString& application, const QString& section, const QString& key,
                    const QString& defaultValue = QString());
QString SettingsGet(const QString& application, const QString& section, const QString& key,
                    const char* defaultValue);
QString SettingsGet(const QString& application, const QString& section, const QString& key,
                    int defaultValue);
QString SettingsGet(const QString& application, const QString& section, const QString& key,
                    bool defaultValue);

// Reads and replaces only regular files: anything else at the settings path (a FIFO, a
// folder) counts as absent for reading and is left alone. A file is parsed once and again only
// when it changes on disk (time, size or inode). A damaged file (over 4 MB, or not settings
// text) reads as absent and is never written over: a save there fails and is said.

// Creates the application, section and key as needed. Returns false when the file could
// not be written (an unwritable folder or file, something that is not a file in its place):
// the earlier settings stay intact and the failure is reported (SetSettingsSaveReporter).
bool SettingsSave(const QString& application, const QString& section, const QString& key,
                  const QString& value);
bool SettingsSave(const QString& application, const QString& section, const QString& key,
                  int value);
bool SettingsSave(const QString& application, const QString& section, const QString& key,
                  bool value);

// A save that cannot be written is said once per settings file (again only after a save
// there has worked): one line on standard error, and the same sentence to the reporter a
// program with windows sets, called later from the event loop, never inside the save.
void SetSettingsSaveReporter(std::function<void(const QString& message)> reporter);

// Removes the application with all its sections and keys. False when it did not exist.
bool SettingsDeleteApplication(const QString& application);

// Conversions the readers apply. A text that does not convert yields nullopt, which the
// typed getters below treat as an absent key.
std::optional<int> ToWholeNumber(const QString& text);
std::optional<bool> ToTruthValue(const QString& text);
QString FromTruthValue(bool value); // "True" / "False"

int SettingsGetInt(const QString& application, const QString& section, const QString& key,
                   int defaultValue);
bool SettingsGetBool(const QString& application, const QString& section, const QString& key,
                     bool defaultValue);

// Where the store lives; exposed for tests and for the cleaner's messages.
QString SettingsFolder();
QString SettingsFilePath(const QString& application);

} // namespace ks
