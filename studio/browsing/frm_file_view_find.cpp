// "Find Files": the image types searched from the top of the file system on a worker thread,
// the finds added to the image list in batches while the caption counts them.
#include "file_finder.h"
#include "frm_file_view.h"
#include "platform/files/folder_stat.h"

#include <QAction>

namespace pixmoor {
namespace {

constexpr int kNameColumn = 1;
constexpr int kPathColumn = 8;
constexpr int kFirstTick = 1000;

} // namespace

void frmFileView::FindFiles(bool on, const QString& root)
{
    m_findItem->setChecked(on);
    if (!on) {
        // The walk ends at its next folder or find; its end sets the caption.
        if (m_finder)
            m_finder->stop();
        return;
    }
    // Checked again before the last search had wound up: that one is dropped.
    dropFinder();
    m_finder = new FileFinder(this);
    connect(m_finder, &FileFinder::begun, this, &frmFileView::findBegun);
    connect(m_finder, &FileFinder::found, this, &frmFileView::findFound);
    connect(m_finder, &FileFinder::ended, this,
            [this] { setWindowTitle(FindEndCaption(m_list->rowCount(), false)); });
    connect(m_finder, &FileFinder::finished, this,
            [this](int, bool, bool limitReached) { findFinished(limitReached); });
    connect(&m_findTick, &QTimer::timeout, this, &frmFileView::findTick, Qt::UniqueConnection);
    state().FindingFiles = true;
    FillList(); // lets go of the folder it watched
    m_list->clear();
    m_oldPPath.clear();
    m_finder->start(root, FindFilesPatterns(), kFindFilesLimit);
}

void frmFileView::dropFinder()
{
    if (!m_finder)
        return;
    // Deleted with the worker ended, so none of its finds is delivered after this.
    m_finder->stop();
    m_finder->waitForWorker();
    delete m_finder;
    m_finder = nullptr;
}

void frmFileView::leaveFindResults()
{
    state().FindingFiles = false;
    m_findTick.stop();
    m_findItem->setChecked(false);
    dropFinder();
}

bool frmFileView::findingFiles() const
{
    return m_finder && m_finder->searching();
}

void frmFileView::findBegun(const QString& pattern)
{
    m_findPattern = pattern;
    if (!m_findTick.isActive())
        m_findTick.start(kFirstTick);
    setWindowTitle(FindSearchingCaption(pattern));
}

void frmFileView::findFound(const QStringList& paths)
{
    m_list->setRedraw(false);
    int row = m_list->rowCount();
    ks::platform::GridCell name;
    name.icon = 0;
    ks::platform::GridCell path;
    for (const QString& found : paths) {
        ++row;
        name.text = ks::platform::ReadableName(found.mid(found.lastIndexOf(QLatin1Char('/')) + 1));
        path.text = found;
        m_list->setCell(row, kNameColumn, name);
        m_list->setCell(row, kPathColumn, path);
    }
    m_list->setRedraw(true);
}

void frmFileView::findTick()
{
    // The count moves often at first, then every five seconds.
    int interval = m_findTick.interval() + 100;
    if (interval > 2000)
        interval = 5000;
    m_findTick.setInterval(interval);
    setWindowTitle(FindProgressCaption(m_list->rowCount()));
}

void frmFileView::findFinished(bool limitReached)
{
    m_findTick.stop();
    m_findItem->setChecked(false);
    setWindowTitle(FindEndCaption(m_list->rowCount(), limitReached));
    RefreshList();
}

} // namespace pixmoor
