/*
 * Integer arithmetic for the range slider, with no widget: value setters that keep min ≤ max and
 * both values inside, the pixel layout of the thumbs and the fill bar for a client size, and the
 * conversion of a thumb drag back into values. Every rounding goes through RoundHalfEven, so
 * layout and drag agree on pixels. DragRangeThumb uses the factor and trackWidth that LayoutRange
 * computed, so a drag needs a layout made from the current values and size.
 */
#include "range_rules.h"

#include <algorithm>
#include <cmath>

namespace pixmoor {
namespace {

int Clamped(const RangeValues& values, int v)
{
    // The upper bound is raised to min when max is below it, since std::clamp needs lo ≤ hi; for
    // example, min 10 and max 5 clamp into [10, 10].
    return std::clamp(v, values.min, std::max(values.min, values.max));
}

void BringIntoRange(RangeValues& values)
{
    values.upper = Clamped(values, values.upper);
    values.lower = Clamped(values, values.lower);
}

int ThumbLeft(const RangeValues& values, int value, int trackWidth)
{
    const double span = values.max - values.min;
    // The span is a double, so the division is not truncated: 50 in 0..100 on a 183 px track gives
    // 91.5, which rounds to 92.
    return RoundHalfEven((value - values.min) / span * trackWidth);
}

} // namespace

int RoundHalfEven(double value)
{
    return int(std::nearbyint(value)); // the default rounding mode rounds halves to even
}

void SetRangeMin(RangeValues& values, int v)
{
    // Negative bounds become 0, and a min above max drags max up with it; then both values are
    // clamped. For example, min 80 with lower 25 and upper 75 gives lower 80 and upper 80.
    v = std::max(0, v);
    values.min = v;
    if (values.max < v)
        values.max = v;
    BringIntoRange(values);
}

void SetRangeMax(RangeValues& values, int v)
{
    v = std::max(0, v);
    values.max = v;
    if (v < values.min)
        values.min = v;
    BringIntoRange(values);
}

void SetRangeUpper(RangeValues& values, int v)
{
    // Clamped first; then the lower value is pulled down if it would pass the new upper.
    // SetRangeLower mirrors this.
    v = Clamped(values, v);
    values.upper = v;
    if (v < values.lower)
        values.lower = v;
}

void SetRangeLower(RangeValues& values, int v)
{
    v = Clamped(values, v);
    values.lower = v;
    if (values.upper < v)
        values.upper = v;
}

RangeLayout LayoutRange(const RangeValues& values, QSize client)
{
    RangeLayout layout;
    // 17 pixels of the width are not track, so a 200 px client has a 183 px track.
    layout.trackWidth = RoundHalfEven(client.width() - 17.0);
    const int span = values.max - values.min;
    if (span == 0)
        return layout; // no place for a value: the thumbs stay where they were
    // Value per pixel: a span of 100 over 183 px gives about 0.546.
    layout.factor = double(span) / layout.trackWidth;
    layout.upperThumb =
        QRect(ThumbLeft(values, values.upper, layout.trackWidth), 0, kThumbSize, kThumbSize);
    layout.lowerThumb = QRect(ThumbLeft(values, values.lower, layout.trackWidth),
                              client.height() - kThumbSize, kThumbSize, kThumbSize);
    const int upperLeft = layout.upperThumb.left();
    const int lowerLeft = layout.lowerThumb.left();
    // The fill runs between the two thumbs' lefts shifted by 7 px, the middle of a 15 px thumb,
    // and is at least 2 px wide. Vertically it sits between the thumb rows, leaving small gaps.
    const int width = std::max(2, std::abs(lowerLeft - upperLeft));
    const int start = (lowerLeft > upperLeft ? upperLeft : lowerLeft) + 7;
    layout.fill = QRect(start, kThumbSize + 4, width, client.height() - 2 * kThumbSize - 7);
    layout.valid = true;
    return layout;
}

bool PressRangeThumb(const RangeValues& values, RangeThumb thumb, double pointerX, RangeDrag& drag)
{
    const bool lower = thumb == RangeThumb::Lower;
    if (lower ? values.lowerLocked : values.upperLocked)
        return false;
    drag.dragging = true;
    // The other thumb's value is saved so that a locked-values drag can push it and later let it
    // return.
    drag.savedOther = lower ? values.upper : values.lower;
    drag.pressX = RoundHalfEven(pointerX);
    return true;
}

void DragRangeThumb(RangeValues& values, RangeThumb thumb, const RangeDrag& drag, int thumbLeft,
                    double pointerX, const RangeLayout& layout)
{
    if (!drag.dragging || !layout.valid)
        return;
    // pointerX is relative to the thumb, so thumbLeft + pointerX - pressX is the thumb's new left:
    // a thumb at 40, pressed at 7, with the pointer now at 17, gives 50.
    const int position =
        std::clamp(RoundHalfEven(thumbLeft + pointerX - drag.pressX), 0, layout.trackWidth);
    // With a factor of 0.546, position 50 gives min + 27.
    const int value = values.min + RoundHalfEven(layout.factor * position);
    if (thumb == RangeThumb::Lower) {
        values.lower = value;
        // Without lockedValues the dragged value may cross the other one. With it, the other value
        // is pushed along and comes back to its saved value when the dragged one draws back. A
        // locked other thumb caps the dragged value at its saved value instead.
        if (values.lockedValues) {
            if (values.upperLocked)
                values.lower = std::min(values.lower, drag.savedOther);
            values.upper = std::max(values.lower, drag.savedOther);
        }
    } else {
        values.upper = value;
        if (values.lockedValues) {
            if (values.lowerLocked)
                values.upper = std::max(values.upper, drag.savedOther);
            values.lower = std::min(values.upper, drag.savedOther);
        }
    }
}

} // namespace pixmoor
