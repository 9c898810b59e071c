#include "operations.h"

#include "blur_arguments.h"
#include "colour_depth.h"
#include "geometry.h"
#include "mosaic.h"
#include "platform/image/kernels/loops.h"
#include "platform/image/kernels/row_driver.h"
#include "platform/image/vips_bridge.h"
#include "warps.h"

#include <QRect>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace ks::platform {

using vips::VImage;
using warps::Coordinates;

namespace {

double Arg(const QList<double>& args, int i, double fallback = 0)
{
    return i < args.size() ? args.at(i) : fallback;
}

bool Whole(double value)
{
    return std::floor(value) == value && std::abs(value) < 1e6;
}

// The libvips forms. Each takes four bands, colour then alpha, and leaves alpha as it is.

VImage Rgb(const VImage& in)
{
    return in.extract_band(0, VImage::option()->set("n", 3));
}

VImage WithRgb(const VImage& in, const std::function<VImage(const VImage&)>& change)
{
    VImage rgb = change(Rgb(in));
    if (rgb.bands() == 1)
        rgb = rgb.bandjoin(rgb).bandjoin(rgb);
    return rgb.cast(VIPS_FORMAT_UCHAR).bandjoin(in.extract_band(3));
}

VImage FloatConv(const VImage& in, const VImage& mask)
{
    return in.conv(mask, VImage::option()->set("precision", VIPS_PRECISION_FLOAT));
}

// Whole-number weights in integer arithmetic, about twice as fast as in floating point: vips
// divides each sum by the mask's scale, rounding, adds its offset and clips to a byte.
VImage IntegerConv(const VImage& in, VImage mask, double divisor, double offset)
{
    mask.set("scale", divisor);
    mask.set("offset", offset);
    return in.conv(mask, VImage::option()->set("precision", VIPS_PRECISION_INTEGER));
}

VImage Minimum(const VImage& a, const VImage& b)
{
    return (a < b).ifthenelse(a, b);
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

double TurnAngle(double angle)
{
    const double a = std::fmod(angle, 360.0);
    return a < 0 ? a + 360.0 : a;
}

VImage Flip(const VImage& in, const QList<double>&)
{
    return in.flip(VIPS_DIRECTION_VERTICAL);
}

VImage Mirror(const VImage& in, const QList<double>&)
{
    return in.flip(VIPS_DIRECTION_HORIZONTAL);
}

VImage Rotate(const VImage& in, const QList<double>& args)
{
    const double a = TurnAngle(Arg(args, 0));
    if (a == 0)
        return in;
    if (a == 90)
        return in.rot(VIPS_ANGLE_D90);
    if (a == 180)
        return in.rot(VIPS_ANGLE_D180);
    if (a == 270)
        return in.rot(VIPS_ANGLE_D270);
    return in.rotate(a,
                     VImage::option()->set("background", std::vector<double>{255, 255, 255, 255}));
}

VImage Negative(const VImage& in, const QList<double>&)
{
    return ByteMap(in, {-1, -1, -1}, {255, 255, 255});
}

VImage Emboss(const VImage& in, const QList<double>&)
{
    const VImage mask = VImage::new_matrixv(3, 3, -1.0, -1.0, 0.0, -1.0, 0.0, 1.0, 0.0, 1.0, 1.0);
    return WithRgb(in,
                   [&](const VImage& rgb) { return IntegerConv(rgb.bandmean(), mask, 1, 128); });
}

VImage Sharpen(const VImage& in, const QList<double>& args)
{
    // An unsharp mask whose strength grows with the level.
    const double amount = 0.6 * std::max(1.0, Arg(args, 0, 1));
    return WithRgb(in, [&](const VImage& rgb) {
        const VImage rgbF = rgb.cast(VIPS_FORMAT_FLOAT);
        return rgbF + (rgbF - rgb.gaussblur(1.0).cast(VIPS_FORMAT_FLOAT)) * amount;
    });
}

VImage Soften(const VImage& in, const QList<double>& args)
{
    const double sigma = blurs::SoftenSigma(Arg(args, 0, 1));
    return WithRgb(in, [&](const VImage& rgb) { return rgb.gaussblur(sigma); });
}

VImage Outline(const VImage& in, const QList<double>&)
{
    const VImage mask =
        VImage::new_matrixv(3, 3, -1.0, -1.0, -1.0, -1.0, 8.0, -1.0, -1.0, -1.0, -1.0);
    return WithRgb(
        in, [&](const VImage& rgb) { return 255 - FloatConv(rgb.bandmean(), mask).abs() * 2; });
}

VImage Filter3x3(const VImage& in, const QList<double>& args)
{
    if (args.size() < 9)
        return {};
    std::vector<double> weights(args.cbegin(), args.cbegin() + 9);
    const VImage mask = VImage::new_matrix(3, 3, weights.data(), 9);
    double divisor = Arg(args, 9, 1);
    if (divisor == 0)
        divisor = 1;
    const double offset = Arg(args, 10);
    const bool whole = divisor > 0 && Whole(divisor) && Whole(offset) &&
                       std::all_of(weights.cbegin(), weights.cend(), Whole);
    if (whole)
        return WithRgb(in,
                       [&](const VImage& rgb) { return IntegerConv(rgb, mask, divisor, offset); });
    return WithRgb(
        in, [&](const VImage& rgb) { return FloatConv(rgb, mask) * (1 / divisor) + offset; });
}

// Red, green and blue as named; stored 32-bit pixels hand the arguments over in byte order.
VImage ColourAdjust(const VImage& in, const QList<double>& args)
{
    const std::vector<double> change{Arg(args, 1), Arg(args, 2), Arg(args, 3)};
    if (Arg(args, 0) == 1)
        return ByteMap(in, {1, 1, 1}, change);
    std::vector<double> factors;
    for (double percent : change)
        factors.push_back(1 + percent / 100);
    return ByteMap(in, factors, {0, 0, 0});
}

VImage Median(const VImage& in, const QList<double>&)
{
    return WithRgb(in, [](const VImage& rgb) { return rgb.rank(3, 3, 4); });
}

// hist_equal's tables for the colour bands (each its own histogram), alpha looked up as it
// is: one pass to count, one to look up, with no bands split off and joined again.
VImage Equalize(const VImage& in, const QList<double>&)
{
    const VImage tables = Rgb(in.hist_find().hist_cum().hist_norm().cast(VIPS_FORMAT_UCHAR));
    return in.maplut(tables.bandjoin(VImage::identity()));
}

VImage Mosaic(const VImage& in, const QList<double>& args)
{
    return mosaic::Mosaic(in, Arg(args, 0, 1));
}

VImage Ripple(const VImage& in, const QList<double>& args)
{
    return warps::Ripple(in, args);
}

VImage Twist(const VImage& in, const QList<double>& args)
{
    return warps::Twist(in, args);
}

VImage Perspective(const VImage& in, const QList<double>& args)
{
    return warps::Perspective(in, args);
}

VImage Swirl(const VImage& in, const QList<double>& args)
{
    return warps::Swirl(in, Arg(args, 0));
}

// The fraction of a standard normal sample above z.
double UpperTail(double z)
{
    return 0.5 * std::erfc(z / std::sqrt(2.0));
}

VImage Noise(const VImage& in, const QList<double>& args)
{
    const double share = std::clamp(Arg(args, 0) / 100.0, 0.0, 1.0);
    const double strength = std::abs(Arg(args, 1));
    if (share <= 0 || strength <= 0)
        return in;
    // The threshold above which that share of normal samples lies.
    double low = -10, high = 10;
    for (int i = 0; i < 60; ++i) {
        const double middle = (low + high) / 2;
        (UpperTail(middle) > share ? low : high) = middle;
    }
    const int w = in.width();
    const int h = in.height();
    auto sample = [&](double sigma, int seed) {
        return VImage::gaussnoise(
            w, h, VImage::option()->set("sigma", sigma)->set("mean", 0.0)->set("seed", seed));
    };
    const VImage picked = sample(1.0, int(w * 31 + h)) > low;
    const VImage noise =
        sample(strength, 1).bandjoin(sample(strength, 2)).bandjoin(sample(strength, 3));
    return WithRgb(in, [&](const VImage& rgb) { return picked.ifthenelse(rgb + noise, rgb); });
}

VImage MotionBlur(const VImage& in, const QList<double>& args)
{
    const std::vector<QPoint> offsets = blurs::StreakOffsets(args);
    int reachX = 0, reachY = 0;
    for (const QPoint& offset : offsets) {
        reachX = std::max(reachX, std::abs(offset.x()));
        reachY = std::max(reachY, std::abs(offset.y()));
    }
    if (reachX == 0 && reachY == 0)
        return in;
    // A mask with a 1 at each offset from its middle.
    const int width = 2 * reachX + 1;
    const int height = 2 * reachY + 1;
    std::vector<double> weights(size_t(width * height), 0.0);
    for (const QPoint& offset : offsets)
        weights[size_t((reachY + offset.y()) * width + reachX + offset.x())] = 1;
    const VImage mask = VImage::new_matrix(width, height, weights.data(), int(weights.size()));
    return WithRgb(in, [&](const VImage& rgb) {
        return IntegerConv(rgb.embed(reachX, reachY, rgb.width() + 2 * reachX,
                                     rgb.height() + 2 * reachY,
                                     VImage::option()->set("extend", VIPS_EXTEND_COPY)),
                           mask, double(offsets.size()), 0)
            .crop(reachX, reachY, rgb.width(), rgb.height());
    });
}

// Only the frame changes: each of its four strips is worked out alone and laid over the
// picture, which libvips then copies as it is.
VImage Buttonize(const VImage& in, const QList<double>& args)
{
    const bool raised = Arg(args, 0) != 0;
    const int width = in.width();
    const int height = in.height();
    const int bevel = std::clamp(int(Arg(args, 1, 1)), 1, std::max(1, std::min(width, height) / 4));
    const double share = std::clamp(Arg(args, 2) / 100.0, 0.0, 1.0);
    const QRect strips[] = {{0, 0, width, bevel},
                            {0, height - bevel, width, bevel},
                            {0, bevel, bevel, height - 2 * bevel},
                            {width - bevel, bevel, bevel, height - 2 * bevel}};
    VImage out = in;
    for (const QRect& strip : strips) {
        if (strip.isEmpty() || !strip.intersects(QRect(0, 0, width, height)))
            continue;
        const VImage xy = Coordinates(strip.width(), strip.height())
                              .linear({1, 1}, {double(strip.x()), double(strip.y())});
        const VImage x = xy.extract_band(0);
        const VImage y = xy.extract_band(1);
        const VImage nearEdge = Minimum(x, y); // distance to the top or left edge
        const VImage farEdge = Minimum((width - 1) - x, (height - 1) - y);
        const VImage lit = raised ? nearEdge <= farEdge : nearEdge > farEdge;
        const VImage part = in.crop(strip.x(), strip.y(), strip.width(), strip.height());
        out = out.insert(WithRgb(part,
                                 [&](const VImage& rgb) {
                                     const VImage rgbF = rgb.cast(VIPS_FORMAT_FLOAT);
                                     return lit.ifthenelse(rgbF + (255 - rgbF) * share,
                                                           rgbF * (1 - share));
                                 }),
                         strip.x(), strip.y());
    }
    return out;
}

VImage Brightness(const VImage& in, const QList<double>& args)
{
    const double levels = Arg(args, 0);
    return ByteMap(in, {1, 1, 1}, {levels, levels, levels});
}

VImage Contrast(const VImage& in, const QList<double>& args)
{
    const double k = 1 + Arg(args, 0) / 100.0;
    const double offset = 128.0 * (1 - k);
    return ByteMap(in, {k, k, k}, {offset, offset, offset});
}

VImage Tile(const VImage& in, const QList<double>& args)
{
    const int width = int(Arg(args, 0));
    const int height = int(Arg(args, 1));
    if (width < 1 || height < 1)
        return {};
    const int across = (width + in.width() - 1) / in.width();
    const int down = (height + in.height() - 1) / in.height();
    return in.replicate(across, down).crop(0, 0, width, height);
}

// The picture an effect is asked to work on, and what its paths ask of it.
class Picture {
public:
    explicit Picture(const QImage& image) : image(image), stored32(kernels::Stored32(image)) {}

    const QImage& image;
    const bool stored32;

    // Every pixel opaque, in a 32-bit layout: looked at once, when first asked.
    bool opaque() const
    {
        if (!m_opaque)
            m_opaque = stored32 && kernels::EveryPixelOpaque(image);
        return *m_opaque;
    }

private:
    mutable std::optional<bool> m_opaque;
};

// Our own loops, with their preconditions.

bool Opaque32(const Picture& picture, const QList<double>&)
{
    return picture.opaque();
}

QImage OwnEmboss(const QImage& in, const QList<double>&)
{
    return kernels::Emboss(in);
}

QImage OwnOutline(const QImage& in, const QList<double>&)
{
    return kernels::Outline(in);
}

QImage OwnEqualize(const QImage& in, const QList<double>&)
{
    return kernels::Equalize(in);
}

QImage OwnMedian(const QImage& in, const QList<double>&)
{
    return kernels::Median(in);
}

QImage OwnSoften(const QImage& in, const QList<double>& args)
{
    std::vector<int> weights;
    int scale = 0;
    if (!blurs::GaussianWeights(blurs::SoftenSigma(Arg(args, 0, 1)), weights, scale))
        return {};
    return kernels::Soften(in, weights, scale);
}

// Whole weights and offset, and a divisor of 1 (or 0, which means 1).
bool Filter3x3Fits(const Picture& picture, const QList<double>& args)
{
    const auto whole = [](double value) {
        return std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 4096;
    };
    const double divisor = Arg(args, 9, 1);
    return args.size() >= 9 && (divisor == 1 || divisor == 0) && whole(Arg(args, 10)) &&
           std::all_of(args.cbegin(), args.cbegin() + 9, whole) && picture.opaque();
}

QImage OwnFilter3x3(const QImage& in, const QList<double>& args)
{
    std::array<int, 9> weights{};
    std::transform(args.cbegin(), args.cbegin() + 9, weights.begin(),
                   [](double weight) { return int(weight); });
    return kernels::Filter3x3(in, weights, int(Arg(args, 10)));
}

bool MotionBlurFits(const Picture& picture, const QList<double>& args)
{
    return blurs::StreakOffsets(args).size() >= 2 && picture.opaque();
}

QImage OwnMotionBlur(const QImage& in, const QList<double>& args)
{
    return kernels::MotionBlur(in, blurs::StreakOffsets(args));
}

bool NoiseFits(const Picture& picture, const QList<double>& args)
{
    return Arg(args, 0) > 0 && Arg(args, 1) != 0 && picture.opaque();
}

QImage OwnNoise(const QImage& in, const QList<double>& args)
{
    return kernels::Noise(in, Arg(args, 0) / 100.0, std::abs(Arg(args, 1)));
}

// Any angle but the right ones, which libvips turns exactly; premultiplied pixels are the
// right ones to interpolate, so any 32-bit layout will do.
bool RotationFits(const Picture& picture, const QList<double>& args)
{
    const double angle = TurnAngle(Arg(args, 0));
    return picture.stored32 && std::isfinite(angle) && std::fmod(angle, 90.0) != 0;
}

QImage OwnRotation(const QImage& in, const QList<double>& args)
{
    return kernels::RotateAnyAngle(in, Arg(args, 0));
}

// Averaging premultiplied pixels is the right way, so any 32-bit layout will do.
bool Stored32(const Picture& picture, const QList<double>&)
{
    return picture.stored32;
}

// The whole blocks averaged by Qt's area-averaging scaler, the cut ones by libvips.
// A four-band byte result written into a new picture of the given 32-bit layout; null when
// the result is not one.
QImage StoredResult(const VImage& result, QImage::Format format)
{
    if (result.is_null() || result.bands() != 4 || result.format() != VIPS_FORMAT_UCHAR)
        return {};
    QImage output(result.width(), result.height(), format);
    if (output.isNull() || output.bytesPerLine() != qsizetype(output.width()) * 4)
        return {};
    VImage target = VImage::new_from_memory(output.bits(), size_t(output.sizeInBytes()),
                                            output.width(), output.height(), 4, VIPS_FORMAT_UCHAR);
    vipsbridge::WatchWrite(target, kernels::RunningEffect());
    result.write(target);
    return output;
}

QImage OwnMosaic(const QImage& in, const QList<double>& args);

// The warps sample 32-bit pixels in our own loop; mapim takes every other layout.
template <ImageOp Warp> QImage OwnWarp(const QImage& in, const QList<double>& args)
{
    return warps::WarpedStored(Warp, args, in);
}

// No libvips form of ours: libimagequant, called as libvips' PNG palette writer calls it.
QImage ColourDepth(const QImage& in, const QList<double>& args)
{
    return depth::ColourDepth(in, int(Arg(args, 0)));
}

// How a libvips form may read a 32-bit picture: its stored bytes as they are (blue, green,
// red, alpha, premultiplied), with no conversion to straight RGBA on the way in or out.
enum class Bytes {
    Straight, // never: the form needs straight colours
    Opaque,   // when every pixel is opaque: it treats red, green and blue alike
    Any,      // always: it moves or resamples whole pixels (best premultiplied anyway)
};

struct EffectPaths {
    ImageOp op;
    Bytes bytes;
    VImage (*vips)(const VImage& in, const QList<double>& args);     // the reference
    QImage (*own)(const QImage& in, const QList<double>& args);      // null: libvips alone
    bool (*fits)(const Picture& picture, const QList<double>& args); // when own runs
};

// One row per effect. Our own loop only where libvips' form keeps a user waiting (see
// docs/editing.md for the figures).
constexpr EffectPaths Effects[] = {
    {ImageOp::Flip, Bytes::Any, Flip, nullptr, nullptr},
    {ImageOp::Mirror, Bytes::Any, Mirror, nullptr, nullptr},
    {ImageOp::Rotate, Bytes::Any, Rotate, OwnRotation, RotationFits},
    {ImageOp::Negative, Bytes::Opaque, Negative, nullptr, nullptr},
    {ImageOp::Emboss, Bytes::Opaque, Emboss, OwnEmboss, Opaque32},
    {ImageOp::Sharpen, Bytes::Opaque, Sharpen, nullptr, nullptr},
    {ImageOp::Soften, Bytes::Opaque, Soften, OwnSoften, Opaque32},
    {ImageOp::Outline, Bytes::Opaque, Outline, OwnOutline, Opaque32},
    {ImageOp::Filter3x3, Bytes::Opaque, Filter3x3, OwnFilter3x3, Filter3x3Fits},
    {ImageOp::ColourAdjust, Bytes::Opaque, ColourAdjust, nullptr, nullptr},
    {ImageOp::Median, Bytes::Opaque, Median, OwnMedian, Opaque32},
    {ImageOp::Equalize, Bytes::Opaque, Equalize, OwnEqualize, Opaque32},
    {ImageOp::Mosaic, Bytes::Any, Mosaic, OwnMosaic, Stored32},
    {ImageOp::Ripple, Bytes::Any, Ripple, OwnWarp<ImageOp::Ripple>, Stored32},
    {ImageOp::Noise, Bytes::Opaque, Noise, OwnNoise, NoiseFits},
    {ImageOp::Twist, Bytes::Any, Twist, OwnWarp<ImageOp::Twist>, Stored32},
    {ImageOp::MotionBlur, Bytes::Opaque, MotionBlur, OwnMotionBlur, MotionBlurFits},
    {ImageOp::Perspective, Bytes::Any, Perspective, nullptr, nullptr},
    {ImageOp::Swirl, Bytes::Any, Swirl, OwnWarp<ImageOp::Swirl>, Stored32},
    {ImageOp::Buttonize, Bytes::Opaque, Buttonize, nullptr, nullptr},
    {ImageOp::Brightness, Bytes::Opaque, Brightness, nullptr, nullptr},
    {ImageOp::Contrast, Bytes::Opaque, Contrast, nullptr, nullptr},
    {ImageOp::Tile, Bytes::Any, Tile, nullptr, nullptr},
    {ImageOp::ColourDepth, Bytes::Straight, nullptr, ColourDepth, nullptr},
    // See-through pixels come straight, to be resampled premultiplied by libvips itself.
    {ImageOp::Resize, Bytes::Opaque, geometry::Resize, nullptr, nullptr},
    {ImageOp::CropRect, Bytes::Any, geometry::Crop, nullptr, nullptr},
    // The fill colour is straight RGBA.
    {ImageOp::Canvas, Bytes::Straight, geometry::Canvas, nullptr, nullptr},
};

const EffectPaths* Row(ImageOp op)
{
    for (const EffectPaths& row : Effects)
        if (row.op == op)
            return &row;
    return nullptr;
}

bool ReferencePixelsOnly()
{
    static const bool reference = qEnvironmentVariableIntValue("KELBRIN_REFERENCE_PIXELS") == 1;
    return reference;
}

bool OwnLoopRuns(const EffectPaths& row, const QList<double>& args, const Picture& picture,
                 PixelPath path)
{
    if (!row.own)
        return false;
    if (!row.vips) // its only form
        return true;
    return path == PixelPath::Usual && !ReferencePixelsOnly() &&
           (!row.fits || row.fits(picture, args));
}

VImage Wrapped(const QImage& image)
{
    // The vips image reads the QImage's memory, which outlives the work on it.
    return VImage::new_from_memory(const_cast<uchar*>(image.constBits()),
                                   size_t(image.sizeInBytes()), image.width(), image.height(), 4,
                                   VIPS_FORMAT_UCHAR);
}

// The libvips form on the stored bytes where the row allows it, else on straight RGBA.
QImage ByLibvips(const EffectPaths& row, QList<double> args, const Picture& picture)
{
    const QImage& source = picture.image;
    const bool stored =
        picture.stored32 && source.bytesPerLine() == qsizetype(source.width()) * 4 &&
        (row.bytes == Bytes::Any || (row.bytes == Bytes::Opaque && picture.opaque()));
    if (!stored) {
        const VImage result = row.vips(vipsbridge::FromQImage(source), args);
        return result.is_null() ? QImage() : vipsbridge::ToQImage(result, kernels::RunningEffect());
    }
    if (row.op == ImageOp::ColourAdjust && args.size() >= 4 &&
        QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        args.swapItemsAt(1, 3); // the bytes run blue, green, red
    return StoredResult(row.vips(Wrapped(source), args), source.format());
}

QImage OwnMosaic(const QImage& in, const QList<double>& args)
{
    if (in.bytesPerLine() != qsizetype(in.width()) * 4)
        return {};
    QImage blocks; // read by the result until it is written
    return StoredResult(mosaic::MosaicOfStored(in, Wrapped(in), Arg(args, 0, 1), blocks),
                        in.format());
}

QImage Run(const EffectPaths& row, const QList<double>& args, const QImage& input, PixelPath path)
{
    const Picture picture(input);
    if (OwnLoopRuns(row, args, picture, path)) {
        // Null only where the loop finds no room for its sums, or no memory: libvips then.
        if (QImage result = row.own(input, args); !result.isNull() || !row.vips)
            return result;
    }
    return ByLibvips(row, args, picture);
}

} // namespace

QImage RunImageOp(ImageOp op, const QList<double>& args, const QImage& input, PixelPath path,
                  EffectProgress* progress)
{
    const EffectPaths* row = Row(op);
    if (!row || input.isNull() || !vipsbridge::Ready())
        return {};
    // Our loops and libvips' writes below report to it, and stop once it is cancelled.
    const kernels::RunningEffectScope running(progress);
    try {
        QImage result = Run(*row, args, input, path);
        // A pass without a way to stop may have ended the work after all.
        return progress && progress->cancelled ? QImage() : result;
    } catch (const vips::VError&) {
        if (progress && progress->cancelled)
            vips_error_clear(); // the kill's message: nothing went wrong
        return {};
    } catch (const kernels::EffectCancelled&) {
        return {};
    }
}

bool RunsOwnLoop(ImageOp op, const QList<double>& args, const QImage& input)
{
    const EffectPaths* row = Row(op);
    return row && !input.isNull() && OwnLoopRuns(*row, args, Picture(input), PixelPath::Usual);
}

} // namespace ks::platform
