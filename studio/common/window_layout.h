#pragma once
// The arithmetic of the studio's default arrangement: the strip across the top, the explorer
// down the left, the file viewer across the bottom, the thumbnail view, window list and task
// bar at the right, image windows in what is left. Everything is in twips (1440 to the inch);
// pixels appear only at the window boundary, through the screen's logical DPI.

#include "studio/studio_export.h"

#include <QMargins>
#include <QRect>

class QWidget;

namespace pixmoor {

inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kStripHeight = 1500;    // 100 px at 96 DPI
inline constexpr int kExplorerWidth = 3600;  // 240 px
inline constexpr int kThumbnailWidth = 4500; // 300 px
inline constexpr int kNarrowColumn = 3030;   // 202 px: window list, task bar, minimum width
inline constexpr int kMinimumHeight = 1000;  // 67 px

struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

struct OpenToolWindows {
    bool explorer = false;
    bool fileViewer = false;
    bool thumbnailView = false;
    bool windowList = false;
    bool taskBar = false;
};

// The last computed places; the program-window toggles reuse them.
struct WindowLayout {
    TwipsRect Main, Explorer, FileViewer, ImageArea, Thumbnail, WindowList, TaskBar;
    int H = 0; // the main window's height when maximised
};

// `maximised` is the main window's outer rectangle when maximised. `open` holds the flags as
// the arrangement sees them (a full layout has already set the four standard ones).
PIXMOOR_EXPORT WindowLayout ComputeLayout(const TwipsRect& maximised, const OpenToolWindows& open,
                                          bool realign);

// Whole twips from a division, rounded half to even, so stored places stay stable across runs.
PIXMOOR_EXPORT int RoundTwips(double value);

PIXMOOR_EXPORT int PixelsToTwips(int pixels, double dpi);
PIXMOOR_EXPORT int TwipsToPixels(int twips, double dpi);
// Converted edge by edge, so that windows that touch in twips touch in pixels.
PIXMOOR_EXPORT QRect TwipsToPixels(const TwipsRect& rect, double dpi);
PIXMOOR_EXPORT TwipsRect PixelsToTwips(const QRect& rect, double dpi);

// Where a maximised window's frame lies: the work area grown by the frame's edges, which hang
// just outside it (the caption stays on screen, so the top grows by the bottom edge's width).
// Frameless (skinned) windows have no edges and take the work area exactly.
PIXMOOR_EXPORT QRect MaximisedFrame(const QRect& workArea, const QMargins& frame);

// Holds a window to 3030 x 1000 twips (202 x 67 px) as a whole, painted caption included.
PIXMOOR_EXPORT void ApplyMinimumSize(QWidget* window);

} // namespace pixmoor
