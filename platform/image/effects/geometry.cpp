/*
 * Resize, crop and canvas effects on libvips images. Each reads its numbers through Whole and
 * Size, and Size also checks against SizeWithinLimits. Any bad argument returns an empty VImage
 * before pixels are made. Resize picks its kernel from the filter argument and forces the exact
 * asked size; Canvas maps the anchor to a compass direction for gravity.
 */
#include "geometry.h"

#include "platform/image/codec.h"

#include <QSize>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace ks::platform::geometry {
namespace {

using vips::VImage;

double Arg(const QList<double>& args, int i, double fallback = 0)
{
    return i < args.size() ? args.at(i) : fallback;
}

// A whole, finite side length or offset that fits an int; nullopt for anything else.
std::optional<int> Whole(double value)
{
    // Refuses NaN, infinities, fractions and magnitudes over 1e9, so the int cast cannot overflow.
    if (!std::isfinite(value) || value != std::trunc(value) || std::abs(value) > 1e9)
        return std::nullopt;
    return int(value);
}

std::optional<QSize> Size(const QList<double>& args)
{
    const std::optional<int> width = Whole(Arg(args, 0));
    const std::optional<int> height = Whole(Arg(args, 1));
    if (!width || !height || !SizeWithinLimits(QSize(*width, *height)))
        return std::nullopt;
    return QSize(*width, *height);
}

VipsKernel Kernel(double filter)
{
    // The int cast truncates, so 1.7 picks bicubic; any value other than 1, 2 or 3 gives lanczos3.
    switch (int(filter)) {
    case 1:
        return VIPS_KERNEL_CUBIC;
    case 2:
        return VIPS_KERNEL_LINEAR;
    case 3:
        return VIPS_KERNEL_NEAREST;
    default:
        return VIPS_KERNEL_LANCZOS3;
    }
}

} // namespace

VImage Resize(const VImage& in, const QList<double>& args)
{
    const std::optional<QSize> size = Size(args.mid(0, 2));
    if (!size || in.width() < 1 || in.height() < 1)
        return {};
    // Separate scales across and down, so the aspect ratio may change: 400 wide to 100 gives 0.25.
    const double across = double(size->width()) / in.width();
    const double down = double(size->height()) / in.height();
    auto resized = [&](const VImage& picture) {
        return picture.resize(
            across, VImage::option()->set("vscale", down)->set("kernel", Kernel(Arg(args, 2))));
    };
    VImage out;
    // Only a four-band picture with some alpha below 255 takes the premultiplied path.
    // Unpremultiply leaves floats, so rint rounds to the nearest level before the cast back to
    // bytes.
    if (in.bands() == 4 && in.extract_band(3).min() < 255) {
        out = resized(in.premultiply()).unpremultiply().rint().cast(VIPS_FORMAT_UCHAR);
    } else {
        out = resized(in);
    }
    // vips rounds each side of the scaled picture; a side a pixel off is made exact.
    if (out.width() != size->width() || out.height() != size->height()) {
        // Embedding at the origin cuts a side that is a pixel too long. It fills a side that is
        // too short with copies of the edge row or column.
        out = out.embed(0, 0, size->width(), size->height(),
                        VImage::option()->set("extend", VIPS_EXTEND_COPY));
    }
    return out;
}

VImage Crop(const VImage& in, const QList<double>& args)
{
    const std::optional<int> left = Whole(Arg(args, 0));
    const std::optional<int> top = Whole(Arg(args, 1));
    const std::optional<QSize> size = Size(args.mid(2, 2));
    // Negative offsets are refused, and the sums are taken in 64 bits so that left plus width
    // cannot overflow int.
    if (!left || !top || !size || *left < 0 || *top < 0 ||
        qint64(*left) + size->width() > in.width() || qint64(*top) + size->height() > in.height())
        return {};
    return in.extract_area(*left, *top, size->width(), size->height());
}

VImage Canvas(const VImage& in, const QList<double>& args)
{
    const std::optional<QSize> size = Size(args.mid(0, 2));
    // Anchor defaults to 4, the centre.
    const std::optional<int> anchor = Whole(Arg(args, 2, 4));
    if (!size || !anchor || *anchor < 0 || *anchor > 8)
        return {};
    static constexpr VipsCompassDirection kPlaces[9] = {
        VIPS_COMPASS_DIRECTION_NORTH_WEST, VIPS_COMPASS_DIRECTION_NORTH,
        VIPS_COMPASS_DIRECTION_NORTH_EAST, VIPS_COMPASS_DIRECTION_WEST,
        VIPS_COMPASS_DIRECTION_CENTRE,     VIPS_COMPASS_DIRECTION_EAST,
        VIPS_COMPASS_DIRECTION_SOUTH_WEST, VIPS_COMPASS_DIRECTION_SOUTH,
        VIPS_COMPASS_DIRECTION_SOUTH_EAST};
    std::vector<double> fill;
    // Four fill values, each defaulting to 255 and clamped to 0 to 255.
    for (int band = 0; band < 4; ++band)
        fill.push_back(std::clamp(Arg(args, 3 + band, 255), 0.0, 255.0));
    return in.gravity(
        kPlaces[*anchor], size->width(), size->height(),
        VImage::option()->set("extend", VIPS_EXTEND_BACKGROUND)->set("background", fill));
}

} // namespace ks::platform::geometry
