/*
 * Lays a second image over the first with libvips. BlendImages checks the inputs and stretches the
 * second image to the first's size. Blend mixes their first three bands as floats, by one weight
 * for the first six styles or by a weight that varies with position for the gradient styles. It
 * then clamps to 0 to 255, casts back to bytes and rejoins the first image's fourth band. A
 * libvips error yields a null image.
 */
#include "blend.h"

#include "platform/image/vips_bridge.h"

#include <algorithm>

namespace ks::platform {

using vips::VImage;

namespace {

VImage Rgb(const VImage& in)
{
    // Float, so sums and differences may leave 0 to 255 until Clamp brings them back.
    return in.extract_band(0, VImage::option()->set("n", 3)).cast(VIPS_FORMAT_FLOAT);
}

VImage Clamp(const VImage& in)
{
    const VImage low = (in < 0.0).ifthenelse(0.0, in);
    return (low > 255.0).ifthenelse(255.0, low);
}

VImage Mix(const VImage& a, const VImage& b, const VImage& weight)
{
    // Weight 0 keeps a and 1 gives b: a 100, b 200 and weight 0.25 give 125.
    return a + (b - a) * weight;
}

// 0 at the place the gradient starts, 1 where it ends.
VImage GradientPosition(BlendStyle style, int width, int height)
{
    const VImage xy = VImage::xyz(width, height).cast(VIPS_FORMAT_FLOAT);
    // Dividing by width - 1 puts exactly 1 on the last column: width 5 gives 0, 0.25, 0.5, 0.75,
    // 1. The max keeps a one-pixel-wide image from dividing by zero, giving 0 throughout.
    const VImage across = xy.extract_band(0) / double(std::max(1, width - 1));
    const VImage down = xy.extract_band(1) / double(std::max(1, height - 1));
    // 1 at the centre line, 0 at both edges.
    const VImage centreX = 1 - (across * 2 - 1).abs();
    const VImage centreY = 1 - (down * 2 - 1).abs();
    switch (style) {
    case BlendStyle::LeftToRight:
        return across;
    case BlendStyle::RightToLeft:
        return 1 - across;
    case BlendStyle::VerticalToCenter:
        return centreX;
    case BlendStyle::VerticalFromCenter:
        return 1 - centreX;
    case BlendStyle::TopToBottom:
        return down;
    case BlendStyle::BottomToTop:
        return 1 - down;
    case BlendStyle::HorizontalToCenter:
        return centreY;
    default:
        return 1 - centreY;
    }
}

VImage Blend(const VImage& first, const VImage& second, BlendStyle style, double most, double least)
{
    const VImage a = Rgb(first);
    const VImage b = Rgb(second);
    VImage result;
    switch (style) {
    case BlendStyle::Normal:
        result = Mix(a, b, a.new_from_image(most));
        break;
    case BlendStyle::IfDarker:
        // Takes the darker value of each band separately, so a pixel may take red from one image
        // and green from the other.
        result = Mix(a, (a < b).ifthenelse(a, b), a.new_from_image(most));
        break;
    case BlendStyle::IfLighter:
        result = Mix(a, (a > b).ifthenelse(a, b), a.new_from_image(most));
        break;
    case BlendStyle::Additive:
        result = Mix(a, Clamp(a + b), a.new_from_image(most));
        break;
    case BlendStyle::Subtractive:
        result = Mix(a, Clamp(a - b), a.new_from_image(most));
        break;
    case BlendStyle::Superimpose:
        // Not a mix: the two weights are independent, so percentages summing above 100 brighten,
        // and Clamp cuts the excess.
        result = a * least + b * most;
        break;
    default: {
        const VImage t = GradientPosition(style, a.width(), a.height());
        // The weight runs from most at the gradient's start to least at its end: most 0.8, least
        // 0.2 and t 0.5 give 0.5.
        result = Mix(a, b, t * (least - most) + most);
        break;
    }
    }
    return Clamp(result).cast(VIPS_FORMAT_UCHAR).bandjoin(first.extract_band(3));
}

} // namespace

QImage BlendImages(const QImage& first, const QImage& second, int style, int maxPercent,
                   int minPercent)
{
    if (first.isNull() || second.isNull() || style < 0 || style >= kBlendStyleCount ||
        !vipsbridge::Ready())
        return {};
    const QImage fitted =
        second.size() == first.size()
            ? second
            : second.scaled(first.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    try {
        // Percentages outside 0 to 100 are clamped, so 150 acts as 100.
        const VImage result =
            Blend(vipsbridge::FromQImage(first), vipsbridge::FromQImage(fitted), BlendStyle(style),
                  std::clamp(maxPercent, 0, 100) / 100.0, std::clamp(minPercent, 0, 100) / 100.0);
        return vipsbridge::ToQImage(result);
    } catch (const vips::VError&) {
        return {};
    }
}

} // namespace ks::platform
