#include "image_colour_depth.h"

#include "image_pixel_moves.h"
#include "imaging_vips.h"

#include <QPainter>
#include <libimagequant.h>
#include <memory>
#include <vector>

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

// The settings libvips gives the quantiser when it writes a PNG palette file by default:
// quality 0 to 100, effort 7 (speed 11 - 7), full dithering.
constexpr int LeastQuality = 0;
constexpr int BestQuality = 100;
constexpr int Speed = 4;
constexpr float Dithering = 1.0f;

struct LiqFree {
    void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
    void operator()(liq_image* image) const { liq_image_destroy(image); }
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};
template <typename T> using Liq = std::unique_ptr<T, LiqFree>;

// Four bytes a pixel, red first, alpha 255: what the quantiser reads. A grey picture for two
// colours (the picture's light and shade), worked out by libvips as its PNG writer does.
QImage QuantiserInput(const QImage& plain, int bits)
{
    QImage rgba = moves::RgbaBytesOf(plain);
    if (rgba.isNull())
        rgba = plain.convertToFormat(QImage::Format_RGBA8888);
    if (bits != 1 || rgba.isNull() || rgba.bytesPerLine() != qsizetype(rgba.width()) * 4)
        return rgba;
    const VImage grey =
        VImage::new_from_memory(const_cast<uchar*>(rgba.constBits()), size_t(rgba.sizeInBytes()),
                                rgba.width(), rgba.height(), 4, VIPS_FORMAT_UCHAR)
            .extract_band(0, VImage::option()->set("n", 3))
            .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
            .colourspace(VIPS_INTERPRETATION_B_W)
            .colourspace(VIPS_INTERPRETATION_sRGB)
            .bandjoin_const({255});
    QImage bytes(rgba.size(), QImage::Format_RGBA8888);
    if (bytes.isNull() || grey.bands() != 4 || grey.format() != VIPS_FORMAT_UCHAR)
        return {};
    grey.write(VImage::new_from_memory(bytes.bits(), size_t(bytes.sizeInBytes()), bytes.width(),
                                       bytes.height(), 4, VIPS_FORMAT_UCHAR));
    return bytes;
}

// Two colours as one bit a pixel, the first on the left of each byte.
QImage Packed(const QImage& indexes)
{
    QImage mono(indexes.size(), QImage::Format_Mono);
    if (mono.isNull())
        return {};
    mono.setColorTable(indexes.colorTable());
    mono.fill(0);
    for (int y = 0; y < indexes.height(); ++y) {
        const uchar* in = indexes.constScanLine(y);
        uchar* out = mono.scanLine(y);
        for (int x = 0; x < indexes.width(); ++x) {
            if (in[x] != 0)
                out[x >> 3] |= uchar(0x80 >> (x & 7));
        }
    }
    return mono;
}

// The colours chosen and error-diffused by libimagequant, its indexes written straight into
// the result: at most 1 << bits colours.
QImage Quantised(const QImage& plain, int bits)
{
    const QImage pixels = QuantiserInput(plain, bits);
    if (pixels.isNull() || pixels.bytesPerLine() != qsizetype(pixels.width()) * 4)
        return {};
    const Liq<liq_attr> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), 1 << bits) != LIQ_OK ||
        liq_set_quality(attr.get(), LeastQuality, BestQuality) != LIQ_OK ||
        liq_set_speed(attr.get(), Speed) != LIQ_OK)
        return {};
    const Liq<liq_image> image(
        liq_image_create_rgba(attr.get(), pixels.constBits(), pixels.width(), pixels.height(), 0));
    liq_result* quantised = nullptr;
    if (!image || liq_image_quantize(image.get(), attr.get(), &quantised) != LIQ_OK)
        return {};
    const Liq<liq_result> result(quantised);
    liq_set_dithering_level(result.get(), Dithering);
    QImage indexes(plain.width(), plain.height(), QImage::Format_Indexed8);
    if (indexes.isNull())
        return {};
    std::vector<unsigned char*> rows(size_t(indexes.height()));
    for (int y = 0; y < indexes.height(); ++y)
        rows[size_t(y)] = indexes.scanLine(y);
    if (liq_write_remapped_image_rows(result.get(), image.get(), rows.data()) != LIQ_OK)
        return {};
    // Read after the remapping, which may still refine the colours.
    const liq_palette* palette = liq_get_palette(result.get());
    QList<QRgb> table;
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& c = palette->entries[i];
        table.append(qRgba(c.r, c.g, c.b, c.a));
    }
    indexes.setColorTable(table);
    indexes.setDotsPerMeterX(plain.dotsPerMeterX());
    indexes.setDotsPerMeterY(plain.dotsPerMeterY());
    return bits == 1 ? Packed(indexes) : indexes;
}

} // namespace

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
    return Quantised(plain, bits);
}

} // namespace ks::platform::depth
