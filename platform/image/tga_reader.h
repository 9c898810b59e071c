#pragma once
// Our own reader for one TGA layout ImageMagick gets wrong: grey with alpha (image types 3 and
// 11, 16 bits a pixel: a grey byte, then an alpha byte). ImageMagick drops the alpha and
// misreads the grey levels; the TGA definition (and Pillow) read the pair as grey and alpha.

#include <QByteArrayView>
#include <QImage>
#include <QSize>

namespace ks::platform {

// True when the bytes are a TGA header of that layout.
bool IsGreyAlphaTga(QByteArrayView bytes);

// The size its header declares.
QSize GreyAlphaTgaSize(QByteArrayView bytes);

// The picture as premultiplied ARGB, rows and columns in their shown order; null when the
// pixels are cut short or damaged. The declared size is to be checked before.
QImage ReadGreyAlphaTga(QByteArrayView bytes);

} // namespace ks::platform
