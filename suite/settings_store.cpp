#include "settings_store.h"

#include "platform/file_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <limits>

namespace ks {
namespace {

// QSettings keeps its own "<file>.lock" during sync; ours spans the whole
// find-then-write so that a case-insensitive match and the write are one step.
constexpr int kSaveLockWaitMs = 10000;

QString saveLockPath(const QString& path)
{
    return path + QStringLiteral(".save-lock");
}

// Only regular files are read or replaced: opening a FIFO would block the program for good,
// and a folder or device at the settings path is not ours to replace.
bool absentOrRegular(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() || (!info.exists() && !info.isSymLink());
}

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
    if (!QFileInfo(path).isFile())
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

QString notRegular(const QString& path)
{
    return QStringLiteral("%1 is not a regular file").arg(path);
}

QString unusableLockReason(const QString& lockPath)
{
    const QFileInfo info(lockPath);
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        return notRegular(lockPath);
    if (info.exists())
        return QStringLiteral("%1 cannot be written").arg(lockPath);
    return QStringLiteral("the folder %1 cannot be written").arg(info.absolutePath());
}

QString refusedWriteReason(const QString& path, QSettings::Status status)
{
    const QFileInfo info(path);
    if (status == QSettings::FormatError)
        return QStringLiteral("%1 cannot be read as settings").arg(path);
    if (info.exists() && !info.isReadable())
        return QStringLiteral("%1 cannot be read").arg(path);
    if (info.exists() && !info.isWritable())
        return QStringLiteral("%1 cannot be written").arg(path);
    return QStringLiteral("the folder %1 cannot be written").arg(info.absolutePath());
}

// Why the value did not reach the file, in words for the user; empty when it did.
QString writeValue(const QString& path, const QString& section, const QString& key,
                   const QString& value)
{
    if (!QDir().mkpath(SettingsFolder()))
        return QStringLiteral("the folder %1 cannot be made").arg(SettingsFolder());
    platform::ExclusiveFileLock lock(saveLockPath(path));
    switch (lock.lock(kSaveLockWaitMs)) {
    case platform::ExclusiveFileLock::Result::Locked:
        break;
    case platform::ExclusiveFileLock::Result::Busy:
        return QStringLiteral("another program keeps %1 locked").arg(path);
    case platform::ExclusiveFileLock::Result::Unusable:
        return unusableLockReason(saveLockPath(path));
    }
    if (!absentOrRegular(path))
        return notRegular(path);
    // Every writer of ours holds the lock above while QSettings holds its own, so a QSettings
    // lock found now was left by a killed writer; QSettings would wait 30 s for it to age.
    const QString innerLock = path + QStringLiteral(".lock");
    if (!platform::RemoveAbandonedLockFile(innerLock))
        return notRegular(innerLock);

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
    if (settings.status() == QSettings::NoError)
        return {};
    return refusedWriteReason(path, settings.status());
}

struct SaveReports {
    QMutex mutex;
    QSet<QString> failingFiles;
    std::function<void(const QString&)> reporter;
};

SaveReports& saveReports()
{
    static SaveReports reports;
    return reports;
}

// Said once per file: a program saving its place on every move must not repeat itself.
void noteSaveOutcome(const QString& path, const QString& failure)
{
    SaveReports& reports = saveReports();
    std::function<void(const QString&)> reporter;
    {
        QMutexLocker locker(&reports.mutex);
        if (failure.isEmpty()) {
            reports.failingFiles.remove(path);
            return;
        }
        if (reports.failingFiles.contains(path))
            return;
        reports.failingFiles.insert(path);
        reporter = reports.reporter;
    }
    const QString message = QStringLiteral("Settings cannot be saved: %1. Changes to them last "
                                           "only until the program ends.")
                                .arg(failure);
    QCoreApplication* app = QCoreApplication::instance();
    const QString program =
        app ? QCoreApplication::applicationName().toLower() : QStringLiteral("kelbrin-studio");
    std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(message));
    std::fflush(stderr);
    // Through the event loop: no message box opens in the middle of the action that saved.
    if (reporter && app)
        QMetaObject::invokeMethod(
            app, [reporter, message] { reporter(message); }, Qt::QueuedConnection);
}

} // namespace

void SetSettingsSaveReporter(std::function<void(const QString& message)> reporter)
{
    SaveReports& reports = saveReports();
    QMutexLocker locker(&reports.mutex);
    reports.reporter = std::move(reporter);
}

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
    const QString path = SettingsFilePath(application);
    const QString failure = writeValue(path, section, key, value);
    noteSaveOutcome(path, failure);
    return failure.isEmpty();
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
    platform::ExclusiveFileLock lock(saveLockPath(path));
    if (lock.lock(kSaveLockWaitMs) != platform::ExclusiveFileLock::Result::Locked)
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
    const double number =
        QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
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
    return ToWholeNumber(SettingsGet(application, section, key, defaultValue))
        .value_or(defaultValue);
}

bool SettingsGetBool(const QString& application, const QString& section, const QString& key,
                     bool defaultValue)
{
    return ToTruthValue(SettingsGet(application, section, key, defaultValue))
        .value_or(defaultValue);
}

} // namespace ks
