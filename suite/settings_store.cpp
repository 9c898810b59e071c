#include "settings_store.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <cmath>
#include <limits>

namespace ks {
namespace {

// QSettings keeps its own "<file>.lock" during sync; ours spans the whole
// find-then-write so that a case-insensitive match and the write are one step.
constexpr int kSaveLockWaitMs = 10000;

QString findIgnoringCase(const QStringList& names, const QString& wanted)
{
    for (const QString& name : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    }
    return {};
}

QString variantToText(const QVariant& value)
{
    // An unquoted comma makes QSettings read a list; the store only knows texts.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

std::optional<QString> readStored(const QString& application, const QString& section,
                                  const QString& key)
{
    const QString path = SettingsFilePath(application);
    if (!QFile::exists(path))
        return std::nullopt;
    QSettings settings(path, QSettings::IniFormat);
    const QString group = findIgnoringCase(settings.childGroups(), section);
    if (group.isEmpty())
        return std::nullopt;
    settings.beginGroup(group);
    const QString storedKey = findIgnoringCase(settings.childKeys(), key);
    if (storedKey.isEmpty())
        return std::nullopt;
    return variantToText(settings.value(storedKey));
}

bool validName(const QString& name)
{
    // A slash would make QSettings open a nested group, changing which key is meant.
    return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\'));
}

} // namespace

QString SettingsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kelbrin-studio");
}

QString SettingsFilePath(const QString& application)
{
    return SettingsFolder() + QLatin1Char('/') + application.toLower() + QStringLiteral(".ini");
}

QString SettingsGet(const QString& application, const QString& section, const QString& key,
                    const QString& defaultValue)
{
    if (!validName(application) || !validName(section) || !validName(key))
        return defaultValue;
    return readStored(application, section, key).value_or(defaultValue);
}

QString SettingsGet(const QString& application, const QString& section, const QString& key,
                    const char* defaultValue)
{
    return SettingsGet(application, section, key, QString::fromUtf8(defaultValue));
}

QString SettingsGet(const QString& application, const QString& section, const QString& key,
                    int defaultValue)
{
    return SettingsGet(application, section, key, QString::number(defaultValue));
}

QString SettingsGet(const QString& application, const QString& section, const QString& key,
                    bool defaultValue)
{
    return SettingsGet(application, section, key, FromTruthValue(defaultValue));
}

bool SettingsSave(const QString& application, const QString& section, const QString& key,
                  const QString& value)
{
    if (!validName(application) || !validName(section) || !validName(key))
        return false;
    if (!QDir().mkpath(SettingsFolder()))
        return false;
    const QString path = SettingsFilePath(application);
    QLockFile lock(path + QStringLiteral(".save-lock"));
    if (!lock.tryLock(kSaveLockWaitMs))
        return false;

    QSettings settings(path, QSettings::IniFormat);
    QString group = findIgnoringCase(settings.childGroups(), section);
    if (group.isEmpty())
        group = section;
    settings.beginGroup(group);
    QString storedKey = findIgnoringCase(settings.childKeys(), key);
    if (storedKey.isEmpty())
        storedKey = key;
    settings.setValue(storedKey, value);
    settings.endGroup();
    // QSettings writes through a temporary file and renames it, so a crash never tears the file.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool SettingsSave(const QString& application, const QString& section, const QString& key, int value)
{
    return SettingsSave(application, section, key, QString::number(value));
}

bool SettingsSave(const QString& application, const QString& section, const QString& key,
                  bool value)
{
    return SettingsSave(application, section, key, FromTruthValue(value));
}

bool SettingsDeleteApplication(const QString& application)
{
    if (!validName(application))
        return false;
    const QString path = SettingsFilePath(application);
    if (!QFile::exists(path))
        return false;
    QLockFile lock(path + QStringLiteral(".save-lock"));
    if (!lock.tryLock(kSaveLockWaitMs))
        return false;
    return QFile::remove(path);
}

std::optional<int> ToWholeNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qlonglong whole = trimmed.toLongLong(&ok);
    if (ok) {
        if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(whole);
    }
    // Window places may hold a fraction, written with either decimal separator.
    QString decimal = trimmed;
    decimal.replace(QLatin1Char(','), QLatin1Char('.'));
    const double value = decimal.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value); // banker's rounding, as the stored values expect
    if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(rounded);
}

std::optional<bool> ToTruthValue(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number != 0.0;
}

QString FromTruthValue(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

int SettingsGetInt(const QString& application, const QString& section, const QString& key,
                   int defaultValue)
{
    return ToWholeNumber(SettingsGet(application, section, key, defaultValue)).value_or(defaultValue);
}

bool SettingsGetBool(const QString& application, const QString& section, const QString& key,
                     bool defaultValue)
{
    return ToTruthValue(SettingsGet(application, section, key, defaultValue)).value_or(defaultValue);
}

} // namespace ks
