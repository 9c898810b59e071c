#include "file_list_rules.h"

#include "platform/files/folder_stat.h"
#include "platform/files/natural_order.h"
#include "platform/image/metadata.h"
#include "platform/image/readable_formats.h"
#include "suite/file_helpers.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_map>

namespace pixmoor {

QString ImagePatternText()
{
    return ImagePatterns().join(QLatin1Char(';'));
}

QStringList ImagePatterns()
{
    return ks::platform::ReadableImagePatterns();
}

const std::vector<FileListColumn>& ImageListColumns()
{
    using W = ColumnWidthRule;
    static const std::vector<FileListColumn> columns{
        {"files", "Filename", W::ThirdOfClient, -1, false, "cFilesAlign", 1},
        {"Size", "Size (KB)", W::FifthOfClient, 255, true, "cSizeAlign", 2},
        {"Mdate", "Modified", W::ThirdOfClient, 128, true, "cMdateAlign", 4},
        {"Adate", "Last Used", W::ThirdOfClient, 128, true, "cAdateAlign", 5},
        {"Cdate", "Created", W::ThirdOfClient, 128, true, "cCdateAlign", 6},
        {"attrib", "Attributes", W::ThirdOfClient, -1, true, nullptr, 0},
        {"directory", "Directory", W::GridLess8, -1, true, "cDirectoryAlign", 7},
        {"path", "Full Directory Path", W::GridLess8, -1, false, "cPathAlign", 8},
        {"Type", "Type", W::FifthOfClient, 128, true, "cTypeAlign", 3},
        {"Taken", "Date Taken", W::ThirdOfClient, 128, true, "cTakenAlign", 4},
    };
    return columns;
}

int ColumnWidth(ColumnWidthRule rule, int clientWidth, int gridWidth)
{
    switch (rule) {
    case ColumnWidthRule::ThirdOfClient:
        return clientWidth / 3;
    case ColumnWidthRule::FifthOfClient:
        return clientWidth / 5;
    case ColumnWidthRule::HalfOfGrid:
        return gridWidth / 2;
    case ColumnWidthRule::GridLess8:
        return std::max(0, gridWidth - 8);
    }
    return 0;
}

QColor ColourOf(int bgr)
{
    if (bgr < 0)
        return {};
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

bool MatchesPattern(const QString& name, const QStringList& patterns)
{
    return ks::platform::MatchesImagePattern(name, patterns);
}

std::vector<FileEntry> ListFolder(const QString& folder, const QStringList& patterns)
{
    std::vector<FileEntry> entries;
    if (folder.isEmpty())
        return entries;
    const QString withSeparator = ks::AddSeparator(folder);
    for (const QString& name : ks::platform::FolderStat(folder).fileNames()) {
        if (!MatchesPattern(name, patterns))
            continue;
        FileEntry entry;
        entry.name = name;
        entry.folder = withSeparator;
        entries.push_back(std::move(entry));
    }
    // Natural name order (letter case ignored, numbers by value): each name is folded once,
    // not at every comparison, and the small keys move instead of the entries.
    struct Key {
        QString folded;
        size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        keys.push_back({entries[i].name.toCaseFolded(), i});
    std::sort(keys.begin(), keys.end(), [&entries](const Key& a, const Key& b) {
        const int cmp = ks::platform::NaturalCompareFolded(a.folded, b.folded);
        return cmp != 0 ? cmp < 0 : entries[a.index].name < entries[b.index].name;
    });
    std::vector<FileEntry> sorted;
    sorted.reserve(entries.size());
    for (const Key& key : keys)
        sorted.push_back(std::move(entries[key.index]));
    return sorted;
}

namespace {

// Local time of many file times. Each conversion through the time zone costs glibc a look at
// /etc/localtime; the offset from UTC is looked up once per hour of the clock instead.
class LocalClock {
public:
    QDateTime at(qint64 msecs)
    {
        return QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offsetAt(msecs));
    }
    int offsetAt(qint64 msecs)
    {
        const qint64 hour = msecs >= 0 ? msecs / 3600000 : (msecs - 3599999) / 3600000;
        auto found = m_offsets.find(hour);
        if (found == m_offsets.end()) {
            if (m_offsets.size() > 100000) // a clock kept by a thread for good stays small
                m_offsets.clear();
            const int offset = QDateTime::fromMSecsSinceEpoch(hour * 3600000).offsetFromUtc();
            found = m_offsets.emplace(hour, offset).first;
        }
        return found->second;
    }

private:
    std::unordered_map<qint64, int> m_offsets;
};

} // namespace

void ReadFileInfo(std::vector<FileEntry>& entries)
{
    std::unique_ptr<ks::platform::FolderStat> folder;
    ks::platform::FileStat info;
    LocalClock clock;
    for (FileEntry& entry : entries) {
        if (!folder || entry.folder != entries.front().folder)
            folder = std::make_unique<ks::platform::FolderStat>(entry.folder);
        if (!folder->stat(entry.name, info))
            continue;
        entry.size = info.size;
        entry.written = clock.at(info.writtenMs);
        entry.accessed = clock.at(info.accessedMs);
        entry.created = info.hasCreated ? clock.at(info.createdMs) : QDateTime();
        entry.infoRead = true;
    }
}

std::vector<FileEntry> ReadFolder(const QString& folder, const QStringList& patterns, bool withInfo)
{
    std::vector<FileEntry> entries = ListFolder(folder, patterns);
    if (withInfo)
        ReadFileInfo(entries);
    return entries;
}

namespace {

using ks::platform::GridCell;

GridCell textCell(const QString& text, int colour, int icon = -1)
{
    GridCell cell;
    cell.text = text;
    cell.setFore(ColourOf(colour));
    cell.icon = icon;
    return cell;
}

GridCell valueCell(const QString& text, int colour, qint64 value)
{
    GridCell cell = textCell(text, colour);
    cell.setSortValue(value);
    return cell;
}

qint64 when(const QDateTime& at)
{
    return at.isValid() ? at.toMSecsSinceEpoch() : 0;
}

// The text last made for a key, made again only when the key changes.
class SameAsLast {
public:
    template <typename Make> QString text(qint64 key, Make make)
    {
        if (!m_has || key != m_key) {
            m_text = make();
            m_key = key;
            m_has = true;
        }
        return m_text;
    }

    // A time's text: the same second, offset and kind of time give the same text.
    QString dated(const QDateTime& at, qint64 ms, QString (*format)(const QDateTime&))
    {
        if (!at.isValid())
            return {};
        const qint64 second = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
        const qint64 key = (second * 100000 + at.offsetFromUtc()) * 4 + int(at.timeSpec());
        return text(key, [&] { return format(at); });
    }

private:
    qint64 m_key = 0;
    bool m_has = false;
    QString m_text;
};

} // namespace

std::vector<std::vector<GridCell>> ImageListRows(const std::vector<FileEntry>& entries,
                                                 bool withInfo)
{
    // Column numbers of the image list, in the order added.
    enum { Files, Size, Mdate, Adate, Cdate, Attrib, Directory, Path, Type, Taken, Count };
    std::vector<std::vector<GridCell>> rows(entries.size());
    // Files of a folder tend to come in runs of one type, day and often second: a text
    // equal to the last one of its column is shared rather than formatted again.
    SameAsLast sizes;
    SameAsLast written;
    SameAsLast accessed;
    SameAsLast created;
    QHash<QString, QString> types;
    for (size_t i = 0; i < entries.size(); ++i) {
        const FileEntry& entry = entries[i];
        if (withInfo && !entry.infoRead)
            continue;
        std::vector<GridCell>& row = rows[i];
        row.resize(Count);
        const QString path = entry.folder + entry.name;
        // The path keeps the name's bytes; the name column shows it readably.
        row[Files] = textCell(ks::platform::ReadableName(entry.name), -1, 0);
        row[Path] = textCell(path, -1);
        if (!withInfo)
            continue;
        const qint64 writtenMs = when(entry.written);
        const qint64 accessedMs = when(entry.accessed);
        const qint64 createdMs = when(entry.created);
        row[Size] =
            valueCell(sizes.text((entry.size + 512) / 1024, [&] { return FormatSize(entry.size); }),
                      255, entry.size);
        row[Mdate] =
            valueCell(written.dated(entry.written, writtenMs, FormatDateTime), 128, writtenMs);
        row[Adate] =
            valueCell(accessed.dated(entry.accessed, accessedMs, FormatDate), 128, accessedMs);
        row[Cdate] =
            valueCell(created.dated(entry.created, createdMs, FormatDateTime), 128, createdMs);
        const QString extension = ks::ExtensionOf(entry.name);
        auto type = types.find(extension);
        if (type == types.end())
            type = types.insert(extension, extension.toUpper());
        row[Type] = textCell(*type, 128);
        row[Directory] = textCell(entry.folder, -1);
    }
    return rows;
}

GridCell DateTakenCell(const QDateTime& taken)
{
    return taken.isValid() ? valueCell(FormatDateTime(taken), 128, taken.toMSecsSinceEpoch())
                           : GridCell{};
}

std::vector<qint64> ReadDatesTaken(const QStringList& paths, const std::function<bool()>& stop)
{
    std::vector<qint64> dates(static_cast<size_t>(paths.size()), 0);
    for (qsizetype i = 0; i < paths.size() && !stop(); ++i)
        dates[static_cast<size_t>(i)] = when(ks::platform::ReadDateTaken(paths.at(i)));
    return dates;
}

QString FormatSize(qint64 bytes)
{
    // "###,###,### KB": whole kilobytes with thousands commas; no digit for under half a KB.
    qint64 kilobytes = (bytes + 512) / 1024;
    if (kilobytes <= 0)
        return QStringLiteral(" KB");
    char text[40];
    int at = sizeof text;
    text[--at] = '\0';
    for (const char c : {'B', 'K', ' '})
        text[--at] = c;
    for (int digits = 0; kilobytes > 0; ++digits, kilobytes /= 10) {
        if (digits > 0 && digits % 3 == 0)
            text[--at] = ',';
        text[--at] = static_cast<char>('0' + kilobytes % 10);
    }
    return QString::fromLatin1(text + at);
}

namespace {

// Written out by hand: a list of 100 000 files formats 300 000 dates, and the locale's
// format-string formatter is several times slower than this.
const char* const kDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                             "Friday", "Saturday", "Sunday"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The shown parts of a time, from its milliseconds and offset: the calendar worked out
// directly (days to civil date) rather than through QDate and QTime, once per text.
struct ShownParts {
    qint64 year;
    int month, day, weekday, hour, minute, second; // weekday 0 = Monday
};

ShownParts shownParts(const QDateTime& at)
{
    // A time in UTC shows in local time; where local time is UTC itself every file time
    // comes this way, so the offset is looked up once an hour rather than through the time
    // zone each time.
    qint64 ms = at.toMSecsSinceEpoch();
    if (at.timeSpec() == Qt::UTC) {
        thread_local LocalClock clock;
        ms += qint64(clock.offsetAt(ms)) * 1000;
    } else {
        ms += qint64(at.offsetFromUtc()) * 1000;
    }
    const qint64 dayMs = 86400000;
    const qint64 days = ms >= 0 ? ms / dayMs : (ms - dayMs + 1) / dayMs;
    const qint64 inDay = (ms - days * dayMs) / 1000;
    const qint64 shifted = days + 719468; // days from 0000-03-01
    const qint64 era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const qint64 ofEra = shifted - era * 146097;
    const qint64 yearOfEra = (ofEra - ofEra / 1460 + ofEra / 36524 - ofEra / 146096) / 365;
    const qint64 dayOfYear = ofEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153; // from March
    ShownParts parts{};
    parts.day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    parts.month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    parts.year = yearOfEra + era * 400 + (parts.month <= 2 ? 1 : 0);
    parts.weekday = int(((days % 7) + 7 + 3) % 7); // 1970-01-01 was a Thursday
    parts.hour = int(inDay / 3600);
    parts.minute = int(inDay / 60 % 60);
    parts.second = int(inDay % 60);
    return parts;
}

int dayPrefix(char* text, size_t size, const ShownParts& p)
{
    return std::snprintf(text, size, "%s, %s %02d %04lld", kDays[p.weekday], kMonths[p.month - 1],
                         p.day, static_cast<long long>(p.year));
}

} // namespace

QString FormatDateTime(const QDateTime& at)
{
    if (!at.isValid())
        return {};
    const ShownParts p = shownParts(at);
    char text[64];
    const int at12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
    const int used = dayPrefix(text, sizeof text, p);
    std::snprintf(text + used, sizeof text - size_t(used), " %d:%02d:%02d %s", at12, p.minute,
                  p.second, p.hour < 12 ? "AM" : "PM");
    return QString::fromLatin1(text);
}

QString FormatDate(const QDateTime& at)
{
    if (!at.isValid())
        return {};
    char text[48];
    dayPrefix(text, sizeof text, shownParts(at));
    return QString::fromLatin1(text);
}

QString TypeText(const QString& name)
{
    return ks::ExtensionOf(name).toUpper();
}

bool TypeIsChecked(const QString& type, const QStringList& patterns, const QList<bool>& checked)
{
    const QString wanted = QStringLiteral("*.") + type.toLower();
    for (qsizetype i = 0; i < patterns.size() && i < checked.size(); ++i) {
        if (checked.at(i) && patterns.at(i).toLower() == wanted)
            return true;
    }
    return false;
}

FilterResult FilterByType(std::vector<FileEntry> entries, const QStringList& patterns,
                          const QList<bool>& checked)
{
    FilterResult result;
    result.kept.reserve(entries.size());
    for (FileEntry& entry : entries) {
        if (TypeIsChecked(ks::ExtensionOf(entry.name), patterns, checked))
            result.kept.push_back(std::move(entry));
        else
            ++result.filteredOut;
    }
    return result;
}

QString FileViewCaption(int rows, int filteredOut)
{
    QString caption = QStringLiteral("File View (%1 Images)").arg(rows);
    if (filteredOut != 0)
        caption = caption.chopped(1) + QStringLiteral(", %1 Filtered Out)").arg(filteredOut);
    return caption;
}

SortStep NextSortStep(const QString& tag)
{
    if (tag.isEmpty())
        return {QStringLiteral("DESC"), true};
    return {QString(), false};
}

SortKind SortKindForKey(const QString& key)
{
    static const QStringList dates{QStringLiteral("Mdate"), QStringLiteral("Cdate"),
                                   QStringLiteral("Adate"), QStringLiteral("Taken")};
    if (dates.contains(key, Qt::CaseInsensitive))
        return SortKind::Date;
    // Sizes sort by their number, so 10 KB comes after 9 KB.
    if (key.compare(QLatin1String("Size"), Qt::CaseInsensitive) == 0)
        return SortKind::Number;
    return SortKind::Text;
}

bool NeedsPolling(const QString& fileSystemType)
{
    static const QStringList network{QStringLiteral("nfs"),         QStringLiteral("nfs4"),
                                     QStringLiteral("cifs"),        QStringLiteral("smb3"),
                                     QStringLiteral("smbfs"),       QStringLiteral("9p"),
                                     QStringLiteral("afs"),         QStringLiteral("fuse.sshfs"),
                                     QStringLiteral("fuse.rclone"), QStringLiteral("davfs")};
    return network.contains(fileSystemType.toLower());
}

} // namespace pixmoor
