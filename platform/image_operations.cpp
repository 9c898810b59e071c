/*
 * Sends each effect down the cheapest path that can produce it, trying them in a fixed order:
 * colour depth first, then Qt's own or hand-written moves for mirrors and turns, the written-out
 * buttonize, the opaque written-out forms, the stored warps, and then libvips on the picture's own
 * bytes or, last, on a converted copy. Each earlier path returns a null image when it cannot
 * handle the picture, which hands the work to the next. The libvips helpers mostly work on the
 * three colour bands through WithRgb and join the alpha band back on unchanged. A libvips error
 * anywhere ends as a null image.
 */
#include "image_operations.h"

#include "image_blur_effects.h"
#include "image_colour_depth.h"
#include "image_mosaic.h"
#include "image_new_picture.h"
#include "image_opaque_ops.h"
#include "image_pixel_moves.h"
#include "image_warps.h"
#include "imaging_vips.h"

#include <QTransform>
#include <algorithm>
#include <cmath>
#include <functional>

namespace ks::platform {

using vips::VImage;
using warps::Coordinates;

namespace {

VImage Rgb(const VImage& in)
{
    // Bands 0 to 2, the colour bands; band 3, alpha, is left out.
    return in.extract_band(0, VImage::option()->set("n", 3));
}

// Runs the change on the colour bands only, then casts the result back to bytes and joins the
// original alpha band on again.
VImage WithRgb(const VImage& in, const std::function<VImage(const VImage&)>& change)
{
    VImage rgb = change(Rgb(in));
    // Grey results from bandmean (emboss, outline) have one band and are repeated three times so
    // the picture stays four bands.
    if (rgb.bands() == 1)
        rgb = rgb.bandjoin(rgb).bandjoin(rgb);
    return rgb.cast(VIPS_FORMAT_UCHAR).bandjoin(in.extract_band(3));
}

VImage FloatConv(const VImage& in, const VImage& mask)
{
    // Float precision keeps fractions and negative sums, which the outline needs before it takes
    // the absolute value.
    return in.conv(mask, VImage::option()->set("precision", VIPS_PRECISION_FLOAT));
}

bool Whole(double value)
{
    // NaN fails the equality and infinity fails the bound, so only finite whole numbers below a
    // million in size pass.
    return std::floor(value) == value && std::abs(value) < 1e6;
}

// Whole-number weights in integer arithmetic, about twice as fast as in floating point: vips
// divides each sum by the mask's scale, rounding, adds its offset and clips to a byte.
VImage IntegerConv(const VImage& in, VImage mask, double divisor, double offset)
{
    // The scale and offset are read from the mask image itself, so they are set on this copy of
    // the mask rather than passed as options.
    mask.set("scale", divisor);
    mask.set("offset", offset);
    return in.conv(mask, VImage::option()->set("precision", VIPS_PRECISION_INTEGER));
}

VImage Minimum(const VImage& a, const VImage& b)
{
    // Per pixel, a where a is smaller and b otherwise.
    return (a < b).ifthenelse(a, b);
}

double Arg(const QList<double>& args, int i, double fallback = 0)
{
    return i < args.size() ? args.at(i) : fallback;
}

double TurnAngle(double angle)
{
    // fmod keeps the sign of its input, so -90 gives -90 and the correction below makes it 270;
    // 450 gives 90.
    const double a = std::fmod(angle, 360.0);
    return a < 0 ? a + 360.0 : a;
}

VImage Rotate(const VImage& in, double angle)
{
    const double a = TurnAngle(angle);
    // Exact right angles go through rot, which only moves pixels, so nothing is resampled.
    if (a == 0)
        return in;
    if (a == 90)
        return in.rot(VIPS_ANGLE_D90);
    if (a == 180)
        return in.rot(VIPS_ANGLE_D180);
    if (a == 270)
        return in.rot(VIPS_ANGLE_D270);
    // Any other angle is resampled onto a grown canvas, with the uncovered corners filled opaque
    // white.
    return in.rotate(a,
                     VImage::option()->set("background", std::vector<double>{255, 255, 255, 255}));
}

VImage Emboss(const VImage& in)
{
    // The weights add up to 0, so an even area sums to 0 and, with the offset of 128, comes out
    // mid grey.
    const VImage mask = VImage::new_matrixv(3, 3, -1.0, -1.0, 0.0, -1.0, 0.0, 1.0, 0.0, 1.0, 1.0);
    return WithRgb(in,
                   [&](const VImage& rgb) { return IntegerConv(rgb.bandmean(), mask, 1, 128); });
}

VImage Sharpen(const VImage& in, double level)
{
    // An unsharp mask whose strength grows with the level.
    const double amount = 0.6 * std::max(1.0, level);
    return WithRgb(in, [&](const VImage& rgb) {
        const VImage rgbF = rgb.cast(VIPS_FORMAT_FLOAT);
        // The original plus the amount times its difference from a blur of sigma 1, worked in
        // float so negative differences survive.
        return rgbF + (rgbF - rgb.gaussblur(1.0).cast(VIPS_FORMAT_FLOAT)) * amount;
    });
}

VImage Soften(const VImage& in, double level)
{
    // Sigma is 0.8 times the level, never below 0.8.
    return WithRgb(in,
                   [&](const VImage& rgb) { return rgb.gaussblur(0.8 * std::max(1.0, level)); });
}

VImage Outline(const VImage& in)
{
    const VImage mask =
        VImage::new_matrixv(3, 3, -1.0, -1.0, -1.0, -1.0, 8.0, -1.0, -1.0, -1.0, -1.0);
    // The Laplacian of an even area is 0, which gives 255 (white); a response of 100 gives 255 -
    // 200 = 55.
    return WithRgb(
        in, [&](const VImage& rgb) { return 255 - FloatConv(rgb.bandmean(), mask).abs() * 2; });
}

VImage Filter3x3(const VImage& in, const QList<double>& args)
{
    // Fewer than nine weights gives a null image, so the operation fails.
    if (args.size() < 9)
        return {};
    std::vector<double> weights(args.cbegin(), args.cbegin() + 9);
    const VImage mask = VImage::new_matrix(3, 3, weights.data(), 9);
    double divisor = Arg(args, 9, 1);
    // A divisor of 0 is treated as 1.
    if (divisor == 0)
        divisor = 1;
    const double offset = Arg(args, 10);
    // The integer path is taken only when the divisor is positive and every weight, the divisor
    // and the offset are whole; for example, nine weights of 1 with a divisor of 9 average each
    // neighbourhood in integer arithmetic.
    const bool whole = divisor > 0 && Whole(divisor) && Whole(offset) &&
                       std::all_of(weights.cbegin(), weights.cend(), Whole);
    if (whole)
        return WithRgb(in,
                       [&](const VImage& rgb) { return IntegerConv(rgb, mask, divisor, offset); });
    // Otherwise the float sum is divided and offset by hand, before WithRgb casts it back to
    // bytes.
    return WithRgb(
        in, [&](const VImage& rgb) { return FloatConv(rgb, mask) * (1 / divisor) + offset; });
}

VImage ColourAdjust(const VImage& in, const QList<double>& args)
{
    const std::vector<double> change{Arg(args, 1), Arg(args, 2), Arg(args, 3)};
    // A first argument of 1 means the three values are levels added to red, green and blue; any
    // other value means they are percentages, so 20 gives a factor of 1.2 and -50 a factor of 0.5.
    if (Arg(args, 0) == 1)
        return WithRgb(in, [&](const VImage& rgb) { return rgb.linear({1, 1, 1}, change); });
    std::vector<double> factors;
    for (double percent : change)
        factors.push_back(1 + percent / 100);
    return WithRgb(in, [&](const VImage& rgb) { return rgb.linear(factors, {0, 0, 0}); });
}

// The fraction of a standard normal sample above z.
double UpperTail(double z)
{
    // The result falls as z grows: 0.5 at z = 0, about 0.16 at z = 1.
    return 0.5 * std::erfc(z / std::sqrt(2.0));
}

VImage Noise(const VImage& in, const QList<double>& args)
{
    // The share is a percentage cut to 0..1; a share or strength of zero leaves the picture as it
    // is.
    const double share = std::clamp(Arg(args, 0) / 100.0, 0.0, 1.0);
    const double strength = std::abs(Arg(args, 1));
    if (share <= 0 || strength <= 0)
        return in;
    // The threshold above which that share of normal samples lies.
    double low = -10, high = 10;
    // Bisection on [-10, 10]: since the tail falls with z, a tail above the share moves the lower
    // bound up. A share of 0.5 settles at z = 0.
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
    // A pixel is picked where a unit normal sample exceeds that threshold. The seed comes only
    // from the size, so the same picture gives the same pick every time.
    const VImage picked = sample(1.0, int(w * 31 + h)) > low;
    // One noise band per colour, each with its own fixed seed and the given standard deviation in
    // levels.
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
    // No offset reaches beyond the pixel itself, so there is nothing to blur.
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
        // The picture is padded by the reach with its edge pixels repeated, convolved with a scale
        // equal to the offset count (an average), and cropped back to its own size.
        return IntegerConv(rgb.embed(reachX, reachY, rgb.width() + 2 * reachX,
                                     rgb.height() + 2 * reachY,
                                     VImage::option()->set("extend", VIPS_EXTEND_COPY)),
                           mask, double(offsets.size()), 0)
            .crop(reachX, reachY, rgb.width(), rgb.height());
    });
}

