#pragma once
// The thumbnail view's arithmetic and choices, without a window: the grid of cells in twips,
// the scroll bar, the page offset, caption cutting, the folders a cell's menu offers, and
// copying or moving a file to one of them.

#include "studio/studio_export.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>

namespace pixmoor {

inline constexpr int kTabWidth = 1000; // twips
inline constexpr int kTabHeight = 1000;
inline constexpr int kMaxSubfolders = 25;
inline constexpr int kMaxAncestors = 8;

struct ThumbnailGrid {
    int NumberOfImages = 0;
    int TabsPerR = 0;
    int TabsPerC = 0;
    int TabSpaceingH = 0;
    int TabSpaceingV = 0;
    int TabHoldHeight = 0;
    int NumberOfTabRows = 0;
    int pageSize() const { return TabsPerR * TabsPerC; }
};

// cellAreaWidth is the width of the cell area, viewportHeight the viewport's, in twips.
PIXMOOR_EXPORT ThumbnailGrid ComputeGrid(int cellAreaWidth, int viewportHeight, int entries,
                                         int tabWidth = kTabWidth, int tabHeight = kTabHeight);
// Top left of cell n in twips.
PIXMOOR_EXPORT QPoint CellPlace(const ThumbnailGrid& grid, int n, int tabWidth = kTabWidth,
                                int tabHeight = kTabHeight);

struct ThumbnailScrollBar {
    bool visible = false;
    int max = 0;
    int largeChange = 2;
    int smallChange = 1;
};
// A page that holds fewer cells than the list, or exactly as many, shows the bar.
PIXMOOR_EXPORT ThumbnailScrollBar PlanScrollBar(const ThumbnailGrid& grid);
// The list index shown in cell 0 for a bar value.
PIXMOOR_EXPORT int PageStart(int barValue, const ThumbnailGrid& grid);

// The caption for name: as it is when width(name) fits cellWidth; else cut from the end
// until narrower than the cell, less four more characters, followed by "...".
PIXMOOR_EXPORT QString FindLabelSize(const QString& name, int cellWidth,
                                     const std::function<int(const QString&)>& width);

// Successive parents of the file's folder, nearest first, at most kMaxAncestors, ending
// before the first folder without a parent.
PIXMOOR_EXPORT QStringList AncestorFolders(const QString& filePath);
// The first kMaxSubfolders subfolder names of the file's folder, in name order.
PIXMOOR_EXPORT QStringList SubfolderNames(const QString& filePath);

// Copy and move to a folder, with what a bare copy or rename leaves out: an existing file of
// that name is replaced only when the user says so, a failure says why, and the source is
// removed only after the target is whole.
enum class Transfer { Copy, Move };
struct TransferUi {
    std::function<int(const QString& text, const QString& buttons)> ask; // button index or -1
    std::function<void(const QString& text)> tell;
};
// The target: folder with exactly one trailing separator, then the file's name.
PIXMOOR_EXPORT QString TransferTarget(const QString& folder, const QString& source);
PIXMOOR_EXPORT bool TransferFile(Transfer kind, const QString& source, const QString& folder,
                                 const TransferUi& ui);

} // namespace pixmoor
