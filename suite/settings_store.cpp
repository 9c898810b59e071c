#include "settings_store.h"

#include "platform/files/replacing_file.h"
#include "platform/process/file_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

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

// QSettings writes a temporary "<file>.XXXXXX" beside the file and renames it over the file;
// a writer killed in between leaves it. Called with the save lock held, when no writer of
// ours can be in the middle of one.
void removeAbandonedTemporaries(const QString& path)
{
    const QFileInfo file(path);
    QDir folder = file.absoluteDir();
    const QString prefix = file.fileName() + QLatin1Char('.');
    const QStringList names = folder.entryList({prefix + QStringLiteral("??????")},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QStringView letters = QStringView(name).mid(prefix.size());
        const bool temporary = std::all_of(letters.begin(), letters.end(), [](QChar c) {
            return c.isLetterOrNumber() && c.unicode() < 128;
        });
        if (temporary && !QFileInfo(folder.filePath(name)).isSymLink())
            folder.remove(name);
    }
}

QString findIgnoringCase(const QStringList& names, const QString& wanted)
{
    for (const QString& name : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    }
    return {};
}

// Larger than any settings the suite writes; such a file is damaged, and parsing it on every
// read would stall the program.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

// Which version of a file was parsed. A writer's rename makes a new inode; an edit in place
// changes the time or the size.
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 seconds = 0;
    qint64 nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const struct stat& info)
{
    return {static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino), info.st_size,
            info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

// What the store found in one settings file when it last changed.
struct ParsedFile {
    enum class State { Absent, Parsed, NotRegular, Unreadable, TooLarge, Unparsable };
    State state = State::Absent;
    FileStamp stamp;
    // Case-folded section, then case-folded key, to the value; of names differing only in
    // letter case the first one QSettings lists wins.
    QHash<QString, QHash<QString, QString>> sections;
};

QString variantToText(const QVariant& value)
{
    // An unquoted comma makes QSettings read a list; the store only knows texts.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

std::shared_ptr<ParsedFile> parse(const QString& path)
{
    auto parsed = std::make_shared<ParsedFile>();
    using State = ParsedFile::State;
    // Without waiting: a FIFO in the file's place must not block the program.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        parsed->state = (errno == ENOENT || errno == ENOTDIR) ? State::Absent : State::Unreadable;
        return parsed;
    }
    struct stat info {};
    QByteArray bytes;
    if (::fstat(fd, &info) == 0) {
        parsed->stamp = stampOf(info);
        if (!S_ISREG(info.st_mode))
            parsed->state = State::NotRegular;
        else if (info.st_size > kMaxFileBytes)
            parsed->state = State::TooLarge;
        else {
            QFile file;
            if (file.open(fd, QIODevice::ReadOnly))
                bytes = file.read(kMaxFileBytes + 1);
            parsed->state = bytes.size() > kMaxFileBytes ? State::TooLarge : State::Parsed;
        }
    } else {
        parsed->state = State::Unreadable;
    }
    ::close(fd);
    if (parsed->state != State::Parsed)
        return parsed;
    // QSettings takes anything but an unclosed section for settings; text never holds a zero.
    if (bytes.contains('\0')) {
        parsed->state = State::Unparsable;
        return parsed;
    }
    // QSettings parses a copy under a name never used before: for the file's own name it may
    // hand back an earlier parse, as it tells files apart by size and time to the millisecond.
    QTemporaryFile copy;
    const bool copied = copy.open() && copy.write(bytes) == bytes.size() && copy.flush();
    QSettings settings(copied ? copy.fileName() : path, QSettings::IniFormat);
    // QSettings reads on first use, so only then does it know whether the text was settings.
    const QStringList groups = settings.childGroups();
    if (settings.status() != QSettings::NoError) {
        parsed->state =
            settings.status() == QSettings::FormatError ? State::Unparsable : State::Unreadable;
        return parsed;
    }
    for (const QString& group : groups) {
        const QString section = group.toCaseFolded();
        if (parsed->sections.contains(section))
            continue;
        QHash<QString, QString>& keys = parsed->sections[section];
        settings.beginGroup(group);
        for (const QString& key : settings.childKeys()) {
            const QString folded = key.toCaseFolded();
            if (!keys.contains(folded))
                keys.insert(folded, variantToText(settings.value(key)));
        }
        settings.endGroup();
    }
    // QSettings parses a section's lines only when they are first asked for, so a damaged line
    // shows in the status only now.
    if (settings.status() != QSettings::NoError) {
        parsed->state =
            settings.status() == QSettings::FormatError ? State::Unparsable : State::Unreadable;
        parsed->sections.clear();
    }
    return parsed;
}

// One parsed copy per settings file, parsed again only when the file has changed on disk.
std::shared_ptr<const ParsedFile> currentParse(const QString& path)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<ParsedFile>> files;
    QMutexLocker locker(&mutex);
    std::shared_ptr<ParsedFile>& entry = files[path];
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        if (entry && entry->state != ParsedFile::State::Absent && entry->stamp == stampOf(info))
            return entry;
    } else if (errno == ENOENT && entry && entry->state == ParsedFile::State::Absent) {
        return entry;
    }
    entry = parse(path);
    return entry;
}

