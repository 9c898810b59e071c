#pragma once
// What every decode must give, whatever the bytes: an image within the limits, or a message.

#include "harnesses.h"
#include "platform/image/codec.h"

namespace ks::fuzz {

inline void CheckProbe(const platform::ImageProbe& probe)
{
    if (probe.error.isEmpty())
        Require(platform::SizeWithinLimits(probe.size), "a probe without error has a usable size");
}

inline void CheckDecoded(const platform::DecodedImage& decoded, const QSize& box)
{
    if (!decoded.ok()) {
        Require(!decoded.error.isEmpty(), "a file that does not open says why");
        return;
    }
    Require(decoded.error.isEmpty(), "an image that opens carries no error");
    Require(platform::SizeWithinLimits(decoded.image.size()), "the image is within the limits");
    Require(platform::SizeWithinLimits(decoded.fullSize), "the full size is within the limits");
    if (decoded.reduced && box.isValid()) {
        // Never smaller than what fits the box (a pixel of rounding aside).
        const QSize fitted = decoded.fullSize.scaled(box, Qt::KeepAspectRatio);
        Require(decoded.image.width() + 1 >= fitted.width() &&
                    decoded.image.height() + 1 >= fitted.height(),
                "a reduced copy still covers the box");
    }
}

} // namespace ks::fuzz
