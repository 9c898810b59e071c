#pragma once
// Which decoder reads a file right. Qt's reader is the fast path (scaled JPEG decoding) and
// takes most files; the few layouts it misreads go to libvips or ImageMagick instead, judged
// from the file's own header bytes. Plain functions, so the choice needs no decoder to test.

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace ks::platform {

// GreyAlphaTga: our own reader, for the one TGA layout ImageMagick misreads.
enum class Decoder { QtReader, Vips, Magick, GreyAlphaTga };

// The decoders to try for a file, in order; the first that reads it is used. `bytes` is the
// whole file, `extension` its lower-case suffix.
QList<Decoder> DecodersFor(QByteArrayView bytes, const QString& extension);

// A JPEG or TIFF of CMYK (or YCCK) pixels, which only libvips turns into RGB through their
// profile.
bool StoresCmyk(QByteArrayView bytes);

// HEIF and AVIF: libheif turns the pixels itself, so an orientation a loader still reports
// for them is already applied.
bool TurnedByItsCodec(QByteArrayView bytes);

} // namespace ks::platform
