#pragma once
// The arithmetic and button rules of the print preview and the margins window, kept apart
// from the windows so they can be checked on their own.

#include "textpad/page_formatter.h"

#include <QSize>
#include <QStringList>

namespace ink {

inline constexpr int kZoomLevels = 5; // 1 "150%" .. 5 "25%"
inline constexpr int kStartZoomLevel = 5;
inline constexpr int kViewportWidth = 471;
inline constexpr int kViewportHeight = 355;
inline constexpr int kScrollStep = 50; // pixels per scroll-bar step

// "150%", "100%", "75%", "50%", "25%".
QStringList ZoomItems();
// Width and height factor of a level: 150% is half as much area again, so sqrt(1.5).
double ZoomFactor(int level);
// A level's picture in pixels: the page in twips times the factor, rounded to whole twips,
// then converted at the screen's dots per inch.
QSize ZoomPictureSize(const TwipsRect& page, int level, int dotsPerInch);

int ZoomInLevel(int level);  // one level larger (1 stays 1)
int ZoomOutLevel(int level); // one level smaller (5 stays 5)

struct ButtonStates {
    bool first = false;  // Zoom in, or Prev page
    bool second = false; // Zoom out, or Next page
    bool operator==(const ButtonStates&) const = default;
};
ButtonStates ZoomButtons(int level);
ButtonStates PageButtons(int page, int count);
// The page "<" and ">" choose, or 0 when they do nothing.
int PrevPage(int page, int count);
int NextPage(int page, int count);

// Scroll-bar maximum for a picture in a viewport, or -1 when it fits and the bar is hidden.
int ScrollMaximum(int pictureExtent, int viewportExtent);

QString TotalPagesText(int count); // "Total 3 pages"

// The margins window's boxes: 0.00, 0.05, ... 4.00 (81 entries).
QStringList MarginEntries();
int MarginIndex(double inches); // the entry a margin selects
double MarginAt(int index);     // the margin an entry stands for

} // namespace ink
