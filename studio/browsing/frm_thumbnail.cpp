/*
 * Shows the host's image list one page of square thumbnail cells at a time: the vertical scroll
 * bar sets the first entry shown, m_tStart, and LoadCells reloads the same cells with the files
 * from there. RefreshTabs copies the list from the host, ComputeGrid and PlaceCells lay the cells
 * out in twips turned into pixels, and each missing picture is asked of the ThumbnailPool and
 * noted in m_requested by cell index. pictureReady fills a cell only while its request still
 * stands; countPending then clears the busy hint and, once per list, starts the pool's cache fill.
 */
#include "frm_thumbnail.h"

#include "batch_run.h"
#include "frm_batch.h"
#include "studio/common/window_layout.h"
#include "suite/file_helpers.h"
#include "suite/flat_scroll_bars.h"

#include <QAbstractScrollArea>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

namespace pixmoor {
namespace {

// The viewport: it owns the scroll bar, but its contents never scroll; the cells are loaded
// with other files instead.
class CellViewport : public QAbstractScrollArea {
public:
    explicit CellViewport(QWidget* parent) : QAbstractScrollArea(parent)
    {
        setObjectName(QStringLiteral("picTabHold"));
        setFrameShape(QFrame::NoFrame);
    }

protected:
    // Left empty so a change of scroll value never moves the viewport's contents; the page changes
    // by reloading the cells instead.
    void scrollContentsBy(int, int) override {}
};

} // namespace

// A clone gets its own title, no open flag in the studio state and the tag property; only a
// non-clone window sets ThumbnailViewOpen.
frmThumbnail::frmThumbnail(ToolWindowServices& services, QWidget* owner, bool clone)
    : StudioToolWindow(services, owner,
                       clone ? QStringLiteral("Extra Thumbnail Window")
                             : QStringLiteral("ThumbnailView"),
                       clone ? nullptr : &StudioState::ThumbnailViewOpen),
      m_services(services), m_clone(clone)
{
    setObjectName(QStringLiteral("frmThumbnail"));
    if (clone)
        setProperty("tag", QStringLiteral("n"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_viewport = new CellViewport(this);
    layout->addWidget(m_viewport);
    // The cells are children of this area, which sits inside the viewport's inner widget; layOut
    // sizes it.
    m_cellArea = new QWidget(m_viewport->viewport());
    m_cellArea->setObjectName(QStringLiteral("picTab"));
    m_cellArea->setAutoFillBackground(true);
    buildMenus();

    m_pool = new ks::platform::ThumbnailPool(this);
    connect(m_pool, &ks::platform::ThumbnailPool::ready, this, &frmThumbnail::pictureReady);

    // Polled every 100 ms; startUpTick calls StartUp once the host's splash is no longer visible,
    // and StartUp stops the timer.
    m_startUp.setInterval(100);
    connect(&m_startUp, &QTimer::timeout, this, &frmThumbnail::startUpTick);
    m_startUp.start();
    // Single shot: scrolled restarts it on every move, so LoadCells runs 600 ms after the last
    // one.
    m_r1.setInterval(600);
    m_r1.setSingleShot(true);
    connect(&m_r1, &QTimer::timeout, this, &frmThumbnail::LoadCells);
    if (!clone)
        state().ThumbnailViewOpen = true;
    ColorSet();
    m_scroll = new ks::FlatScrollBars(this);
    m_scroll->setStyle(2);
    m_scroll->Create(m_viewport);
    connect(m_scroll, &ks::FlatScrollBars::Scroll, this, &frmThumbnail::scrolled);
    connect(m_scroll, &ks::FlatScrollBars::Change, this, &frmThumbnail::scrolled);
    // layOut does nothing unless this is set.
    m_doRefresh = true;
    // The skin again, now that the menu bar and the viewport exist to take its colours.
    StudioToolWindow::RefreshFull();
    ColorSet();
}

frmThumbnail::~frmThumbnail() = default;

void frmThumbnail::buildMenus()
{
    auto* menus = new QMenuBar(this);
    m_fileMenu = menus->addMenu(QStringLiteral("&File"));
    m_cloneItem =
        m_fileMenu->addAction(QStringLiteral("&Clone Window"), this, [this] { CloneWindow(); });
    m_fileMenu->addAction(QStringLiteral("Close Window"), this, [this] { close(); });
    m_commandsMenu = menus->addMenu(QStringLiteral("&Commands"));
    QAction* refresh = m_commandsMenu->addAction(
        QStringLiteral("Refresh"), this, [this] { m_host->runWord(QStringLiteral("rthumb")); });
    refresh->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    m_captureItem = m_commandsMenu->addAction(QStringLiteral("&Capture Window"), this,
                                              [this] { CaptureWindow(); });
    m_commandsMenu->addAction(QStringLiteral("&Batch..."), this,
                              [this] { openBatch(chosenFiles()); });
    // Opening the File menu also reloads the cells; both menus first update which items are
    // enabled.
    connect(m_fileMenu, &QMenu::aboutToShow, this, [this] { menuOpening(true); });
    connect(m_commandsMenu, &QMenu::aboutToShow, this, [this] { menuOpening(false); });
    layout()->setMenuBar(menus);
}

void frmThumbnail::menuOpening(bool load)
{
    const bool shown = !m_cells.empty() && !m_cells.front()->isHidden();
    m_cloneItem->setEnabled(shown);
    m_captureItem->setEnabled(shown);
    if (load)
        LoadCells();
}

double frmThumbnail::dpi() const
{
    const QScreen* where = screen();
    return where ? where->logicalDotsPerInch() : 96.0;
}

int frmThumbnail::cellPixels() const
{
    return TwipsToPixels(kTabWidth, dpi());
}

void frmThumbnail::busy(const QString& hint)
{
    m_host->busy(hint);
}

void frmThumbnail::startUpTick()
{
    if (!m_host->splashVisible())
        StartUp();
}

// True only with no request outstanding and every cell hidden or showing its picture, a lock or
// the unreadable mark; no cells at all counts as shown.
bool frmThumbnail::pageShown() const
{
    if (m_pending != 0)
        return false;
    return std::all_of(m_cells.begin(), m_cells.end(), [](const ThumbnailCell* cell) {
        return cell->isHidden() || cell->hasPicture() || cell->showsLock() ||
               cell->showsUnreadable();
    });
}

void frmThumbnail::StartUp()
{
    if (!startingUp())
        return;
    // While this is set, RefreshTabs lays out again at its end.
    m_doReload = true;
    m_startUp.stop();
    if (m_cells.empty()) {
        ThumbnailCell* first = makeCell();
        first->resize(cellPixels(), cellPixels());
        first->hide();
    }
    layOut();
    RefreshTabs();
    GetScrollBars();
    PlaceCells();
    layOut();
    m_doReload = false;
}

void frmThumbnail::ComputeGrid()
{
    if (startingUp())
        return;
    const double d = dpi();
    m_grid = pixmoor::ComputeGrid(PixelsToTwips(m_viewport->viewport()->width(), d),
                                  PixelsToTwips(m_viewport->viewport()->height(), d),
                                  static_cast<int>(m_list.size()));
}

void frmThumbnail::PlaceCells()
{
    if (startingUp())
        return;
    ComputeGrid();
    const double d = dpi();
    const int side = cellPixels();
    for (size_t n = 0; n < m_cells.size(); ++n) {
        const QPoint twips = CellPlace(m_grid, static_cast<int>(n));
        m_cells[n]->setGeometry(TwipsToPixels(twips.x(), d), TwipsToPixels(twips.y(), d), side,
                                side);
    }
}

void frmThumbnail::GetScrollBars()
{
    ComputeGrid();
    m_scroll->setVisible(ks::HorizontalBar, false);
    const ThumbnailScrollBar plan = PlanScrollBar(m_grid);
    if (!plan.visible) {
        m_scroll->setVisible(ks::VerticalBar, false);
        return;
    }
    m_scroll->setVisible(ks::VerticalBar, true);
    m_scroll->setEnabled(ks::VerticalBar, true);
    m_scroll->setLargeChange(ks::VerticalBar, plan.largeChange);
    m_scroll->setSmallChange(ks::VerticalBar, plan.smallChange);
    m_scroll->setMax(ks::VerticalBar, plan.max);
}

void frmThumbnail::ColorSet()
{
    const QColor back = palette().color(QPalette::Window);
    // The viewport's inner widget and the cell area both take the window colour for Window and
    // Base, so the space between cells matches the window.
    for (QWidget* part : {static_cast<QWidget*>(m_viewport->viewport()), m_cellArea}) {
        QPalette colours = part->palette();
        colours.setColor(QPalette::Window, back);
        colours.setColor(QPalette::Base, back);
        part->setPalette(colours);
        part->setAutoFillBackground(true);
    }
}

void frmThumbnail::RefreshFull()
{
    if (state().ArrangingWindows)
        return;
    StudioToolWindow::RefreshFull();
    if (!m_viewport)
        return; // still being built
    ColorSet();
    RefreshTabs();
    layOut();
}

void frmThumbnail::LoadCells()
{
    if (startingUp() || state().ArrangingWindows)
        return;
    m_r1.stop();
    busy(QStringLiteral("Loading Tabs"));
    m_thumbLoading = true;
    // An empty list drops the page and empties and hides every cell; countPending then clears the
    // busy hint.
    if (m_list.isEmpty()) {
        dropPage();
        for (ThumbnailCell* cell : m_cells) {
            cell->hide();
            cell->LoadThumb(QString());
        }
        m_thumbLoading = false;
        countPending();
        return;
    }
    GetScrollBars();
    PlaceCells();
    const int pageSize = m_grid.pageSize();
    const int side = std::max(1, cellPixels());
    // The pictures are made for the screen's pixels (a high-density screen has more).
    const int pictureSide = qCeil(side * devicePixelRatioF());
    if (pictureSide != m_pictureSide)
        m_cacheFillAsked = false; // another flavour of the cache may be wanted
    // For example, a side of 101 pixels at a ratio of 1.25 gives qCeil(126.25), so 127 pixels per
    // picture.
    m_pictureSide = pictureSide;
    const double d = dpi();
    // Cells are made on demand up to the page size and placed at once, since PlaceCells above
    // placed only the ones that already existed.
    for (int c = 0; c < pageSize; ++c) {
        if (c >= static_cast<int>(m_cells.size())) {
            ThumbnailCell* cell = makeCell();
            const QPoint twips = CellPlace(m_grid, c);
            cell->setGeometry(TwipsToPixels(twips.x(), d), TwipsToPixels(twips.y(), d), side, side);
        }
        ThumbnailCell* cell = m_cells[size_t(c)];
        // An entry past the end of the list gives an empty path, so the last page's spare cells
        // are hidden.
        const int entry = m_tStart + c;
        const QString path = entry < m_list.size() ? m_list[entry] : QString();
        // A file gone since the list was read leaves its cell empty rather than stale.
        if (path.isEmpty() || !ks::FileExists(path)) {
            cell->LoadThumb(QString());
            cell->hide();
            m_requested[size_t(c)].clear();
            continue;
        }
        // A relayout keeps the pictures it has and the requests still under way.
        if (cell->showsCurrent(path) || (cell->path() == path && m_requested[size_t(c)] == path)) {
            cell->show();
            continue;
        }
        cell->LoadThumb(path);
        cell->show();
        // The page is read here: moving the scroll bar above may have begun a new one.
        m_pool->request(m_pool->page(), c, path, pictureSide);
        // The path stays here until pictureReady matches it; countPending counts the non-empty
        // entries.
        m_requested[size_t(c)] = path;
    }
    for (ThumbnailCell* cell : m_cells)
        cell->setChosen(!cell->path().isEmpty() && m_chosen.contains(cell->path()));
    // Cells beyond the page (the window got smaller) wait, empty, for a larger page.
    for (size_t c = size_t(std::max(0, pageSize)); c < m_cells.size(); ++c) {
        m_cells[c]->hide();
        m_cells[c]->LoadThumb(QString());
        m_requested[c].clear();
    }
    m_thumbLoading = false;
    countPending();
}

void frmThumbnail::dropPage()
{
    // A new pool page and cleared requests, so a picture still under way for the old page fails
    // the path check in pictureReady.
    m_pool->newPage();
    std::fill(m_requested.begin(), m_requested.end(), QString());
}

// For example, three cells asked for with two back leaves one pending, and the busy hint stays up.
void frmThumbnail::countPending()
{
    m_pending = 0;
    for (const QString& path : m_requested)
        m_pending += path.isEmpty() ? 0 : 1;
    if (m_pending == 0)
        busy(QString());
    // The page is in: the rest of the folder goes into the cache behind it, once a list.
    if (m_pending == 0 && !m_cacheFillAsked && !m_list.isEmpty() && m_pictureSide > 0 &&
        !m_thumbLoading) {
        // Set before the call, so a later countPending for the same list and size asks no more;
        // RefreshTabs and a new picture size clear it.
        m_cacheFillAsked = true;
        m_pool->fillCache(m_list, m_pictureSide);
    }
}

ThumbnailCell* frmThumbnail::makeCell()
{
    auto* cell = new ThumbnailCell(m_cellArea);
    // The index at creation is captured; the host is told it counted from 1, along with the number
    // of cells.
    const int c = static_cast<int>(m_cells.size());
    cell->setHost(*m_host);
    connect(cell, &ThumbnailCell::ImageSelect, this,
            [this, c](const QString& path, bool newWindow) {
                // The window may be gone after openImage, so neighbours are prefetched only while
                // it still exists.
                const QPointer<frmThumbnail> self(this);
                m_host->openImage(path, newWindow, c + 1, static_cast<int>(m_cells.size()));
                if (self)
                    m_host->prefetchImages(QFileInfo(path).absolutePath(), neighbours(c));
            });
    connect(cell, &ThumbnailCell::chooseToggled, this, [this, cell](const QString& path) {
        // A click toggles the file's membership in m_chosen, which is kept by path, so it outlives
        // a page change.
        const bool chosen = !m_chosen.contains(path);
        if (chosen)
            m_chosen.insert(path);
        else
            m_chosen.remove(path);
        cell->setChosen(chosen);
    });
    // The menu of a chosen cell works on every chosen file, of another only on its own.
    connect(cell, &ThumbnailCell::batchRequested, this, [this](const QString& path) {
        openBatch(m_chosen.contains(path) ? chosenFiles() : QStringList{path});
    });
    // m_cells and m_requested grow together, so a cell's index is also its request slot.
    m_cells.push_back(cell);
    m_requested.emplace_back();
    return cell;
}

QStringList frmThumbnail::neighbours(int cell) const
{
    QStringList around;
    // Next, previous, then two ahead; out-of-range, hidden or empty cells are skipped, so cell 0
    // with ten shown gives cells 1 and 2.
    for (const int near : {cell + 1, cell - 1, cell + 2}) {
        if (near >= 0 && near < static_cast<int>(m_cells.size()) && !m_cells[near]->isHidden() &&
            !m_cells[near]->path().isEmpty())
            around << m_cells[near]->path();
    }
    return around;
}

void frmThumbnail::pictureReady(int slot, const QString& path,
                                const ks::platform::ThumbnailResult& result)
{
    // A result for a slot that is out of range, or that no longer requests this path (a dropped
    // page or a reused cell), is ignored.
    if (slot < 0 || slot >= static_cast<int>(m_cells.size()) || m_requested[size_t(slot)] != path)
        return;
    m_requested[size_t(slot)].clear();
    m_cells[size_t(slot)]->setPicture(path, result);
    countPending();
}

void frmThumbnail::scrolled(int bar)
{
    if (bar != ks::VerticalBar)
        return;
    m_tStart = PageStart(m_scroll->Value(ks::VerticalBar), m_grid);
    // The page being decoded is no longer wanted.
    dropPage();
    countPending();
    // Holds off the cache fill in countPending until the delayed LoadCells has run.
    m_thumbLoading = true;
    // Every move restarts the wait, so a drag loads one page when the user pauses.
    m_r1.start();
}

void frmThumbnail::RefreshTabs(int)
{
    // A new list: what was asked for the old one is dropped, its cache fill too, which would
    // otherwise take the workers' time until the new page is in.
    dropPage();
    m_pool->fillCache({}, m_pictureSide);
    m_tStart = 0;
    m_list.clear();
    m_cacheFillAsked = false;
    const int rows = m_host->imageRowCount();
    m_list.reserve(rows);
    for (int row = 1; row <= rows; ++row)
        m_list << m_host->imageFileForRow(row);
    // Files no longer listed are no longer chosen.
    QSet<QString> listed(m_list.begin(), m_list.end());
    // Chosen files no longer listed are forgotten, so a batch never includes them.
    m_chosen.intersect(listed);
    if (m_scroll) {
        // Back to the top without the scroll's delayed second load.
        const QSignalBlocker quiet(m_scroll);
        m_scroll->setValue(ks::VerticalBar, 0);
    }
    m_tStart = 0;
    ComputeGrid();
    LoadCells();
    if (m_doReload)
        layOut();
}

void frmThumbnail::layOut()
{
    // Nothing is laid out before the viewport exists, during start-up or window arranging, while
    // minimised, or while m_doRefresh is off.
    if (!m_viewport || startingUp() || state().ArrangingWindows || isMinimized() || !m_doRefresh)
        return;
    ComputeGrid();
    const double d = dpi();
    // The cell area spans the viewport's width and is at least as tall as both the viewport and
    // the grid's TabHoldHeight.
    m_cellArea->setGeometry(
        0, 0, m_viewport->viewport()->width(),
        std::max(m_viewport->viewport()->height(), TwipsToPixels(m_grid.TabHoldHeight, d)));
    LoadCells();
    GetScrollBars();
}

void frmThumbnail::onUnload()
{
    // The delayed load is cancelled and the page dropped, so pictures still under way are ignored
    // when they arrive.
    m_r1.stop();
    dropPage();
}

frmThumbnail* frmThumbnail::CloneWindow()
{
    auto* clone = new frmThumbnail(m_services, parentWidget(), true);
    clone->setHost(*m_host);
    clone->setGeometry(geometry().translated(30, 30));
    clone->show();
    m_host->thumbnailCloned(clone);
    return clone;
}

QStringList frmThumbnail::chosenFiles() const
{
    QStringList files;
    // Walks m_list, not the set, so chosen files come back in list order.
    for (const QString& path : m_list) {
        if (m_chosen.contains(path))
            files << path;
    }
    return files;
}

frmBatch* frmThumbnail::openBatch(const QStringList& files)
{
    return frmBatch::openFor(m_batch, files, *m_host, this,
                             QStringLiteral("Choose the pictures for the batch first: Ctrl and "
                                            "a click choose each one."));
}

frmBatch* frmThumbnail::batchWindow() const
{
    return m_batch;
}

void frmThumbnail::CaptureWindow()
{
    m_host->captureIntoImageWindow(m_viewport->viewport());
}

} // namespace pixmoor