int BevelWidth(const QList<double>& args, int width, int height)
{
    // The bevel is the second argument (default 1), kept between 1 and a quarter of the shorter
    // side; for a 100 x 40 picture a bevel of 25 becomes 10.
    return std::clamp(int(Arg(args, 1, 1)), 1, std::max(1, std::min(width, height) / 4));
}

VImage Buttonize(const VImage& in, const QList<double>& args)
{
    const bool raised = Arg(args, 0) != 0;
    const int bevel = BevelWidth(args, in.width(), in.height());
    const double share = std::clamp(Arg(args, 2) / 100.0, 0.0, 1.0);
    const VImage xy = Coordinates(in.width(), in.height());
    const VImage x = xy.extract_band(0);
    const VImage y = xy.extract_band(1);
    // For the top-left pixel both distances are 0, so nearEdge is 0.
    const VImage nearEdge = Minimum(x, y); // distance to the top or left edge
    const VImage farEdge = Minimum((in.width() - 1) - x, (in.height() - 1) - y);
    // A pixel is in the bevel when it lies closer than bevel pixels to any edge.
    const VImage inBevel = Minimum(nearEdge, farEdge) < bevel;
    // A raised button lights the top and left (ties included) and darkens the rest of the frame; a
    // sunk one does the reverse.
    const VImage lit = raised ? nearEdge <= farEdge : nearEdge > farEdge;
    return WithRgb(in, [&](const VImage& rgb) {
        const VImage rgbF = rgb.cast(VIPS_FORMAT_FLOAT);
        // With a share of 0.5, a level of 100 becomes 177.5 lighter and 50 darker.
        const VImage lighter = rgbF + (255 - rgbF) * share;
        const VImage darker = rgbF * (1 - share);
        return inBevel.ifthenelse(lit.ifthenelse(lighter, darker), rgbF);
    });
}

