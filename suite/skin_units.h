#pragma once
// Twips (1440 to the inch) to pixels at a screen's logical DPI: 15 twips a pixel at 96 DPI.

#include <QPaintDevice>
#include <QtGlobal>

namespace ks {

inline int TwipsToPixels(int twips, qreal dpi = 96.0)
{
    return qRound(twips * dpi / 1440.0);
}

inline int PixelsToTwips(int pixels, qreal dpi = 96.0)
{
    return qRound(pixels * 1440.0 / dpi);
}

// A window's logical DPI, 96 where the screen reports none.
inline qreal ScreenDpi(const QPaintDevice* device)
{
    const int dpi = device->logicalDpiX();
    return dpi > 0 ? dpi : 96.0;
}

} // namespace ks
