#pragma once
// The finder's walk over a folder tree, without a window: every name that matches a pattern,
// the files of a folder before those of its subfolders. Safe to run on a worker thread.

#include "studio/studio_export.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

namespace pixmoor {

struct FindWalkOptions {
    QString root;    // where the walk starts
    QString pattern; // "*.jpg": "*" and "?", letter case ignored
    // Stop once this many have been found in all (0: no limit).
    int limit = 0;
    // Folders of the kernel's own making: huge or endless, and never holding a user's
    // pictures. Not entered, at whatever depth the walk meets them.
    QStringList skipped{QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/dev"),
                        QStringLiteral("/run")};
};

struct FindWalkResult {
    int found = 0;
    bool stopped = false;      // the stop flag ended it
    bool limitReached = false; // the limit ended it
    bool completed() const { return !stopped && !limitReached; }
};

// Finds are handed over in batches as the walk goes on; every find is in some batch by the
// time run() returns. Setting stop ends the walk before its next folder or find.
class PIXMOOR_EXPORT FindWalk {
public:
    using Batch = std::function<void(const QStringList& paths)>;
    static constexpr int kBatchSize = 200;
    // A batch goes out at least this often while finds trickle in (milliseconds).
    static constexpr int kBatchWaitMs = 150;

    explicit FindWalk(FindWalkOptions options);
    FindWalkResult run(const std::atomic<bool>& stop, const Batch& onBatch);

private:
    FindWalkOptions m_options;
};

// "*" any run of characters, "?" one character, ASCII letters without regard to case.
PIXMOOR_EXPORT bool NameMatchesPattern(const char* name, const char* pattern);

// "Find Files": the image types searched in turn, and where the search stops. The grid would
// hold far more; the limit keeps the list to what one can look through, and the caption that
// announces it is then true: the search did stop.
PIXMOOR_EXPORT QStringList FindFilesPatterns();
inline constexpr int kFindFilesLimit = 7000;

// "File View (Searching... *.jpg)"
PIXMOOR_EXPORT QString FindSearchingCaption(const QString& pattern);
// "File View (12 Files Found...)"
PIXMOOR_EXPORT QString FindProgressCaption(int rows);
// "File View (12 Images Found...)", and " Memory Low, Search Stoped)" after it when the
// search stopped at the limit.
PIXMOOR_EXPORT QString FindEndCaption(int rows, bool limitReached);

} // namespace pixmoor
