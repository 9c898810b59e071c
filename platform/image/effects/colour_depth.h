#pragma once
// The colour-depth conversions of the effects menu. Only image_operations.cpp includes this.

#include <QImage>

namespace ks::platform::depth {

// 1, 4 or 8 bits: an indexed picture of at most that many colours, error-diffused; 24 bits:
// no alpha (laid on white) and no palette. Null for any other depth.
QImage ColourDepth(const QImage& input, int bits);

} // namespace ks::platform::depth