// The buttonize effect written out directly, with the lighter and darker level of each byte
// taken from the libvips form above so that both agree to the byte.
QImage ButtonizeStored(const QImage& source, const QList<double>& args)
{
    const double share = std::clamp(Arg(args, 2) / 100.0, 0.0, 1.0);
    // A one-row image of the 256 levels, put through the same float expression and cast as
    // Buttonize so both forms give the same bytes.
    const VImage levels = VImage::identity().cast(VIPS_FORMAT_FLOAT);
    const VImage tables =
        (levels + (255 - levels) * share).bandjoin(levels * (1 - share)).cast(VIPS_FORMAT_UCHAR);
    size_t length = 0;
    // The two bands come out interleaved: byte 2n is the lighter form of level n and byte 2n + 1
    // the darker.
    auto* bytes = static_cast<uchar*>(tables.write_to_memory(&length));
    // Any other length means the tables did not come out as expected, so the written-out path is
    // dropped.
    if (!bytes || length != 512) {
        g_free(bytes);
        return {};
    }
    uchar lighter[256], darker[256];
    for (int level = 0; level < 256; ++level) {
        lighter[level] = bytes[level * 2];
        darker[level] = bytes[level * 2 + 1];
    }
    g_free(bytes);
    return moves::Bevelled(source, BevelWidth(args, source.width(), source.height()),
                           Arg(args, 0) != 0, lighter, darker);
}

