#pragma once
// The pixel operations of the effects menu. Each takes a picture and its numeric arguments and
// returns the new picture, or a null image when the arguments make no sense or libvips fails;
// the input is never changed. They run on any thread, so an image window can hand them to a
// worker and stay alive. What the numbers mean is written down in docs/editing.md.
//
// Every effect has a libvips form, the reference, and some a loop of our own beside it, run
// where the picture fits it. KELBRIN_REFERENCE_PIXELS=1 (read once) runs the libvips form of
// every effect; KELBRIN_NO_VECTOR=1 runs the plain form of every loop of ours that has a vector
// form.

#include "image_op.h"
#include "platform/image/effect_progress.h"

#include <QImage>
#include <QList>

namespace ks::platform {

enum class PixelPath {
    Usual,     // our own loop where the effect has one and the picture fits it, else libvips'
    Reference, // libvips' form
};

// With progress, the work reports to it and stops soon after it is cancelled; a cancelled run
// returns a null image.
QImage RunImageOp(ImageOp op, const QList<double>& args, const QImage& input,
                  PixelPath path = PixelPath::Usual, EffectProgress* progress = nullptr);

// Whether the usual path runs a loop of our own for these arguments and this picture.
bool RunsOwnLoop(ImageOp op, const QList<double>& args, const QImage& input);

} // namespace ks::platform
