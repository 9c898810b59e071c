#pragma once
// The thumbnail view, the column at the right of the studio: the file viewer's images as a
// grid of cells, one page at a time, with a flat vertical scroll bar that moves by whole rows.
// Only the visible page has cells; scrolling loads other files into the same cells. The
// pictures are made by a pool of workers (and the desktop's thumbnail cache), so the window
// never waits for a decode; a page scrolled away is dropped.

#include "browsing_host.h"
#include "platform/desktop/thumbnail_loader.h"
#include "studio/common/tool_window.h"
#include "thumbnail_cell.h"
#include "thumbnail_rules.h"

#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>
#include <vector>

class QAbstractScrollArea;
class QAction;
class QMenu;

namespace ks {
class FlatScrollBars;
}

namespace pixmoor {

class frmBatch;

class PIXMOOR_EXPORT frmThumbnail : public StudioToolWindow {
    Q_OBJECT
public:
    // A clone has the caption "Extra Thumbnail Window" and leaves ThumbnailViewOpen alone.
    frmThumbnail(ToolWindowServices& services, QWidget* owner, bool clone = false);
    ~frmThumbnail() override;
    void setHost(BrowsingHost& host) { m_host = &host; }

    // Reloads the view's list from the file viewer (the count is not used).
    void RefreshTabs(int count = 0);
    void GetScrollBars();
    void ColorSet();
    void RefreshFull() override;
    void LoadCells();
    frmThumbnail* CloneWindow();
    void CaptureWindow();
    // The cells chosen with Ctrl and a click, in the list's order; they stay chosen while
    // the page scrolls.
    QStringList chosenFiles() const;
    // The batch window over these files; null (with a message) for none.
    frmBatch* openBatch(const QStringList& files);
    frmBatch* batchWindow() const;

    // Lays out the first page: the studio calls this once it has arranged its windows, a
    // timer otherwise once the splash has gone.
    void StartUp();

    // For the studio and the tests.
    bool startingUp() const { return m_startUp.isActive(); }
    const QStringList& list() const { return m_list; }
    const ThumbnailGrid& grid() const { return m_grid; }
    int tStart() const { return m_tStart; }
    const std::vector<ThumbnailCell*>& cells() const { return m_cells; }
    // Cells of the page still waiting for their picture.
    int pendingPictures() const { return m_pending; }
    // Every cell in view shows how its file turned out: a picture, a lock or "cannot read".
    bool pageShown() const;
    ks::FlatScrollBars* scrollBars() const { return m_scroll; }
    QAbstractScrollArea* viewport() const { return m_viewport; }
    QMenu* fileMenu() const { return m_fileMenu; }
    QMenu* commandsMenu() const { return m_commandsMenu; }
    ks::platform::ThumbnailPool& pool() { return *m_pool; }

protected:
    void layOut() override;
    void onUnload() override;

private:
    void buildMenus();
    void startUpTick();
    ThumbnailCell* makeCell();
    QStringList neighbours(int cell) const; // shown cells next to it, nearest first
    void dropPage();
    void countPending();
    void ComputeGrid();
    void PlaceCells();
    void scrolled(int bar);
    void menuOpening(bool load);
    void pictureReady(int slot, const QString& path, const ks::platform::ThumbnailResult& result);
    int cellPixels() const;
    double dpi() const;
    void busy(const QString& hint);

    ToolWindowServices& m_services;
    int m_pictureSide = 0;         // pixels of the pictures the page asks for
    bool m_cacheFillAsked = false; // the list's pictures are going into the cache behind it
    BrowsingHost* m_host = &BrowsingHost::none();
    bool m_clone = false;
    QAbstractScrollArea* m_viewport = nullptr; // picTabHold
    QWidget* m_cellArea = nullptr;             // picTab
    ks::FlatScrollBars* m_scroll = nullptr;
    ks::platform::ThumbnailPool* m_pool = nullptr;
    std::vector<ThumbnailCell*> m_cells;
    std::vector<QString> m_requested; // per cell: the path asked of the pool and not yet come
    QStringList m_list;
    ThumbnailGrid m_grid;
    int m_tStart = 0;
    int m_pending = 0;
    bool m_thumbLoading = false;
    bool m_doRefresh = false;
    bool m_doReload = false;
    QTimer m_startUp; // tStartUp
    QTimer m_r1;      // the pause after a scroll
    QMenu* m_fileMenu = nullptr;
    QMenu* m_commandsMenu = nullptr;
    QAction* m_cloneItem = nullptr;
    QAction* m_captureItem = nullptr;
    QSet<QString> m_chosen;
    QPointer<frmBatch> m_batch;
};

} // namespace pixmoor
