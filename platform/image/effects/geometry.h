#pragma once
// The effects that change the picture's size: resize, crop to a rectangle and canvas size.
// Each refuses (a null image) a result outside the decoder's limits (codec.h) before any
// pixel is made. Only operations.cpp includes this.

#include "platform/image/vips_bridge.h"

#include <QList>

namespace ks::platform::geometry {

// width, height, filter (0 lanczos3, 1 bicubic, 2 bilinear, 3 nearest): vips_resize with that
// kernel to exactly width x height. A picture with see-through pixels is resampled
// premultiplied, so no colour bleeds out of them.
vips::VImage Resize(const vips::VImage& in, const QList<double>& args);

// left, top, width, height: that rectangle, which must lie within the picture.
vips::VImage Crop(const vips::VImage& in, const QList<double>& args);

// width, height, anchor, red, green, blue, alpha: the picture placed on a canvas of that size
// at the anchor (0 to 8, rows of three from the top left; 4 the centre), the rest filled
// with that colour (straight, not premultiplied); a smaller canvas cuts the picture at the
// anchor.
vips::VImage Canvas(const vips::VImage& in, const QList<double>& args);

} // namespace ks::platform::geometry
