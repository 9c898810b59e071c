#pragma once
// Effects that are plain moves or byte changes of 32-bit pixels, written out directly on both
// cores: one read and one write of the picture each, where the general tile machinery of
// libvips or Qt's single-threaded routines spend up to twice as long. Only the effects' own
// code includes this.

#include "image_new_picture.h"
#include "imaging_vips.h"

#include <QImage>
#include <QPoint>
#include <array>
#include <vector>

namespace ks::platform::moves {

// A quarter turn, clockwise or not, in tiles of 64 x 64 pixels so that the rows read stay in
// the cache. Null when the picture is not Stored32.
QImage QuarterTurn(const QImage& source, bool clockwise);

// Turned clockwise by any angle in degrees about the picture's centre, on a canvas grown to
// hold the whole turned picture (its sides the turned bounding box's, rounded); each pixel
// interpolated between its four nearest source pixels (bilinear, in 1/128 steps), white
// beyond the picture's edges. Null when the picture is not Stored32.
QImage TurnedAnyAngle(const QImage& source, double degrees);

// Whether no pixel lets anything through: true without an alpha band, false for a layout
// other than Stored32 that has one.
bool EveryPixelOpaque(const QImage& source);

// A copy of its own (for a Stored32 picture, made on every core).
QImage CopyOf(const QImage& source);

// Upside down: the rows in reverse order. Null when the picture is not Stored32.
QImage UpsideDown(const QImage& source);

// Left and right swapped; upside down as well, a half turn. Null when the picture is not
// Stored32.
QImage Mirrored(const QImage& source, bool upsideDown);

// The colour bytes inverted, alpha kept: for an opaque Stored32 picture; null otherwise
// (a pixel that is not opaque found on the way).
QImage NegativeOfOpaque(const QImage& source);

// Each colour band histogram-equalised as libvips' hist_equal does it (the same cumulative,
// normalised tables), the histogram and the look-ups done here: for an opaque Stored32
// picture; null otherwise (the alphas are checked while counting).
QImage EqualizedOpaque(const QImage& source);

// A separable blur of an opaque Stored32 picture: the weights (an odd count, none below zero,
// adding up to scale, at most 256) along each row, then down each column, the edge pixels
// repeated beyond the edges and each pass rounded to a byte. Null when a pixel is not opaque
// or the weights do not fit.
QImage BlurredOpaque(const QImage& source, const std::vector<int>& weights, int scale);

// The average of the picture shifted by each offset (pixel x + dx, y + dy to pixel x, y), the
// edge pixels repeated beyond the edges, rounded to a byte: the motion blur of an opaque
// Stored32 picture. Null when a pixel is not opaque or there are more than 256 offsets.
QImage StreakedOpaque(const QImage& source, const std::vector<QPoint>& offsets);

// Each colour byte the sum of the same byte of the nine around it (3 x 3, row by row, the
// edge pixels repeated beyond the edges) times whole weights, plus a whole offset, clamped to
// 0-255, as libvips' integer convolution with a scale of 1 gives it; alpha stays 255. For an
// opaque Stored32 picture; null otherwise, or when a sum could leave 16 bits.
QImage Filtered3x3Opaque(const QImage& source, const std::array<int, 9>& weights, int offset);

// Each colour byte the middle of the nine around it (3 x 3, the edge pixels repeated beyond
// the edges), as libvips' rank filter gives it: for an opaque Stored32 picture; null
// otherwise.
QImage MedianOpaque(const QImage& source);

// The outline effect (the grey of each pixel's Laplacian, light where the picture is even) as
// libvips works it out: for an opaque Stored32 picture; null otherwise.
QImage OutlineOfOpaque(const QImage& source);

// The emboss: the grey of each pixel's neighbourhood convolved with -1 -1 0 / -1 0 1 / 0 1 1,
// plus 128, clamped, as libvips gives it (bandmean, integer conv), for an opaque Stored32
// picture; null when the picture is not Stored32.
QImage ReliefOfOpaque(const QImage& source);

// The buttonize effect on a Stored32 picture: in a frame of bevel pixels, the colour bytes of
// the side toward the top left (raised) or the bottom right (sunk) go through lighter, the rest
// through darker (tables of 256 levels); the middle is copied as it is, whatever its alpha.
// Null when a pixel of the frame is not opaque.
QImage Bevelled(const QImage& source, int bevel, bool raised, const uchar* lighter,
                const uchar* darker);

// The noise effect on an opaque Stored32 picture: that share of the pixels (0 to 1), picked at
// random, gets normal noise of that standard deviation in levels on each colour byte. The
// same picture gives the same result every time.
QImage NoisyOpaque(const QImage& source, double share, double strength);

// The same bytes as RGB32 when every pixel of a Stored32 picture is opaque: not a copy but the
// source's own pixels, read-only, so that a write to either makes a copy first. Null when a
// pixel is not opaque.
QImage OpaqueAsRgb32(const QImage& source);

// The pixels of an RGB32 picture as RGBA8888 (red first in memory), on every core: what
// Qt's conversion does, in a sixth of the time. Null for any other layout.
QImage RgbaBytesOf(const QImage& source);

} // namespace ks::platform::moves
