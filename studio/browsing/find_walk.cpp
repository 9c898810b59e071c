/*
 * Walks a folder tree depth first and hands every path whose name matches a wildcard pattern to a
 * callback in batches. FindWalk::run checks the options and builds a Walker, which owns the
 * pending batch, the batch timer, the set of folders already seen and the running result.
 * Walker::visit reads one folder, reports its matches in name order, then enters its subfolders.
 * ended() is asked before each folder and each find, so the stop flag or the limit ends the walk
 * promptly, and run() flushes the last batch before returning.
 */
#include "find_walk.h"

#include "platform/files/folder_entries.h"
#include "platform/files/folder_stat.h"
#include "platform/image/readable_formats.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

namespace pixmoor {
namespace {

char folded(char c)
{
    // Only ASCII letters are folded; any other byte, such as part of a UTF-8 character, must match
    // exactly.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string withSlash(std::string path)
{
    // An empty path becomes "/".
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

class Walker {
public:
    Walker(const FindWalkOptions& options, const std::atomic<bool>& stop,
           const FindWalk::Batch& onBatch)
        : m_stop(stop), m_onBatch(onBatch), m_pattern(options.pattern.toStdString()),
          m_limit(options.limit)
    {
        // Skipped folders get the trailing slash that every folder path built by visit carries, so
        // isSkipped can compare whole strings; only that exact full path is skipped.
        for (const QString& folder : options.skipped)
            m_skipped.push_back(withSlash(ks::platform::NativePath(folder).toStdString()));
        // The first time-based flush is measured from construction.
        m_sinceBatch.start();
    }

    FindWalkResult run(const std::string& root)
    {
        visit(withSlash(root));
        flush();
        return m_result;
    }

private:
    bool ended()
    {
        // Once the flag has been seen, stopped stays set, so later checks do not depend on the
        // flag.
        if (!m_result.stopped && m_stop.load(std::memory_order_relaxed))
            m_result.stopped = true;
        return m_result.stopped || m_result.limitReached;
    }

    void flush()
    {
        if (m_batch.isEmpty())
            return;
        m_onBatch(m_batch);
        m_batch.clear();
        m_sinceBatch.restart();
    }

    bool isSkipped(const std::string& folder) const
    {
        return std::find(m_skipped.begin(), m_skipped.end(), folder) != m_skipped.end();
    }

    void visit(const std::string& folder)
    {
        if (ended() || isSkipped(folder))
            return;
        // The time-based flush is only tried on entering a folder; within one large folder, finds
        // go out only when the batch reaches kBatchSize.
        if (!m_batch.isEmpty() && m_sinceBatch.elapsed() >= FindWalk::kBatchWaitMs)
            flush();
        ks::platform::FolderEntries listing;
        // An unreadable folder is passed over; so is one already seen (a bind mount of a
        // folder inside itself).
        if (!ks::platform::ReadFolderEntries(folder, listing))
            return;
        // The device and inode pair names the folder whatever path reached it; insert fails for a
        // pair already in the set.
        if (!m_seen.insert({listing.device, listing.inode}).second)
            return;
        std::sort(listing.entries.begin(), listing.entries.end(),
                  [](const auto& a, const auto& b) { return a.name < b.name; });

        std::vector<std::string> subfolders;
        for (const ks::platform::FolderEntry& entry : listing.entries) {
            // Folders whose names start with "." are not entered, though their names can still
            // match below.
            if (entry.folder && entry.name[0] != '.')
                subfolders.push_back(entry.name);
        }
        // The folder's own finds first, a folder named like the pattern among them.
        for (const ks::platform::FolderEntry& entry : listing.entries) {
            if (!NameMatchesPattern(entry.name.c_str(), m_pattern.c_str()))
                continue;
            // The stop check sits after the match, so a folder with no matches is listed without
            // further checks.
            if (ended())
                return;
            m_batch << ks::platform::PathFromNative(QByteArray::fromStdString(folder + entry.name));
            ++m_result.found;
            if (m_batch.size() >= FindWalk::kBatchSize)
                flush();
            // The last finds stay in m_batch here; run() flushes them after visit returns.
            if (m_limit > 0 && m_result.found >= m_limit) {
                m_result.limitReached = true;
                return;
            }
        }
        // Recursion depth equals the tree's depth below the root.
        for (const std::string& name : subfolders)
            visit(folder + name + '/');
    }

    const std::atomic<bool>& m_stop;
    const FindWalk::Batch& m_onBatch;
    std::string m_pattern;
    int m_limit;
    std::vector<std::string> m_skipped;
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_seen;
    QStringList m_batch;
    QElapsedTimer m_sinceBatch;
    FindWalkResult m_result;
};

} // namespace

// Example "abc" against "a*c": "a" matches, "*" records star and resume at "b", "c" fails against
// "b", so the pattern goes back to after the star and name to "c", which matches; both ends are
// reached and the result is true.
bool NameMatchesPattern(const char* name, const char* pattern)
{
    // Greedy match with one point to go back to: the last "*" seen.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern && (*pattern == '?' || folded(*pattern) == folded(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest of a name.
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

FindWalk::FindWalk(FindWalkOptions options) : m_options(std::move(options))
{
}

FindWalkResult FindWalk::run(const std::atomic<bool>& stop, const Batch& onBatch)
{
    // An empty root or pattern gives a result with nothing found that still counts as completed().
    if (m_options.root.isEmpty() || m_options.pattern.isEmpty())
        return {};
    Walker walker(m_options, stop, onBatch);
    return walker.run(ks::platform::NativePath(m_options.root).toStdString());
}

QStringList FindFilesPatterns()
{
    // The studio's five, then every newer format the decoders read.
    return QStringList{QStringLiteral("*.jpg"), QStringLiteral("*.gif"), QStringLiteral("*.png"),
                       QStringLiteral("*.bmp"), QStringLiteral("*.pic")} +
           ks::platform::ModernImagePatterns();
}

QString FindSearchingCaption(const QString& pattern)
{
    return QStringLiteral("File View (Searching... ") + pattern + QLatin1Char(')');
}

QString FindProgressCaption(int rows)
{
    return QStringLiteral("File View (%1 Files Found...)").arg(rows);
}

QString FindEndCaption(int rows, bool limitReached)
{
    // Rows are counted as images here, where the progress caption counts files.
    QString caption = QStringLiteral("File View (%1 Images Found...)").arg(rows);
    if (limitReached)
        caption += QStringLiteral(" Memory Low, Search Stoped)");
    return caption;
}

} // namespace pixmoor
