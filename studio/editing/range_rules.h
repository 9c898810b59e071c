#pragma once
// The arithmetic of the range slider, without a widget: the values and their setters, where
// the thumbs and the fill bar go, and what a drag does to the values.

#include <QRect>
#include <QSize>

namespace pixmoor {

inline constexpr int kThumbSize = 15;
inline constexpr int kRangeMinimumSide = 40;

struct RangeValues {
    int min = 0;
    int max = 100;
    int lower = 25;
    int upper = 75;
    bool lowerLocked = false;
    bool upperLocked = false;
    bool lockedValues = false; // a thumb dragged past the other pushes it along
};

// The setters keep both values within [min, max] and, when set one by one, in order.
void SetRangeMin(RangeValues& values, int v);
void SetRangeMax(RangeValues& values, int v);
void SetRangeLower(RangeValues& values, int v);
void SetRangeUpper(RangeValues& values, int v);

// Where the parts go in a client area; valid is false for a zero span, when the parts stay
// where they were.
struct RangeLayout {
    bool valid = false;
    int trackWidth = 0;
    double factor = 0; // value per pixel
    QRect upperThumb;
    QRect lowerThumb;
    QRect fill;
};
RangeLayout LayoutRange(const RangeValues& values, QSize client);

enum class RangeThumb { Lower, Upper };

// One thumb's drag: what the press saved.
struct RangeDrag {
    bool dragging = false;
    int pressX = 0;     // pointer x at the press, in thumb pixels
    int savedOther = 0; // the other thumb's value at the press
};

// A press on a thumb; false (and no drag) when the thumb is locked.
bool PressRangeThumb(const RangeValues& values, RangeThumb thumb, double pointerX, RangeDrag& drag);
// A move while dragging: thumbLeft is the thumb's left now, pointerX the pointer in thumb
// pixels. Sets the dragged value (and the other, with locked values).
void DragRangeThumb(RangeValues& values, RangeThumb thumb, const RangeDrag& drag, int thumbLeft,
                    double pointerX, const RangeLayout& layout);

// Whole numbers as the control rounds them: halves to the even neighbour.
int RoundHalfEven(double value);

} // namespace pixmoor
