/*
 * Computes the default places of the studio's windows in twips from the maximised main window and
 * the set of open tool windows, and converts between twips and pixels at a given DPI for the
 * window boundary; ApplyMinimumSize uses the same conversion for the minimum size.
 */
#include "studio/common/window_layout.h"

#include <QScreen>
#include <QWidget>
#include <cmath>

namespace pixmoor {

// With that mode 2.5 gives 2 and 3.5 gives 4.
int RoundTwips(double value)
{
    // The default floating-point rounding mode rounds half to even.
    return static_cast<int>(std::nearbyint(value));
}

WindowLayout ComputeLayout(const TwipsRect& maximised, const OpenToolWindows& open, bool realign)
{
    WindowLayout l;
    l.Main = {maximised.left, maximised.top, maximised.width, kStripHeight};
    l.H = maximised.height;

    l.Explorer.left = l.Main.left;
    l.Explorer.top = l.Main.top + l.Main.height;
    // The explorer runs from below the strip to the bottom: with a maximised height of 11520 and
    // top 0 it is 10020 high.
    l.Explorer.height = l.H - l.Main.top - l.Main.height;
    // The space of a closed explorer goes to the others.
    l.Explorer.width = (open.explorer || !realign) ? kExplorerWidth : 0;

    // Without realign a closed explorer keeps its 3600-twip column, so the file viewer still
    // starts at its right edge.
    l.FileViewer.left = l.Explorer.left + l.Explorer.width;
    l.FileViewer.width = l.Main.width - l.Explorer.width;
    l.FileViewer.height = RoundTwips(l.H / 4.0);
    // The file viewer takes the bottom quarter: H 11520 gives 2880 high at top 8640, leaving the
    // image area 10020 - 2880 = 7140 high.
    l.FileViewer.top = l.H - l.FileViewer.height;

    l.ImageArea.left = l.FileViewer.left;
    l.ImageArea.width = l.FileViewer.width;
    l.ImageArea.top = l.Explorer.top;
    l.ImageArea.height = l.Explorer.height - l.FileViewer.height;

    if (open.thumbnailView) {
        l.Thumbnail = {l.Main.left + l.Main.width - kThumbnailWidth, l.ImageArea.top,
                       kThumbnailWidth, l.ImageArea.height};
        l.ImageArea.width -= kThumbnailWidth;
    }
    if (open.windowList) {
        if (open.thumbnailView) {
            // The window list takes the lower third of the thumbnail column.
            l.Thumbnail.height = RoundTwips(2 * (l.ImageArea.height / 3.0));
            // With an image area 7140 high the thumbnail keeps RoundTwips(2 * 2380) = 4760 and the
            // window list gets the remaining 2380.
            l.WindowList.width = l.Thumbnail.width;
            l.WindowList.left = l.Main.left + l.Main.width - l.WindowList.width;
            l.WindowList.top = l.ImageArea.top + l.Thumbnail.height;
            l.WindowList.height = l.ImageArea.height - l.Thumbnail.height;
        } else {
            l.WindowList = {l.Main.left + l.Main.width - kNarrowColumn, l.ImageArea.top,
                            kNarrowColumn, l.ImageArea.height};
            l.ImageArea.width -= kNarrowColumn;
        }
    }
    if (open.taskBar) {
        l.TaskBar = {l.Main.left + l.Main.width - kNarrowColumn, l.FileViewer.top, kNarrowColumn,
                     l.FileViewer.height};
        // The task bar narrows only the file viewer; the image area above keeps its width.
        l.FileViewer.width -= kNarrowColumn;
    }
    return l;
}

int PixelsToTwips(int pixels, double dpi)
{
    return RoundTwips(pixels * kTwipsPerInch / dpi);
}

int TwipsToPixels(int twips, double dpi)
{
    // Pixels round half away from zero, unlike twips: 1000 twips at 96 DPI is 66.67 and gives 67.
    return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

QRect TwipsToPixels(const TwipsRect& rect, double dpi)
{
    const int left = TwipsToPixels(rect.left, dpi);
    const int top = TwipsToPixels(rect.top, dpi);
    const int right = TwipsToPixels(rect.left + rect.width, dpi);
    const int bottom = TwipsToPixels(rect.top + rect.height, dpi);
    return QRect(left, top, right - left, bottom - top);
}

TwipsRect PixelsToTwips(const QRect& rect, double dpi)
{
    return {PixelsToTwips(rect.x(), dpi), PixelsToTwips(rect.y(), dpi),
            PixelsToTwips(rect.width(), dpi), PixelsToTwips(rect.height(), dpi)};
}

QRect MaximisedFrame(const QRect& workArea, const QMargins& frame)
{
    const int edge = frame.bottom();
    return workArea.adjusted(-frame.left(), -edge, frame.right(), frame.bottom());
}

void ApplyMinimumSize(QWidget* window)
{
    const double dpi = window->screen() ? window->screen()->logicalDotsPerInch() : 96.0;
    // Before the window has a screen 96 DPI is assumed, giving 202 x 67 px.
    window->setMinimumSize(TwipsToPixels(kNarrowColumn, dpi), TwipsToPixels(kMinimumHeight, dpi));
}

} // namespace pixmoor
