#pragma once
// Shorter forms of the per-channel effects for an opaque picture, worked on its four stored
// bands at once: alpha is 255 everywhere and each form leaves it so, which spares splitting
// off the colour bands and joining alpha back on (two extra passes over the picture). Only
// image_operations.cpp includes this.

#include "image_op.h"
#include "imaging_vips.h"

#include <QImage>
#include <QList>

namespace ks::platform::opaque {

// The operation on the stored bands (any byte order: each form treats the three colour bands
// alike, or, for the colour adjustment, takes the arguments already in byte order); a null
// image when the operation has no such form.
vips::VImage RunOnFourBands(ImageOp op, const QList<double>& args, const vips::VImage& in);

// The effects written out directly for an opaque Stored32 picture: negative, equalize, soften,
// median and motion blur. Each checks the alphas in its own pass over the pixels; null when
// one is not 255, or for any other operation or layout.
QImage WrittenOut(ImageOp op, const QList<double>& args, const QImage& input);

// A result that differs from the source only in a frame this wide along the edges: the source
// bytes are copied once and only the frame is worked out and written over them.
QImage WithFrameOnly(const vips::VImage& result, const QImage& source, int frame);

} // namespace ks::platform::opaque
