#pragma once
// The effects that move pixels along computed coordinates (libvips mapim): ripple, twist,
// swirl and perspective. Only image_operations.cpp includes this.

#include "imaging_vips.h"

#include <QList>

namespace ks::platform::warps {

// The x and y of every pixel, as floats.
vips::VImage Coordinates(int width, int height);

vips::VImage Ripple(const vips::VImage& in, const QList<double>& args);
vips::VImage Twist(const vips::VImage& in, const QList<double>& args);
vips::VImage Swirl(const vips::VImage& in, double degrees);
vips::VImage Perspective(const vips::VImage& in, const QList<double>& args);

} // namespace ks::platform::warps
