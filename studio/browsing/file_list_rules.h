#pragma once
// The file viewer's rules without a window: which files a folder shows, what each column
// holds and how it reads, the type filter, the sort each header click asks for, and the
// caption with its counts.

#include "platform/ui/grid.h"
#include "studio/studio_export.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace pixmoor {

// The image patterns the list shows, in menu order.
PIXMOOR_EXPORT QString ImagePatternText();
PIXMOOR_EXPORT QStringList ImagePatterns();

enum class ColumnWidthRule { ThirdOfClient, FifthOfClient, HalfOfGrid, GridLess8 };

struct FileListColumn {
    const char* key;
    const char* header;
    ColumnWidthRule width;
    int textColour;     // 0xBBGGRR as the settings keep colours; -1 the grid's own
    bool onlyWithInfo;  // shown only while the file-information switch is on
    const char* posKey; // "SettingsSize" key of its position; null for none
    int defaultPosition;
};

// The image list's columns in the order added: the nine of old, then "Date Taken".
PIXMOOR_EXPORT const std::vector<FileListColumn>& ImageListColumns();
PIXMOOR_EXPORT int ColumnWidth(ColumnWidthRule rule, int clientWidth, int gridWidth);
PIXMOOR_EXPORT QColor ColourOf(int bgr); // invalid for -1

// One file of a folder read, with what stat told about it.
struct FileEntry {
    QString name;
    QString folder; // with a trailing "/"
    qint64 size = 0;
    QDateTime written;
    QDateTime accessed;
    QDateTime created; // invalid where the file system keeps no birth time
    bool infoRead = false;
};

// The files of folder whose names match one of the patterns, in name order; withInfo reads
// each file's size and times (one stat each). An unreadable folder gives no files.
PIXMOOR_EXPORT std::vector<FileEntry> ReadFolder(const QString& folder, const QStringList& patterns,
                                                 bool withInfo);
// The two halves of ReadFolder: the names from one read of the folder, then one stat each.
PIXMOOR_EXPORT std::vector<FileEntry> ListFolder(const QString& folder,
                                                 const QStringList& patterns);
PIXMOOR_EXPORT void ReadFileInfo(std::vector<FileEntry>& entries);

// The image list's rows for these files, every cell formatted; safe on a worker thread.
// A file whose information could not be read gets an empty row.
PIXMOOR_EXPORT std::vector<std::vector<ks::platform::GridCell>>
ImageListRows(const std::vector<FileEntry>& entries, bool withInfo);
PIXMOOR_EXPORT bool MatchesPattern(const QString& name, const QStringList& patterns);

PIXMOOR_EXPORT QString FormatSize(qint64 bytes);            // "1,234 KB"
PIXMOOR_EXPORT QString FormatDateTime(const QDateTime& at); // "Sunday, Dec 13 2026 5:07:48 AM"
PIXMOOR_EXPORT QString FormatDate(const QDateTime& at);     // "Sunday, Dec 13 2026"
PIXMOOR_EXPORT QString TypeText(const QString& name);       // the extension in upper case

// The "Date Taken" cell of a file whose EXIF says when it was taken (invalid: an empty cell).
// The dates are read after the list shows (ReadDatesTaken, on a worker), as every file is
// opened for them.
PIXMOOR_EXPORT ks::platform::GridCell DateTakenCell(const QDateTime& taken);
// Each path's date taken, in milliseconds since the epoch, 0 for none; stops early, leaving
// zeros, once stop says so.
PIXMOOR_EXPORT std::vector<qint64> ReadDatesTaken(const QStringList& paths,
                                                  const std::function<bool()>& stop);

// The type filter: a name is kept when the pattern of its type is checked.
PIXMOOR_EXPORT bool TypeIsChecked(const QString& type, const QStringList& patterns,
                                  const QList<bool>& checked);
struct FilterResult {
    std::vector<FileEntry> kept;
    int filteredOut = 0;
};
PIXMOOR_EXPORT FilterResult FilterByType(std::vector<FileEntry> entries,
                                         const QStringList& patterns, const QList<bool>& checked);

PIXMOOR_EXPORT QString FileViewCaption(int rows, int filteredOut);

// A header click: the column's tag remembers the direction.
enum class SortKind { Text, Date, Number };
struct SortStep {
    QString newTag;
    bool ascending = true;
};
PIXMOOR_EXPORT SortStep NextSortStep(const QString& tag);
PIXMOOR_EXPORT SortKind SortKindForKey(const QString& key);

// Folders the watcher cannot see into (network file systems); they are polled instead.
PIXMOOR_EXPORT bool NeedsPolling(const QString& fileSystemType);

} // namespace pixmoor
