#include "image_colour_depth.h"

#include "image_pixel_moves.h"
#include "imaging_vips.h"

#include <QPainter>

namespace ks::platform::depth {

using vips::VImage;

namespace {

QImage FlattenOnWhite(const QImage& input)
{
    QImage result(input.size(), QImage::Format_RGB32);
    result.fill(Qt::white);
    QPainter painter(&result);
    painter.drawImage(0, 0, input);
    return result;
}

} // namespace

// Fewer colours, error-diffused, through the palette quantiser libvips uses for PNG; the
// decoded file is an indexed picture, so a later save can keep the depth.
QImage ColourDepth(const QImage& input, int bits)
{
    if (bits >= 24) {
        // Nothing to flatten: the picture itself, shared, not a copy.
        const QImage::Format format = input.format();
        if (format == QImage::Format_RGB32 || format == QImage::Format_RGB888 ||
            format == QImage::Format_BGR888)
            return input;
        if (QImage plain = moves::OpaqueAsRgb32(input); !plain.isNull())
            return plain;
        return FlattenOnWhite(input);
    }
    if (bits != 1 && bits != 4 && bits != 8)
        return {};
    QImage plain = moves::OpaqueAsRgb32(input);
    if (plain.isNull())
        plain = FlattenOnWhite(input);
    // Three bytes a pixel, as the quantiser takes them, read in place when the rows are packed.
    const QImage packed = plain.convertToFormat(QImage::Format_RGB888);
    VImage flat =
        packed.bytesPerLine() == qsizetype(packed.width()) * 3
            ? VImage::new_from_memory(const_cast<uchar*>(packed.constBits()),
                                      size_t(packed.sizeInBytes()), packed.width(), packed.height(),
                                      3, VIPS_FORMAT_UCHAR)
            : vipsbridge::FromQImage(plain).extract_band(0, VImage::option()->set("n", 3));
    // Two colours read best as two greys: the picture's light and shade.
    if (bits == 1)
        flat = flat.colourspace(VIPS_INTERPRETATION_B_W);
    void* buffer = nullptr;
    size_t length = 0;
    flat.write_to_buffer(".png", &buffer, &length,
                         VImage::option()
                             ->set("palette", true)
                             ->set("colours", 1 << bits)
                             ->set("bitdepth", bits)
                             ->set("dither", 1.0)
                             // Stored, not deflated: the buffer is read back at once.
                             ->set("compression", 0));
    QImage result = QImage::fromData(static_cast<const uchar*>(buffer), int(length), "PNG");
    g_free(buffer);
    return result;
}

} // namespace ks::platform::depth
