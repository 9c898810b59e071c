/*
 * Turns a requested resize, crop or canvas size into a GeometryCommand: the size is checked by
 * SizeProblem against the decoder's limits, and then the operation, its arguments, the resulting
 * size and whether anything changes are filled in. A refused command carries only its reason.
 * WordCommand parses the text words and hands them to the same three builders, so typed words and
 * dialogs are held to the same rules.
 */
#include "geometry_rules.h"

#include "platform/image/codec.h"

#include <cmath>
#include <optional>

namespace pixmoor {
namespace {

using ks::platform::ImageOp;

// CropAspectChoices returns a span over this static array, so the span stays valid for the whole
// run.
const AspectChoice kAspects[] = {
    {"Free", 0},        {"1:1", 1.0},       {"3:2", 3.0 / 2.0},
    {"4:3", 4.0 / 3.0}, {"16:9", 16.0 / 9}, {"Picture's Own", -1},
};

// The op keeps its default of Resize and args stay empty, so callers must test ok() rather than
// the op.
GeometryCommand Refused(const QString& problem)
{
    GeometryCommand command;
    command.problem = problem;
    return command;
}

// Whole numbers separated by commas; nullopt unless there are exactly `count`.
std::optional<QList<int>> Numbers(const QString& argument, int count)
{
    // "10, 20" splits into two parts that trim to 10 and 20, while "10,20," yields three parts
    // (the last empty) and is rejected.
    const QStringList parts = argument.split(QLatin1Char(','));
    if (parts.size() != count)
        return std::nullopt;
    QList<int> numbers;
    for (const QString& part : parts) {
        bool ok = false;
        // An empty or non-numeric part fails toInt, so the whole argument is refused.
        const int number = part.trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        numbers << number;
    }
    return numbers;
}

QString SizeText(const QSize& size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

} // namespace

QStringList ResizeFilterCaptions()
{
    return {QStringLiteral("Lanczos3"), QStringLiteral("Bicubic"), QStringLiteral("Bilinear"),
            QStringLiteral("Nearest")};
}

QString SizeProblem(const QSize& size)
{
    // Checked first, so the later checks and every builder below can rely on both sides being at
    // least 1.
    if (size.width() < 1 || size.height() < 1)
        return QStringLiteral("The width and the height must be at least 1 pixel.");
    if (size.width() > ks::platform::kMaxImageSide || size.height() > ks::platform::kMaxImageSide)
        return QStringLiteral("%1 pixels is too large: a side may have at most %2 pixels.")
            .arg(SizeText(size))
            .arg(ks::platform::kMaxImageSide);
    // Both sides can be within the per-side limit while their product still exceeds the total
    // pixel limit.
    if (!ks::platform::SizeWithinLimits(size))
        return QStringLiteral("%1 pixels is more than the %2 megapixels an image may have.")
            .arg(SizeText(size))
            .arg(ks::platform::kMaxImagePixels / 1'000'000);
    return {};
}

int SideKeepingAspect(int given, int givenFrom, int otherFrom)
{
    // A 0 result lets ResizeCommand's SizeProblem check refuse the size.
    if (given < 1 || givenFrom < 1 || otherFrom < 1)
        return 0;
    // Multiplied before dividing to keep precision. For example, 800 for a 1600 x 1200 picture
    // gives 800 * 1200 / 1600 = 600, and 1 for a 3000 x 1000 picture rounds 0.33 to 0, which the
    // clamp raises to 1.
    const double side = std::round(double(given) * otherFrom / givenFrom);
    return int(std::clamp(side, 1.0, 1e9));
}

int PixelsFromPercent(int side, double percent)
{
    // For example, 12.5% of 1200 gives 150. The clamp keeps a huge percent from overflowing the
    // int conversion.
    const double pixels = std::round(side * percent / 100.0);
    return int(std::clamp(pixels, -1e9, 1e9));
}

GeometryCommand ResizeCommand(const QSize& picture, int width, int height, ResizeFilter filter)
{
    if (width < 0 || height < 0 || (width == 0 && height == 0))
        return Refused(
            QStringLiteral("Give the new width, the height or both (0 keeps the aspect ratio)."));
    // For a 1600 x 1200 picture, 0 x 600 becomes 800 x 600.
    if (width == 0)
        width = SideKeepingAspect(height, picture.height(), picture.width());
    else if (height == 0)
        height = SideKeepingAspect(width, picture.width(), picture.height());
    const QSize result(width, height);
    if (const QString problem = SizeProblem(result); !problem.isEmpty())
        return Refused(problem);
    GeometryCommand command;
    command.op = ImageOp::Resize;
    // The filter travels as its enum number, matching the order in ResizeFilterCaptions.
    command.args = {double(width), double(height), double(int(filter))};
    command.result = result;
    command.changes = result != picture;
    return command;
}

GeometryCommand CropCommand(const QSize& picture, int left, int top, int width, int height)
{
    // Checking the size first rejects zero or negative widths before the bounds test. For example,
    // on a 100 x 100 picture, left 90 with width 20 reaches 110 and is refused.
    if (const QString problem = SizeProblem(QSize(width, height)); !problem.isEmpty())
        return Refused(problem);
    // In 64 bits: the corner of a rectangle far off the picture need not fit an int.
    if (left < 0 || top < 0 || qint64(left) + width > picture.width() ||
        qint64(top) + height > picture.height())
        return Refused(QStringLiteral("The rectangle %1 x %2 at %3, %4 does not lie within the "
                                      "%5 picture.")
                           .arg(width)
                           .arg(height)
                           .arg(left)
                           .arg(top)
                           .arg(SizeText(picture)));
    GeometryCommand command;
    command.op = ImageOp::CropRect;
    command.args = {double(left), double(top), double(width), double(height)};
    command.result = QSize(width, height);
    command.changes = command.result != picture;
    return command;
}

GeometryCommand CanvasCommand(const QSize& picture, const QSize& canvas, int anchor,
                              const QColor& fill)
{
    if (const QString problem = SizeProblem(canvas); !problem.isEmpty())
        return Refused(problem);
    // Checked after the size, so a bad size is the reason shown even when the anchor is also
    // wrong.
    if (anchor < 0 || anchor > 8)
        return Refused(QStringLiteral("The anchor is one of the nine places, 0 to 8."));
    // An invalid fill falls back to white. toRgb makes red, green, blue and alpha readable
    // whatever the colour's spec.
    const QColor colour = fill.isValid() ? fill.toRgb() : QColor(Qt::white);
    GeometryCommand command;
    command.op = ImageOp::Canvas;
    command.args = {double(canvas.width()), double(canvas.height()), double(anchor),
                    double(colour.red()),   double(colour.green()),  double(colour.blue()),
                    double(colour.alpha())};
    command.result = canvas;
    command.changes = canvas != picture;
    return command;
}

GeometryCommand WordCommand(const QString& word, const QString& argument, const QSize& picture,
                            const QColor& fill)
{
    // Checked before the word, so even an unknown word on an empty picture gets this reason.
    if (picture.isEmpty())
        return Refused(QStringLiteral("There is no picture to change."));
    if (word == QLatin1String("resize")) {
        const auto numbers = Numbers(argument, 2);
        if (!numbers)
            return Refused(QStringLiteral("resize: takes the width and the height: resize:W,H."));
        // Typed words have no filter choice and always use Lanczos3.
        return ResizeCommand(picture, numbers->at(0), numbers->at(1), ResizeFilter::Lanczos3);
    }
    if (word == QLatin1String("crop")) {
        const auto numbers = Numbers(argument, 4);
        if (!numbers)
            return Refused(QStringLiteral("crop: takes a rectangle: crop:X,Y,W,H."));
        return CropCommand(picture, numbers->at(0), numbers->at(1), numbers->at(2), numbers->at(3));
    }
    if (word == QLatin1String("canvas")) {
        const auto numbers = Numbers(argument, 2);
        if (!numbers)
            return Refused(QStringLiteral("canvas: takes the width and the height: canvas:W,H."));
        // Anchor 4 is the centre, so the picture stays in the middle of the new canvas.
        return CanvasCommand(picture, QSize(numbers->at(0), numbers->at(1)), 4, fill);
    }
    return Refused(QStringLiteral("%1 is no word of the picture's size.").arg(word));
}

std::span<const AspectChoice> CropAspectChoices()
{
    return kAspects;
}

} // namespace pixmoor
