#pragma once
// The pixel operations of the effects menu, by name, with what their numeric arguments are.

namespace ks::platform {

enum class ImageOp {
    Flip,         // upside down
    Mirror,       // left to right
    Rotate,       // angle in degrees, clockwise; the canvas grows to hold the turned image
    Negative,     // colours inverted, alpha kept
    Emboss,       // grey relief lit from the top left
    Sharpen,      // level
    Soften,       // level
    Outline,      // dark edges on white
    Filter3x3,    // nine weights row by row, divisor, offset
    ColourAdjust, // mode, red, green, blue
    Median,       // 3 x 3 median
    Equalize,     // histogram equalisation of each colour channel
    Mosaic,       // level
    Ripple,       // amplitude, waves across the image, direction
    Noise,        // percent of pixels, strength
    Twist,        // strength, rings
    MotionBlur,   // step right, step down, steps
    Perspective,  // edge, percent
    Swirl,        // angle at the centre, degrees
    Buttonize,    // raised, bevel width, percent
    Brightness,   // levels added
    Contrast,     // percent of spread added
    Tile,         // width, height of the tiled picture
    ColourDepth,  // bits per pixel: 1, 4, 8 or 24
    Resize,       // width, height, filter (0 lanczos3, 1 bicubic, 2 bilinear, 3 nearest)
    CropRect,     // left, top, width, height of the rectangle kept
    Canvas,       // width, height, anchor 0-8, fill red, green, blue, alpha
};

} // namespace ks::platform
