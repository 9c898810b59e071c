#include "image_warps.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace ks::platform::warps {

using vips::VImage;

namespace {

double Arg(const QList<double>& args, int i, double fallback = 0)
{
    return i < args.size() ? args.at(i) : fallback;
}

// Coordinates held inside the picture: a pixel that would come from outside takes the nearest
// edge pixel's. (mapim's own "extend" is not applied by every libvips release: 8.14 leaves
// such pixels transparent black, holes along a rippled picture's edges.)
VImage HeldInside(const VImage& index, int width, int height)
{
    const auto hold = [](const VImage& v, double last) {
        return (v < 0).ifthenelse(0.0, (v > last).ifthenelse(last, v));
    };
    // Just inside the last column and row: the interpolation at exactly the last one would
    // also weigh in the pixel past it.
    constexpr double kInside = 1.01;
    return hold(index.extract_band(0), std::max(0.0, width - kInside))
        .bandjoin(hold(index.extract_band(1), std::max(0.0, height - kInside)));
}

VImage Warp(const VImage& in, const VImage& index, bool whiteOutside)
{
    auto* options =
        VImage::option()->set("interpolate", vips::VInterpolate::new_from_name("bilinear"));
    if (whiteOutside)
        options->set("background", std::vector<double>{255, 255, 255, 255});
    // Computed once: mapim asks for the coordinates tile by tile, and the sines and angles
    // behind them would otherwise be worked out again for every request.
    const VImage coordinates = whiteOutside ? index : HeldInside(index, in.width(), in.height());
    return in.mapim(coordinates.copy_memory(), options);
}

// Each pixel comes from the same radius, turned by the angle the function gives for it.
VImage RadialWarp(const VImage& in, const std::function<VImage(const VImage& radius)>& turn)
{
    const double cx = (in.width() - 1) / 2.0;
    const double cy = (in.height() - 1) / 2.0;
    const VImage xy = Coordinates(in.width(), in.height());
    const VImage dx = xy.extract_band(0) - cx;
    const VImage dy = xy.extract_band(1) - cy;
    const VImage radius = (dx * dx + dy * dy).pow(0.5);
    const VImage angle = dy.atan2(dx) + turn(radius);
    const VImage mapX = radius * angle.cos() + cx;
    const VImage mapY = radius * angle.sin() + cy;
    return Warp(in, mapX.bandjoin(mapY), false);
}

} // namespace

VImage Coordinates(int width, int height)
{
    return VImage::xyz(width, height).cast(VIPS_FORMAT_FLOAT);
}

VImage Ripple(const VImage& in, const QList<double>& args)
{
    const double amplitude = Arg(args, 0);
    const double waves = std::max(1.0, Arg(args, 1, 1));
    const int direction = int(Arg(args, 2));
    const double wavelength = std::max(in.width(), in.height()) / waves;
    const VImage xy = Coordinates(in.width(), in.height());
    const VImage x = xy.extract_band(0);
    const VImage y = xy.extract_band(1);
    // sin() of libvips takes degrees.
    const VImage shiftX = (y * (360.0 / wavelength)).sin() * amplitude;
    const VImage shiftY = (x * (360.0 / wavelength)).sin() * amplitude;
    const VImage mapX = direction == 2 ? x : x + shiftX;
    const VImage mapY = direction == 1 ? y : y + shiftY;
    return Warp(in, mapX.bandjoin(mapY), false);
}

VImage Twist(const VImage& in, const QList<double>& args)
{
    const double strength = Arg(args, 0) * 10.0;
    const double rings = std::max(1.0, Arg(args, 1, 1));
    const double reach = std::hypot(in.width(), in.height()) / 2;
    return RadialWarp(in, [&](const VImage& radius) {
        return (radius * (180.0 * rings / reach)).sin() * strength;
    });
}

VImage Swirl(const VImage& in, double degrees)
{
    // The full angle at the centre, falling off evenly to none at the corners.
    const double reach = std::hypot(in.width(), in.height()) / 2;
    return RadialWarp(in, [&](const VImage& radius) { return (1 - radius / reach) * degrees; });
}

VImage Perspective(const VImage& in, const QList<double>& args)
{
    const int edge = int(Arg(args, 0));
    const double kept = std::clamp(Arg(args, 1, 100) / 100.0, 0.05, 1.0);
    const VImage xy = Coordinates(in.width(), in.height());
    const VImage x = xy.extract_band(0);
    const VImage y = xy.extract_band(1);
    const bool across = edge == 0 || edge == 1; // the top or bottom edge shrinks
    const double length = std::max(1, (across ? in.height() : in.width()) - 1);
    const VImage along = across ? y : x;
    // From the named edge (kept) to the opposite edge (whole).
    const VImage toward = (edge == 0 || edge == 2) ? along / length : 1 - along / length;
    const VImage scale = kept + toward * (1 - kept);
    if (across) {
        const double cx = (in.width() - 1) / 2.0;
        return Warp(in, ((x - cx) / scale + cx).bandjoin(y), true);
    }
    const double cy = (in.height() - 1) / 2.0;
    return Warp(in, x.bandjoin((y - cy) / scale + cy), true);
}

} // namespace ks::platform::warps