VImage Tile(const VImage& in, const QList<double>& args)
{
    const int width = int(Arg(args, 0));
    const int height = int(Arg(args, 1));
    if (width < 1 || height < 1)
        return {};
    // Copies needed to cover the size, rounded up: a width of 250 over a 100-pixel picture needs
    // 3.
    const int across = (width + in.width() - 1) / in.width();
    const int down = (height + in.height() - 1) / in.height();
    return in.replicate(across, down).crop(0, 0, width, height);
}

VImage RunVips(ImageOp op, const QList<double>& args, const VImage& in)
{
    switch (op) {
    case ImageOp::Flip:
        return in.flip(VIPS_DIRECTION_VERTICAL);
    case ImageOp::Mirror:
        return in.flip(VIPS_DIRECTION_HORIZONTAL);
    case ImageOp::Rotate:
        return Rotate(in, Arg(args, 0));
    case ImageOp::Negative:
        return WithRgb(in, [](const VImage& rgb) { return rgb.invert(); });
    case ImageOp::Emboss:
        return Emboss(in);
    case ImageOp::Sharpen:
        return Sharpen(in, Arg(args, 0, 1));
    case ImageOp::Soften:
        return Soften(in, Arg(args, 0, 1));
    case ImageOp::Outline:
        return Outline(in);
    case ImageOp::Filter3x3:
        return Filter3x3(in, args);
    case ImageOp::ColourAdjust:
        return ColourAdjust(in, args);
    case ImageOp::Median:
        // Rank 4 of the nine sorted values of a 3 x 3 window is the median.
        return WithRgb(in, [](const VImage& rgb) { return rgb.rank(3, 3, 4); });
    case ImageOp::Equalize:
        return WithRgb(in, [](const VImage& rgb) {
            // Each colour band gets its own histogram and table.
            return rgb.extract_band(0)
                .hist_equal()
                .bandjoin(rgb.extract_band(1).hist_equal())
                .bandjoin(rgb.extract_band(2).hist_equal());
        });
    case ImageOp::Mosaic:
        return mosaic::Mosaic(in, Arg(args, 0, 1));
    case ImageOp::Ripple:
        return warps::Ripple(in, args);
    case ImageOp::Noise:
        return Noise(in, args);
    case ImageOp::Twist:
        return warps::Twist(in, args);
    case ImageOp::MotionBlur:
        return MotionBlur(in, args);
    case ImageOp::Perspective:
        return warps::Perspective(in, args);
    case ImageOp::Swirl:
        return warps::Swirl(in, Arg(args, 0));
    case ImageOp::Buttonize:
        return Buttonize(in, args);
    case ImageOp::Brightness:
        return WithRgb(in, [&](const VImage& rgb) { return rgb + Arg(args, 0); });
    case ImageOp::Contrast:
        return WithRgb(in, [&](const VImage& rgb) {
            // The distance from 128 is scaled: an argument of 50 gives a factor of 1.5, so 200
            // becomes 236.
            return (rgb - 128.0) * (1 + Arg(args, 0) / 100.0) + 128.0;
        });
    case ImageOp::Tile:
        return Tile(in, args);
    case ImageOp::ColourDepth:
        // The colour depth is handled before any libvips path, so here it yields a null image.
        break;
    }
    return {};
}

