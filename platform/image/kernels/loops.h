#pragma once
// Our own loops over 32-bit pixels, for the effects where libvips' form leaves a wait a user
// notices (the figures are in docs/editing.md). Each stands beside its effect's libvips form in
// the effect table of image_operations.cpp, which checks its precondition first: the picture
// is stored in 32 bits (Stored32) and, but for the rotation, every pixel is opaque. Only the
// effects' own sources include this.

#include <QImage>
#include <QPoint>
#include <array>
#include <vector>

namespace ks::platform::kernels {

// Whether no pixel lets anything through: true without an alpha band, false for a layout
// other than Stored32 that has one.
bool EveryPixelOpaque(const QImage& source);

// Each colour band histogram-equalised as libvips' hist_equal does it (the same cumulative,
// normalised tables), the histogram and the look-ups done here. Null when libvips gives no
// such tables.
QImage Equalize(const QImage& source);

// The emboss: the grey of each pixel's neighbourhood (the mean of the three colour bytes, as
// libvips' bandmean rounds it) convolved with -1 -1 0 / -1 0 1 / 0 1 1, plus 128, clamped.
QImage Emboss(const QImage& source);

// The outline: 255 less twice the absolute Laplacian of each pixel's grey (as for the emboss),
// light where the picture is even, as libvips works it out.
QImage Outline(const QImage& source);

// Each colour byte the middle of the nine around it (3 x 3, the edge pixels repeated beyond
// the edges), as libvips' rank filter gives it.
QImage Median(const QImage& source);

// The soften: a separable blur, the weights (an odd count, none below zero, adding up to
// scale) along each row, then down each column, the edge pixels repeated beyond the edges and
// each pass rounded to a byte. Null when the weights do not fit the 16-bit lanes.
QImage Soften(const QImage& source, const std::vector<int>& weights, int scale);

// The motion blur: the average of the picture shifted by each offset (pixel x + dx, y + dy to
// pixel x, y), the edge pixels repeated beyond the edges, rounded to a byte. Null when there
// are more than 256 offsets.
QImage MotionBlur(const QImage& source, const std::vector<QPoint>& offsets);

// The 3 x 3 matrix: each colour byte the sum of the same byte of the nine around it (row by
// row, the edge pixels repeated beyond the edges) times whole weights, plus a whole offset,
// clamped to 0-255, as libvips' integer convolution with a scale of 1 gives it; alpha stays
// 255. Null when a sum could leave 16 bits.
QImage Filter3x3(const QImage& source, const std::array<int, 9>& weights, int offset);

// The noise: that share of the pixels (0 to 1), picked at random, gets normal noise of that
// standard deviation in levels on each colour byte. The same picture gives the same result
// every time.
QImage Noise(const QImage& source, double share, double strength);

// The custom rotation, of any Stored32 picture: turned clockwise by any angle in degrees about
// the picture's centre, on a canvas grown to hold the whole turned picture (its sides the
// turned bounding box's, rounded); each pixel interpolated between its four nearest source
// pixels (bilinear, in 1/128 steps), white beyond the picture's edges.
QImage RotateAnyAngle(const QImage& source, double degrees);

} // namespace ks::platform::kernels

namespace ks::platform::moves {

// The same bytes as RGB32 when every pixel of a Stored32 picture is opaque: not a copy but the
// source's own pixels, read-only, so that a write to either makes a copy first. Null when a
// pixel is not opaque.
QImage OpaqueAsRgb32(const QImage& source);

// The pixels of an RGB32 picture as RGBA8888 (red first in memory), on every core: what
// Qt's conversion does, in a sixth of the time. Null for any other layout.
QImage RgbaBytesOf(const QImage& source);

} // namespace ks::platform::moves
