#pragma once
// The blend of the merge window on libvips: a second image laid over the first by one of
// fourteen styles and two percentages. The second image is first stretched to the first
// image's size; the result keeps the first image's size and alpha. docs/editing.md says what
// each style does.

#include <QImage>
#include <QStringList>

namespace ks::platform {

enum class BlendStyle {
    Normal,
    IfDarker,
    IfLighter,
    Additive,
    Subtractive,
    Superimpose,
    LeftToRight,
    RightToLeft,
    VerticalToCenter,
    VerticalFromCenter,
    TopToBottom,
    BottomToTop,
    HorizontalToCenter,
    HorizontalFromCenter,
};
inline constexpr int kBlendStyleCount = 14;

// Null when either image is null or the style is unknown.
QImage BlendImages(const QImage& first, const QImage& second, int style, int maxPercent,
                   int minPercent);

} // namespace ks::platform
