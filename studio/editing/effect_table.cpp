/*
 * Holds the effect rows in one static array and answers questions about them. FindEffect finds a
 * row by its word without regard to letter case. EffectArguments turns a row and the current
 * EffectInputs into the numbers its operation runs with. EffectRuns judges those numbers, so
 * callers should get arguments first and check them before running. Rows whose source is not Fixed
 * ignore their own list and read one field of the inputs at call time. The custom rotation is the
 * only row left out of scripting and the only row EffectRuns can refuse.
 */
#include "effect_table.h"

namespace pixmoor {
namespace {

using ks::platform::ImageOp;
// Shorthand for the kind most rows carry; the crop and merge rows name their kind in full.
constexpr EffectKind Op = EffectKind::Operation;

// The row order is the order EffectTable hands out and the order FindEffect searches. The first
// matching word wins, so each word must stay distinct to be reachable.
const EffectRow kEffects[] = {
    {"flip", "&Flip", Op, ImageOp::Flip, EffectArgs::Fixed, {}},
    {"mirror", "&Mirror", Op, ImageOp::Mirror, EffectArgs::Fixed, {}},
    {"rotate90", "Rotate 90", Op, ImageOp::Rotate, EffectArgs::Fixed, {90.0}},
    {"rotate180", "Rotate 180", Op, ImageOp::Rotate, EffectArgs::Fixed, {180.0}},
    {"rotate270", "Rotate 270", Op, ImageOp::Rotate, EffectArgs::Fixed, {270.0}},
    {"rotateany", "Rotate Custome...", Op, ImageOp::Rotate, EffectArgs::CustomValue, {}},
    {"negative", "&Negative", Op, ImageOp::Negative, EffectArgs::Fixed, {}},
    {"emboss", "&Emboss", Op, ImageOp::Emboss, EffectArgs::Fixed, {}},
    {"sharpen", "S&harpen", Op, ImageOp::Sharpen, EffectArgs::NextSharpen, {}},
    {"soften", "&Soften", Op, ImageOp::Soften, EffectArgs::NextSoften, {}},
    {"outline", "&Outline", Op, ImageOp::Outline, EffectArgs::Fixed, {}},
    {"matrix",
     "&Matrix",
     Op,
     ImageOp::Filter3x3,
     EffectArgs::Fixed,
     {-1, -1, -1, -1, 9, -1, -1, -1, -1, 1, 5}},
    {"adjustrgb", "&Adjust RGB", Op, ImageOp::ColourAdjust, EffectArgs::Fixed, {1, 20, -20, -20}},
    {"median", "&Median", Op, ImageOp::Median, EffectArgs::Fixed, {}},
    {"equalize", "&Equalize", Op, ImageOp::Equalize, EffectArgs::Fixed, {}},
    {"mosaic", "&Mosaic", Op, ImageOp::Mosaic, EffectArgs::NextMosaic, {}},
    {"ripple", "&Ripple", Op, ImageOp::Ripple, EffectArgs::Fixed, {10, 8, 0}},
    {"noise", "&Noise", Op, ImageOp::Noise, EffectArgs::Fixed, {10, 60}},
    {"twist", "&Twist", Op, ImageOp::Twist, EffectArgs::Fixed, {4, 3}},
    {"motionblur", "&Motion Blur", Op, ImageOp::MotionBlur, EffectArgs::Fixed, {2, -3, 2}},
    {"perspective", "&Perspective", Op, ImageOp::Perspective, EffectArgs::Fixed, {0, 75}},
    {"swirl", "&Swirl", Op, ImageOp::Swirl, EffectArgs::Fixed, {90.0}},
    {"buttonize", "&Buttonize", Op, ImageOp::Buttonize, EffectArgs::Fixed, {1, 32, 40}},
    {"brightness", "&Brightness", Op, ImageOp::Brightness, EffectArgs::Fixed, {20}},
    {"contrast", "&Contrast", Op, ImageOp::Contrast, EffectArgs::Fixed, {15}},
    {"crop", "&Chop", EffectKind::Crop, ImageOp::Flip, EffectArgs::Fixed, {}},
    {"tile", "&Tile", Op, ImageOp::Tile, EffectArgs::ClientSize, {}},
    {"convert1bit", "Convert to 1-bit", Op, ImageOp::ColourDepth, EffectArgs::Fixed, {1, 0, 0}},
    {"convert4bit", "Convert to 4-bit", Op, ImageOp::ColourDepth, EffectArgs::Fixed, {4, 0, 0}},
    {"convert8bit", "Convert to 8-bit", Op, ImageOp::ColourDepth, EffectArgs::Fixed, {8, 0, 0}},
    {"convert24bit", "Convert to 24-bit", Op, ImageOp::ColourDepth, EffectArgs::Fixed, {24, 0, 0}},
    {"merge", "&Merge Images", EffectKind::Merge, ImageOp::Flip, EffectArgs::Fixed, {}},
};

} // namespace

// The span views the static array directly, so the rows and their addresses stay valid for the
// life of the program.
std::span<const EffectRow> EffectTable()
{
    return kEffects;
}

// Scans every row in order; with CaseInsensitive, "FLIP" finds the row "flip".
const EffectRow* FindEffect(const QString& word)
{
    for (const EffectRow& row : kEffects) {
        if (word.compare(QLatin1String(row.word), Qt::CaseInsensitive) == 0)
            return &row;
    }
    // Also reached for an empty word, since no row has an empty word.
    return nullptr;
}

QList<double> EffectArguments(const EffectRow& row, const EffectInputs& inputs)
{
    // Each non-fixed source reads exactly one field of inputs, or the two client sides.
    switch (row.source) {
    case EffectArgs::Fixed:
        return row.fixed;
    // The stored level is the current one, so the effect runs one step stronger: a sharpen level
    // of 2 yields {3}.
    case EffectArgs::NextSharpen:
        return {double(inputs.sharpenLevel + 1)};
    case EffectArgs::NextSoften:
        return {double(inputs.softenLevel + 1)};
    case EffectArgs::NextMosaic:
        return {double(inputs.mosaicLevel + 1)};
    case EffectArgs::CustomValue: {
        bool ok = false;
        // Surrounding spaces are dropped first, so " 45 " yields {45}. Text that is not a number,
        // such as "abc" or an empty field, yields {0}, which EffectRuns refuses.
        const double angle = inputs.customValue.trimmed().toDouble(&ok);
        return {ok ? angle : 0.0};
    }
    case EffectArgs::ClientSize:
        // Width then height: an 800 by 600 client area yields {800, 600}.
        return {double(inputs.clientWidth), double(inputs.clientHeight)};
    }
    // Reached only for a source value outside the listed enumerators; the caller then gets an
    // empty list.
    return {};
}

bool EffectRuns(const EffectRow& row, const EffectInputs& inputs)
{
    // Works out the arguments first, so both overloads judge the same numbers.
    return EffectRuns(row, EffectArguments(row, inputs));
}

bool EffectRuns(const EffectRow& row, const QList<double>& args)
{
    if (row.source == EffectArgs::CustomValue)
        return args.value(0) > 0;
    // Every other source runs whatever its numbers are.
    return true;
}

bool IsScriptableEffect(const EffectRow& row)
{
    return row.source != EffectArgs::CustomValue;
}

} // namespace pixmoor
