#include "colour_depth.h"

#include "platform/image/kernels/loops.h"
#include "platform/image/kernels/row_driver.h"
#include "platform/image/vips_bridge.h"

#include <QPainter>
#include <climits>
#include <cmath>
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

// Above this many pixels libimagequant keeps no map of where to dither and diffuses the error
// everywhere, in one pass on one core: most of a second for a 12-megapixel photo. Such a
// picture's colours are chosen from a shrunk copy, and the error diffused by our own loop
// below, a share of the rows on each core. Smaller pictures go through libimagequant whole.
constexpr qint64 LargePicture = 2000 * 2000;
// The shrunk copy's most pixels: enough for the quantiser to find every colour that matters.
constexpr qint64 CountedPixels = 1 << 20;

QImage Shrunk(const QImage& pixels)
{
    const double count = double(pixels.width()) * pixels.height();
    const int factor = int(std::ceil(std::sqrt(count / CountedPixels)));
    const VImage shrunk = VImage::new_from_memory(const_cast<uchar*>(pixels.constBits()),
                                                  size_t(pixels.sizeInBytes()), pixels.width(),
                                                  pixels.height(), 4, VIPS_FORMAT_UCHAR)
                              .shrink(factor, factor);
    QImage copy(shrunk.width(), shrunk.height(), QImage::Format_RGBA8888);
    if (copy.isNull() || copy.bytesPerLine() != qsizetype(copy.width()) * 4)
        return {};
    shrunk.write(VImage::new_from_memory(copy.bits(), size_t(copy.sizeInBytes()), copy.width(),
                                         copy.height(), 4, VIPS_FORMAT_UCHAR));
    return copy;
}

// The nearest palette entry to every colour of 5 bits a channel, its index 0bRRRRRGGGGGBBBBB.
std::vector<uchar> NearestEntries(const QList<QRgb>& palette)
{
    std::vector<uchar> nearest(1 << 15);
    kernels::OnEveryCore(
        1 << 15,
        [&](int first, int end, int) {
            for (int i = first; i < end; ++i) {
                // The middle of the colour's cell.
                const int r = ((i >> 10) << 3) + 4, g = (((i >> 5) & 31) << 3) + 4,
                          b = ((i & 31) << 3) + 4;
                int best = 0, bestDistance = INT_MAX;
                for (int entry = 0; entry < palette.size(); ++entry) {
                    const QRgb c = palette.at(entry);
                    const int dr = r - qRed(c), dg = g - qGreen(c), db = b - qBlue(c);
                    const int distance = dr * dr + dg * dg + db * db;
                    if (distance < bestDistance)
                        best = entry, bestDistance = distance;
                }
                nearest[size_t(i)] = uchar(best);
            }
        },
        1024);
    return nearest;
}

// The palette moved to the average of the colours each entry stands for (a k-means step over
// the shrunk copy), as libimagequant's own remapping does: after a few, a large area of one
// colour gets that colour exactly rather than a dither of two near ones.
constexpr int RefiningSteps = 2;

QList<QRgb> Refined(const QList<QRgb>& palette, const QImage& counted)
{
    const std::vector<uchar> nearest = NearestEntries(palette);
    std::vector<qint64> sums(size_t(palette.size()) * 4, 0);
    for (int y = 0; y < counted.height(); ++y) {
        const uchar* in = counted.constScanLine(y);
        for (int x = 0; x < counted.width(); ++x, in += 4) {
            const uchar entry =
                nearest[size_t((in[0] >> 3) << 10 | (in[1] >> 3) << 5 | in[2] >> 3)];
            qint64* sum = sums.data() + size_t(entry) * 4;
            sum[0] += in[0], sum[1] += in[1], sum[2] += in[2], ++sum[3];
        }
    }
    QList<QRgb> refined = palette;
    for (qsizetype i = 0; i < refined.size(); ++i) {
        const qint64* sum = sums.data() + size_t(i) * 4;
        const auto average = [&](int c) { return int((sum[c] + sum[3] / 2) / sum[3]); };
        if (sum[3] > 0)
            refined[i] = qRgb(average(0), average(1), average(2));
    }
    return refined;
}

// Rows diffused above each piece before its own (below).
constexpr int WarmUpRows = 16;