// Operations that only move, resample or average whole pixels: the order of the colour bytes
// does not matter to them, and resampling premultiplied pixels is the right way anyway.
bool MovesPixelsOnly(ImageOp op)
{
    switch (op) {
    case ImageOp::Flip:
    case ImageOp::Mirror:
    case ImageOp::Rotate:
    case ImageOp::Mosaic:
    case ImageOp::Ripple:
    case ImageOp::Twist:
    case ImageOp::Perspective:
    case ImageOp::Swirl:
    case ImageOp::Tile:
        return true;
    default:
        return false;
    }
}

// Operations that treat red, green and blue alike (or, for the colour adjustment, by name):
// on an opaque picture, premultiplied and straight colours are the same bytes.
bool WorksPerChannel(ImageOp op)
{
    switch (op) {
    case ImageOp::Negative:
    case ImageOp::Emboss:
    case ImageOp::Sharpen:
    case ImageOp::Soften:
    case ImageOp::Outline:
    case ImageOp::Filter3x3:
    case ImageOp::ColourAdjust:
    case ImageOp::Median:
    case ImageOp::Equalize:
    case ImageOp::Noise:
    case ImageOp::MotionBlur:
    case ImageOp::Buttonize:
    case ImageOp::Brightness:
    case ImageOp::Contrast:
        return true;
    default:
        return false;
    }
}

// Such an operation works on the picture's own bytes, read and written in place: no
// conversion on the way in or out. White (the background of turns and perspective) is four
// bytes of 255 in every 32-bit layout.
QImage RunOnStoredPixels(ImageOp op, const QList<double>& args, const QImage& input)
{
    const QImage::Format format = input.format();
    // These layouts hold four bytes per pixel that libvips can read as they are; any other is
    // converted first.
    const bool stored = format == QImage::Format_ARGB32_Premultiplied ||
                        format == QImage::Format_RGB32 || format == QImage::Format_ARGB32;
    const QImage source =
        stored ? input : input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The vips image reads the QImage's memory, which outlives the work below.
    const VImage wrapped = VImage::new_from_memory(const_cast<uchar*>(source.constBits()),
                                                   size_t(source.sizeInBytes()), source.width(),
                                                   source.height(), 4, VIPS_FORMAT_UCHAR);
    // Byte changes written out directly, without a round trip through libvips' tiles.
    QImage direct;
    if (op == ImageOp::Negative)
        direct = moves::NegativeOfOpaque(source);
    else if (op == ImageOp::Equalize)
        direct = moves::EqualizedOpaque(source);
    else if (op == ImageOp::Outline)
        direct = moves::OutlineOfOpaque(source);
    else if (op == ImageOp::Emboss)
        direct = moves::ReliefOfOpaque(source);
    else if (op == ImageOp::Noise && Arg(args, 0) > 0 && Arg(args, 1) != 0)
        direct = moves::NoisyOpaque(source, Arg(args, 0) / 100.0, std::abs(Arg(args, 1)));
    // The written-out forms return a null image when a pixel is not opaque, so those cases fall
    // through to libvips.
    if (!direct.isNull())
        return direct;
    QList<double> ordered = args;
    if (op == ImageOp::ColourAdjust && ordered.size() >= 4 &&
        QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        // Red and blue trade places so the adjustment meets its bytes in memory order.
        ordered.swapItemsAt(1, 3); // the bytes run blue, green, red
    }
    VImage result;
    // Declared here so the blocks outlive the write below, which is where the mosaic pipeline
    // actually reads them.
    QImage blocks; // read by a mosaic until it is written
    if (WorksPerChannel(op))
        result = opaque::RunOnFourBands(op, ordered, wrapped);
    else if (op == ImageOp::Mosaic)
        result = mosaic::MosaicOfStored(source, wrapped, Arg(args, 0, 1), blocks);
    // Also reached when a four-band form declines the operation.
    if (result.is_null())
        result = RunVips(op, ordered, wrapped);
    if (result.is_null() || result.bands() != 4 || result.format() != VIPS_FORMAT_UCHAR)
        return {};
    if (op == ImageOp::Buttonize)
        return opaque::WithFrameOnly(result, source,
                                     BevelWidth(args, source.width(), source.height()));
    QImage output = moves::NewPicture(result.width(), result.height(), source.format());
    // The write below treats the memory as rows with no padding between them.
    if (output.isNull() || output.bytesPerLine() != output.width() * 4)
        return {};
    // Runs the whole libvips pipeline straight into the new picture's memory.
    result.write(VImage::new_from_memory(output.bits(), size_t(output.sizeInBytes()),
                                         output.width(), output.height(), 4, VIPS_FORMAT_UCHAR));
    return output;
}

