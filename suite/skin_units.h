#pragma once
// Twips (1440 to the inch) to pixels at a screen's logical DPI: 15 twips a pixel at 96 DPI.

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

} // namespace ks
