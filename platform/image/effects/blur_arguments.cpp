/*
 * Works out the motion blur's streak offsets and the soften's Gaussian weights, reading the
 * weights as whole numbers from libvips' own mask. Arguments missing from the list take defaults
 * through Arg.
 */
#include "blur_arguments.h"

#include "platform/image/vips_bridge.h"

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
    // Whole-valued and below a million in size, so the int conversions that follow are exact.
    return std::floor(value) == value && std::abs(value) < 1e6;
}

} // namespace

std::vector<QPoint> StreakOffsets(const QList<double>& args)
{
    // Args 3, 1, 2 give steps 2, an end of (6, 2) and six points. At t 2 the offset is (2,
    // lround(0.67)) = (2, 1). Zero ends skip the loop and leave only (0, 0).
    const int steps = std::max(1, int(Arg(args, 2, 1)));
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

double SoftenSigma(double level)
{
    // Levels below 1 count as 1, so level 3 gives 2.4.
    return 0.8 * std::max(1.0, level);
}

bool GaussianWeights(double sigma, std::vector<int>& weights, int& scale)
{
    const VImage mask = VImage::gaussmat(
        sigma, 0.2,
        VImage::option()->set("separable", true)->set("precision", VIPS_PRECISION_INTEGER));
    const double sum = mask.get_double("scale");
    // Separable asks for a one-row mask, whose scale is the sum to divide by. On false, weights
    // may hold a partial list.
    if (mask.height() != 1 || mask.get_double("offset") != 0 || !Whole(sum))
        return false;
    weights.clear();
    for (int x = 0; x < mask.width(); ++x) {
        const double weight = mask.getpoint(x, 0).at(0);
        if (!Whole(weight))
            return false;
        weights.push_back(int(weight));
    }
    scale = int(sum);
    return true;
}

} // namespace ks::platform::blurs