// Mirroring and right-angle turns only move whole pixels: Qt's own routines copy them at
// memory speed (turns in cache-sized tiles) in any pixel format, where libvips' general tile
// machinery spends up to twice the processor time. (An upside-down flip copies whole rows,
// which libvips spreads over every core.) Null for any other operation.
QImage MirrorOrTurn(ImageOp op, const QList<double>& args, const QImage& input)
{
    switch (op) {
    case ImageOp::Flip:
        return moves::UpsideDown(input);
    case ImageOp::Mirror:
        // A null image means the layout is not Stored32, so Qt's own mirror is used instead.
        if (QImage mirrored = moves::Mirrored(input, false); !mirrored.isNull())
            return mirrored;
        return input.mirrored(true, false);
    case ImageOp::Rotate: {
        const double angle = TurnAngle(Arg(args, 0));
        if (angle == 180) {
            if (QImage turned = moves::Mirrored(input, true); !turned.isNull())
                return turned;
            return input.mirrored(true, true);
        }
        if (angle == 90 || angle == 270) {
            if (QImage turned = moves::QuarterTurn(input, angle == 90); !turned.isNull())
                return turned;
            return input.transformed(QTransform().rotate(angle));
        }
        // Any other angle: our own bilinear loop over the stored pixels, on every core.
        return angle == 0 ? QImage() : moves::TurnedAnyAngle(input, angle);
    }
    default:
        return {};
    }
}

} // namespace

QImage RunImageOp(ImageOp op, const QList<double>& args, const QImage& input)
{
    // A null picture, or libvips not started, ends at once with a null image.
    if (input.isNull() || !vipsbridge::Ready())
        return {};
    try {
        if (op == ImageOp::ColourDepth)
            return depth::ColourDepth(input, int(Arg(args, 0)));
        if (QImage moved = MirrorOrTurn(op, args, input); !moved.isNull())
            return moved;
        // Only its frame has to be opaque: the rest is copied.
        if (op == ImageOp::Buttonize && moves::Stored32(input)) {
            if (QImage bevelled = ButtonizeStored(input, args); !bevelled.isNull())
                return bevelled;
        }
        if (QImage direct = opaque::WrittenOut(op, args, input); !direct.isNull())
            return direct;
        if (QImage warped = warps::WarpedStored(op, args, input); !warped.isNull())
            return warped;
        // Per-channel effects may use the stored bytes only when every pixel is opaque, since
        // premultiplied and straight colours differ elsewhere.
        if (MovesPixelsOnly(op) || (WorksPerChannel(op) && moves::EveryPixelOpaque(input)))
            return RunOnStoredPixels(op, args, input);
        // The general path: converted into libvips' own layout and back, so any format and any
        // alpha work.
        const VImage result = RunVips(op, args, vipsbridge::FromQImage(input));
        if (result.is_null())
            return {};
        return vipsbridge::ToQImage(result);
    } catch (const vips::VError&) {
        return {};
    }
}

} // namespace ks::platform
