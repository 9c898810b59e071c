#pragma once
// The mosaic effect: blocks of 2 + 2n pixels, each the average of its block; blocks cut by the
// right or bottom edge average the block as if the edge pixels went on. Only
// image_operations.cpp includes this.

#include "platform/image/vips_bridge.h"

#include <QImage>

namespace ks::platform::mosaic {

// libvips alone, for any picture.
vips::VImage Mosaic(const vips::VImage& in, double level);

// in wraps source, an RGB32 or premultiplied ARGB32 picture as stored. The whole blocks are
// averaged by Qt's area-averaging scaler (within one level of the exact mean, and ten times
// faster than libvips' shrink), the cut blocks along the edges by libvips. small holds the
// block averages the result reads, until the result is written. A null image when source is
// not in such a layout or smaller than a block.
vips::VImage MosaicOfStored(const QImage& source, const vips::VImage& in, double level,
                            QImage& small);

} // namespace ks::platform::mosaic