// Why a file the store will neither use nor write over is left alone; empty for usable ones.
QString damage(const QString& path, ParsedFile::State state)
{
    switch (state) {
    case ParsedFile::State::TooLarge:
        return QStringLiteral("%1 is larger than 4 MB, too large to be settings, so it is left as "
                              "it is and the defaults are used")
            .arg(path);
    case ParsedFile::State::Unparsable:
        return QStringLiteral("%1 cannot be read as settings, so it is left as it is and the "
                              "defaults are used")
            .arg(path);
    default:
        return {};
    }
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

// Less room than any settings file needs: QSettings says only that it could not write.
bool diskFull(const QString& folder)
{
    constexpr qint64 kRoomNeeded = 64 * 1024;
    struct statvfs disk {};
    return ::statvfs(QFile::encodeName(folder).constData(), &disk) == 0 &&
           qint64(disk.f_bavail) * qint64(disk.f_frsize) < kRoomNeeded;
}

QString refusedWriteReason(const QString& path, QSettings::Status status)
{
    const QFileInfo info(path);
    if (status == QSettings::FormatError)
        return QStringLiteral("%1 cannot be read as settings").arg(path);
    if (diskFull(info.absolutePath()))
        return QStringLiteral("the disk holding %1 is full").arg(path);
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
    removeAbandonedTemporaries(path);
    // Never written over: a file we could not parse would lose what it holds.
    const auto parsed = currentParse(path);
    if (const QString damaged = damage(path, parsed->state); !damaged.isEmpty())
        return damaged;
    if (parsed->state == ParsedFile::State::Unreadable)
        return QStringLiteral("%1 cannot be read").arg(path);

    // Kept to be put back should QSettings write something it cannot read again.
    QByteArray before;
    if (parsed->state == ParsedFile::State::Parsed) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("%1 cannot be read").arg(path);
        before = file.readAll();
    }

    QSettings settings(path, QSettings::IniFormat);
    QString group = findIgnoringCase(settings.childGroups(), section);
    // Changed into something else since it was parsed: a sync now would write over it.
    if (settings.status() != QSettings::NoError)
        return refusedWriteReason(path, settings.status());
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
    if (settings.status() != QSettings::NoError)
        return refusedWriteReason(path, settings.status());
    // A key of the file's own that QSettings does not write back as it read it (a backslash
    // before a space) would leave the whole file unreadable, and every setting lost. The parse
    // is kept for the reads that follow.
    if (currentParse(path)->state != ParsedFile::State::Unparsable)
        return {};
    bool restored = false;
    if (parsed->state == ParsedFile::State::Parsed) {
        platform::ReplacingFile file(path);
        restored = file.open() && file.device().write(before) == before.size() && file.commit();
    } else {
        restored = QFile::remove(path);
    }
    return restored ? QStringLiteral("%1 holds lines that would not read back once saved, so it "
                                     "is left as it was")
                          .arg(path)
                    : QStringLiteral("%1 holds lines that did not read back once saved").arg(path);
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

std::optional<QString> readStored(const QString& application, const QString& section,
                                  const QString& key)
{
    const QString path = SettingsFilePath(application);
    const auto parsed = currentParse(path);
    const auto keys = parsed->sections.constFind(section.toCaseFolded());
    if (keys == parsed->sections.constEnd())
        return std::nullopt;
    const auto value = keys->constFind(key.toCaseFolded());
    if (value == keys->constEnd())
        return std::nullopt;
    return *value;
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
