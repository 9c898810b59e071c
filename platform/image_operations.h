#pragma once
// The pixel operations of the effects menu, built on libvips. Each takes a picture and its
// numeric arguments and returns the new picture, or a null image when the arguments make no
// sense or libvips fails; the input is never changed. They run on any thread, so an image
// window can hand them to a worker and stay alive. What the numbers mean is written down in
// docs/editing.md.

#include "image_op.h"

#include <QImage>
#include <QList>

namespace ks::platform {

QImage RunImageOp(ImageOp op, const QList<double>& args, const QImage& input);

} // namespace ks::platform