// Floyd-Steinberg error diffusion to the palette, each row the other way from the one above
// (no drift to one side). The cores work on pieces of rows of their own; each piece first
// diffuses a few rows above it without keeping them, so that it starts with the error a
// whole-picture pass would carry into it and no seam shows.
void Diffuse(const QImage& pixels, const QList<QRgb>& palette, QImage& indexes)
{
    const std::vector<uchar> nearest = NearestEntries(palette);
    const int width = pixels.width();
    const auto diffuse = [&](int first, int end, int) {
        // Errors in sixteenths of a level, red, green and blue, with a pixel to spare at
        // each end.
        std::vector<int> here(size_t(width + 2) * 3, 0), below(size_t(width + 2) * 3, 0);
        std::vector<uchar> unkept(size_t(width), 0);
        for (int y = std::max(0, first - WarmUpRows); y < end; ++y) {
            const uchar* in = pixels.constScanLine(y);
            uchar* out = y < first ? unkept.data() : indexes.scanLine(y);
            const int step = y % 2 == 0 ? 1 : -1;
            for (int i = 0, x = step > 0 ? 0 : width - 1; i < width; ++i, x += step) {
                int* error = here.data() + size_t(x + 1) * 3;
                int level[3];
                for (int c = 0; c < 3; ++c)
                    level[c] = std::clamp(in[x * 4 + c] + (error[c] + 8) / 16, 0, 255);
                const uchar entry =
                    nearest[size_t((level[0] >> 3) << 10 | (level[1] >> 3) << 5 | level[2] >> 3)];
                out[x] = entry;
                const QRgb chosen = palette.at(entry);
                const int missed[3] = {level[0] - qRed(chosen), level[1] - qGreen(chosen),
                                       level[2] - qBlue(chosen)};
                int* ahead = error + step * 3;
                int* under = below.data() + size_t(x + 1) * 3;
                for (int c = 0; c < 3; ++c) {
                    ahead[c] += missed[c] * 7;
                    under[c - step * 3] += missed[c] * 3;
                    under[c] += missed[c] * 5;
                    under[c + step * 3] += missed[c];
                }
            }
            here.swap(below);
            std::fill(below.begin(), below.end(), 0);
        }
    };
    kernels::OnEveryCore(pixels.height(), diffuse, 256);
}

Liq<liq_image> QuantiserImage(liq_attr* attr, const QImage& pixels)
{
    return Liq<liq_image>(
        liq_image_create_rgba(attr, pixels.constBits(), pixels.width(), pixels.height(), 0));
}

// The colours chosen by libimagequant and error-diffused, the indexes written straight into
// the result: at most 1 << bits colours.
QImage Quantised(const QImage& plain, int bits)
{
    const QImage pixels = QuantiserInput(plain, bits);
    if (pixels.isNull() || pixels.bytesPerLine() != qsizetype(pixels.width()) * 4)
        return {};
    const bool large = qint64(pixels.width()) * pixels.height() > LargePicture;
    const QImage counted = large ? Shrunk(pixels) : pixels;
    const Liq<liq_attr> attr(liq_attr_create());
    if (counted.isNull() || !attr || liq_set_max_colors(attr.get(), 1 << bits) != LIQ_OK ||
        liq_set_quality(attr.get(), LeastQuality, BestQuality) != LIQ_OK ||
        liq_set_speed(attr.get(), Speed) != LIQ_OK)
        return {};
    const Liq<liq_image> image = QuantiserImage(attr.get(), counted);
    liq_result* quantised = nullptr;
    if (!image || liq_image_quantize(image.get(), attr.get(), &quantised) != LIQ_OK)
        return {};
    const Liq<liq_result> result(quantised);
    liq_set_dithering_level(result.get(), Dithering);
    QImage indexes(plain.width(), plain.height(), QImage::Format_Indexed8);
    if (indexes.isNull())
        return {};
    if (!large) {
        std::vector<unsigned char*> rows(size_t(indexes.height()));
        for (int y = 0; y < indexes.height(); ++y)
            rows[size_t(y)] = indexes.scanLine(y);
        if (liq_write_remapped_image_rows(result.get(), image.get(), rows.data()) != LIQ_OK)
            return {};
    }
    // Read after the remapping, which may still refine the colours.
    const liq_palette* palette = liq_get_palette(result.get());
    QList<QRgb> table;
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& c = palette->entries[i];
        table.append(qRgba(c.r, c.g, c.b, c.a));
    }
    if (large) {
        for (int step = 0; step < RefiningSteps; ++step)
            table = Refined(table, counted);
        Diffuse(pixels, table, indexes);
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
