#pragma once
// Resize, crop and canvas as plain arithmetic: the size a dialog or a command word asks for,
// checked against the decoder's limits (platform/image/codec.h), and the operation with its
// arguments. The dialogs, the menu and the words call these; the tests call them alone.

#include "platform/image/effects/image_op.h"

#include <QColor>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <span>

namespace pixmoor {

// In the order the resize dialog offers them; the number is the operation's filter argument.
enum class ResizeFilter { Lanczos3 = 0, Bicubic = 1, Bilinear = 2, Nearest = 3 };
QStringList ResizeFilterCaptions();

// An operation ready to run, or why it must not. A command that asks for the picture as it is
// (the same size, the whole picture) is valid but changes nothing.
struct GeometryCommand {
    ks::platform::ImageOp op = ks::platform::ImageOp::Resize;
    QList<double> args;
    QSize result;    // the picture's size afterwards
    QString problem; // empty when the command may run
    bool changes = false;

    bool ok() const { return problem.isEmpty(); }
};

// Why a picture of this size cannot be made; empty when it can.
QString SizeProblem(const QSize& size);

// The other side of a picture of size `from` scaled so that one side becomes `given`:
// the aspect ratio kept, rounded to the nearest pixel, at least 1. `givenFrom` and
// `otherFrom` are the two sides of `from`.
int SideKeepingAspect(int given, int givenFrom, int otherFrom);
// A share of a side in percent, rounded to the nearest pixel (0 stays 0).
int PixelsFromPercent(int side, double percent);

// width x height; a side of 0 keeps the picture's aspect ratio (not both).
GeometryCommand ResizeCommand(const QSize& picture, int width, int height, ResizeFilter filter);
// The rectangle must lie within the picture.
GeometryCommand CropCommand(const QSize& picture, int left, int top, int width, int height);
// anchor: 0 to 8, rows of three from the top left (4 the centre).
GeometryCommand CanvasCommand(const QSize& picture, const QSize& canvas, int anchor,
                              const QColor& fill);

// The command words: "resize" with "W,H", "crop" with "X,Y,W,H", "canvas" with "W,H" (the
// centre anchor and the fill given). Whole numbers, separated by commas, spaces allowed.
GeometryCommand WordCommand(const QString& word, const QString& argument, const QSize& picture,
                            const QColor& fill);

// The fixed shapes of the selection band: width over height; 0 free, -1 the picture's own.
struct AspectChoice {
    const char* caption;
    double ratio;
};
std::span<const AspectChoice> CropAspectChoices();

} // namespace pixmoor
