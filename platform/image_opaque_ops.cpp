#include "image_opaque_ops.h"

#include "image_blur_effects.h"
#include "image_pixel_moves.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ks::platform::opaque {

using vips::VImage;

namespace {

double Arg(const QList<double>& args, int i, double fallback = 0)
{
    return i < args.size() ? args.at(i) : fallback;
}

// factor * colour + offset on each colour band, rounded and clipped to a byte; alpha kept.
// Every such change of a byte is a table of 256 entries: one look-up per byte, where the
// arithmetic in floating point costs four times as much.
VImage ByteMap(const VImage& in, const std::vector<double>& factors,
               const std::vector<double>& offsets)
{
    // Owned by the vips image: the look-ups run later, when the result is written.
    auto* table = static_cast<uchar*>(g_malloc(256 * 4));
    for (int value = 0; value < 256; ++value) {
        for (int band = 0; band < 3; ++band) {
            const double mapped = factors[size_t(band)] * value + offsets[size_t(band)];
            table[size_t(value) * 4 + size_t(band)] =
                uchar(std::clamp(std::lround(mapped), 0L, 255L));
        }
        table[size_t(value) * 4 + 3] = uchar(value);
    }
    return in.maplut(VImage::new_from_memory_steal(table, 256 * 4, 256, 1, 4, VIPS_FORMAT_UCHAR));
}

// The 3 x 3 filter with whole weights and offset and a divisor of 1 (or 0, which means 1),
// written out directly; null for any other, which libvips does.
QImage FilterStored(const QImage& input, const QList<double>& args)
{
    if (args.size() < 9)
        return {};
    const double divisor = Arg(args, 9, 1);
    const double offset = Arg(args, 10);
    const auto whole = [](double value) {
        return std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 4096;
    };
    if ((divisor != 1 && divisor != 0) || !whole(offset) ||
        !std::all_of(args.cbegin(), args.cbegin() + 9, whole))
        return {};
    std::array<int, 9> weights{};
    std::transform(args.cbegin(), args.cbegin() + 9, weights.begin(),
                   [](double weight) { return int(weight); });
    return moves::Filtered3x3Opaque(input, weights, int(offset));
}

} // namespace

VImage RunOnFourBands(ImageOp op, const QList<double>& args, const VImage& in)
{
    switch (op) {
    case ImageOp::Negative:
        return ByteMap(in, {-1, -1, -1}, {255, 255, 255});
    case ImageOp::ColourAdjust: {
        const std::vector<double> change{Arg(args, 1), Arg(args, 2), Arg(args, 3)};
        if (Arg(args, 0) == 1)
            return ByteMap(in, {1, 1, 1}, change);
        std::vector<double> factors;
        for (double percent : change)
            factors.push_back(1 + percent / 100);
        return ByteMap(in, factors, {0, 0, 0});
    }
    case ImageOp::Brightness: {
        const double levels = Arg(args, 0);
        return ByteMap(in, {1, 1, 1}, {levels, levels, levels});
    }
    case ImageOp::Contrast: {
        const double k = 1 + Arg(args, 0) / 100.0;
        const double offset = 128.0 * (1 - k);
        return ByteMap(in, {k, k, k}, {offset, offset, offset});
    }
    case ImageOp::Equalize:
        // A constant alpha band stays 255 under this and the blur.
        // One histogram pass gives every band its own table.
        return in.hist_equal();
    case ImageOp::Soften:
        return in.gaussblur(0.8 * std::max(1.0, Arg(args, 0, 1)));
    default:
        return {};
    }
}

QImage WrittenOut(ImageOp op, const QList<double>& args, const QImage& input)
{
    if (!moves::Stored32(input))
        return {};
    switch (op) {
    case ImageOp::Negative:
        return moves::NegativeOfOpaque(input);
    case ImageOp::Equalize:
        return moves::EqualizedOpaque(input);
    case ImageOp::Soften:
        return blurs::SoftenStored(input, Arg(args, 0, 1));
    case ImageOp::Median:
        return moves::MedianOpaque(input);
    case ImageOp::Filter3x3:
        return FilterStored(input, args);
    case ImageOp::MotionBlur:
        return blurs::MotionBlurStored(input, args);
    default:
        return {};
    }
}

QImage WithFrameOnly(const VImage& result, const QImage& source, int frame)
{
    const int width = source.width();
    const int height = source.height();
    if (result.width() != width || result.height() != height || result.bands() != 4 ||
        result.format() != VIPS_FORMAT_UCHAR)
        return {};
    QImage output = moves::CopyOf(source);
    if (output.isNull())
        return {};
    frame = std::clamp(frame, 0, std::min(width, height) / 2);
    const QRect strips[] = {{0, 0, width, frame},
                            {0, height - frame, width, frame},
                            {0, frame, frame, height - 2 * frame},
                            {width - frame, frame, frame, height - 2 * frame}};
    for (const QRect& strip : strips) {
        if (strip.isEmpty())
            continue;
        // vips works out only the pixels of the strip asked for.
        size_t length = 0;
        auto* bytes =
            static_cast<uchar*>(result.crop(strip.x(), strip.y(), strip.width(), strip.height())
                                    .write_to_memory(&length));
        const size_t rowBytes = size_t(strip.width()) * 4;
        if (!bytes || length < rowBytes * size_t(strip.height())) {
            g_free(bytes);
            return {};
        }
        for (int y = 0; y < strip.height(); ++y)
            std::memcpy(output.scanLine(strip.y() + y) + size_t(strip.x()) * 4,
                        bytes + rowBytes * size_t(y), rowBytes);
        g_free(bytes);
    }
    return output;
}

} // namespace ks::platform::opaque
