/*
 * Answers the preview's zoom, page, scroll and margin controls from plain integers alone: zoom
 * levels map to factors and picture sizes, buttons enable from the current position, and margins
 * come in 0.05 inch steps.
 */
#include "preview_rules.h"

#include <algorithm>
#include <cmath>

namespace ink {

QStringList ZoomItems()
{
    return {QStringLiteral("150%"), QStringLiteral("100%"), QStringLiteral("75%"),
            QStringLiteral("50%"), QStringLiteral("25%")};
}

double ZoomFactor(int level)
{
    switch (level) {
    case 1:
        return std::sqrt(1.5);
    case 2:
        return 1.0;
    case 3:
        return 0.75;
    case 4:
        return 0.5;
    default:
        // Any level outside 1 to 4, 0 included, gives the smallest factor.
        return 0.25;
    }
}

QSize ZoomPictureSize(const TwipsRect& page, int level, int dotsPerInch)
{
    const double factor = ZoomFactor(level);
    const double width = std::round(page.width() * factor);
    const double height = std::round(page.height() * factor);
    return QSize(TwipsToDots(width, dotsPerInch), TwipsToDots(height, dotsPerInch));
}

int ZoomInLevel(int level)
{
    return std::max(1, level - 1);
}

int ZoomOutLevel(int level)
{
    return std::min(kZoomLevels, level + 1);
}

ButtonStates ZoomButtons(int level)
{
    return {level > 1, level < kZoomLevels};
}

ButtonStates PageButtons(int page, int count)
{
    if (count <= 1)
        return {false, false};
    return {page > 1, page < count};
}

int PrevPage(int page, int count)
{
    // 0 means there is no page to move to.
    return count <= 1 || page <= 1 ? 0 : page - 1;
}

int NextPage(int page, int count)
{
    return count <= 1 || page >= count ? 0 : page + 1;
}

int ScrollMaximum(int pictureExtent, int viewportExtent)
{
    // -1 says the picture fits in the viewport, so there is nothing to scroll.
    if (pictureExtent <= viewportExtent)
        return -1;
    return static_cast<int>(std::lround(double(pictureExtent - viewportExtent) / kScrollStep));
}

QString TotalPagesText(int count)
{
    return QStringLiteral("Total %1 pages").arg(count);
}

QStringList MarginEntries()
{
    QStringList entries;
    // 4.0 / 0.05 gives 80 steps, so the list has 81 entries, from "0.00" to "4.00".
    const int steps = static_cast<int>(std::lround(kMarginMax / kMarginStep));
    for (int i = 0; i <= steps; ++i)
        entries << QString::number(i * kMarginStep, 'f', 2);
    return entries;
}

int MarginIndex(double inches)
{
    const int last = static_cast<int>(std::lround(kMarginMax / kMarginStep));
    // Rounds to the nearest step and clamps: 1.23 inches gives lround(24.6) = 25, and 5 inches
    // gives 80.
    return std::clamp(static_cast<int>(std::lround(inches / kMarginStep)), 0, last);
}

double MarginAt(int index)
{
    // An index outside the list reads as 0 inches.
    return MarginEntries().value(index, QStringLiteral("0")).toDouble();
}

} // namespace ink
