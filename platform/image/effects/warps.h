#pragma once
// The effects that move pixels along computed coordinates: ripple, twist, swirl and
// perspective, by libvips' mapim, and the first three by our own loop on 32-bit pixels. Only
// image_operations.cpp includes this.

#include "image_op.h"
#include "platform/image/vips_bridge.h"

#include <QImage>
#include <QList>

namespace ks::platform::warps {

// The x and y of every pixel, as floats.
vips::VImage Coordinates(int width, int height);

vips::VImage Ripple(const vips::VImage& in, const QList<double>& args);
vips::VImage Twist(const vips::VImage& in, const QList<double>& args);
vips::VImage Swirl(const vips::VImage& in, double degrees);
vips::VImage Perspective(const vips::VImage& in, const QList<double>& args);

// Ripple, twist or swirl written out directly on a Stored32 picture's bytes: the same
// coordinates, each pixel between its four neighbours in 1/256 steps, a share of the rows on
// each core. Null for any other operation or layout.
QImage WarpedStored(ImageOp op, const QList<double>& args, const QImage& source);

} // namespace ks::platform::warps
