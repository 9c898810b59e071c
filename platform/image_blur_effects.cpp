/*
 * Turns effect arguments into the integer kernels that the moves loops apply to opaque pictures.
 * Soften reads libvips' separable integer Gaussian mask as weights plus a divisor. Motion blur
 * builds whole-pixel streak offsets. Either returns null here when its values cannot be given as
 * plain integers.
 */
#include "image_blur_effects.h"

#include "image_pixel_moves.h"
#include "imaging_vips.h"

#include <algorithm>
#include <cmath>

namespace ks::platform::blurs {

using vips::VImage;

namespace {

double Arg(const QList<double>& args, int i, double fallback = 0)
{
    return i < args.size() ? args.at(i) : fallback;
}

bool Whole(double value)
{
    // Integral and under a million, so the int casts below stay in range.
    return std::floor(value) == value && std::abs(value) < 1e6;
}

} // namespace

std::vector<QPoint> StreakOffsets(const QList<double>& args)
{
    const int steps = std::max(1, int(Arg(args, 2, 1)));
    // Example: args (3, -1, 2) give ends (6, -2) and six points: (1,0), (2,-1), (3,-1), (4,-1),
    // (5,-2), (6,-2).
    const int endX = std::clamp(int(Arg(args, 0)) * steps, -50, 50);
    const int endY = std::clamp(int(Arg(args, 1)) * steps, -50, 50);
    const int points = std::max(std::abs(endX), std::abs(endY));
    std::vector<QPoint> offsets{{0, 0}};
    for (int t = 1; t <= points; ++t) {
        const QPoint offset(int(std::lround(double(endX) * t / points)),
                            int(std::lround(double(endY) * t / points)));
        if (std::find(offsets.cbegin(), offsets.cend(), offset) == offsets.cend())
            offsets.push_back(offset);
    }
    return offsets;
}

// The integer Gaussian weights of libvips' blur of that level.
QImage SoftenStored(const QImage& source, double level)
{
    const VImage mask = VImage::gaussmat(
        0.8 * std::max(1.0, level), 0.2,
        VImage::option()->set("separable", true)->set("precision", VIPS_PRECISION_INTEGER));
    const double scale = mask.get_double("scale");
    // The separable mask must be one integer row, with no offset and a whole-number scale to
    // divide by.
    if (mask.height() != 1 || mask.get_double("offset") != 0 || !Whole(scale))
        return {};
    std::vector<int> weights;
    for (int x = 0; x < mask.width(); ++x) {
        const double weight = mask.getpoint(x, 0).at(0);
        if (!Whole(weight))
            return {};
        weights.push_back(int(weight));
    }
    return moves::BlurredOpaque(source, weights, int(scale));
}

QImage MotionBlurStored(const QImage& source, const QList<double>& args)
{
    const std::vector<QPoint> offsets = StreakOffsets(args);
    // Only (0, 0), as when both steps are zero: there is no streak to draw.
    if (offsets.size() < 2)
        return {};
    return moves::StreakedOpaque(source, offsets);
}

} // namespace ks::platform::blurs
