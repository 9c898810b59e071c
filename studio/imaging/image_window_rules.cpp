/*
 * Caption text, the close prompt's text, buttons and answer mapping, the view-mode codes and the
 * layout arithmetic, all as functions of their arguments with no window state. LayoutImageWindow
 * decides whether the window resizes and where the imaging control sits in the client area.
 */
#include "image_window_rules.h"

#include <cmath>

namespace pixmoor {

QString InitialImageCaption()
{
    return QStringLiteral("Kelbrin Studio v") + QStringLiteral(KELBRIN_VERSION);
}

QString UntitledCaption(int windowNumber)
{
    return QLatin1String(kUntitled) + QString::number(windowNumber);
}

QString ZoomSuffix(bool userZoomed, double scale)
{
    if (!userZoomed)
        return {};
    // The scale is a fraction: 1.5 gives " (150%)", and lround takes halves away from zero.
    return QStringLiteral(" (%1%)").arg(std::lround(scale * 100));
}

QString PositionSuffix(int position, int count)
{
    return QStringLiteral(" (%1 of %2)").arg(position).arg(count);
}

bool NeedsSavePrompt(const QString& caption, const QString& tag)
{
    return caption.startsWith(QLatin1String(kChangedMark)) ||
           tag.startsWith(QLatin1String(kUntitled));
}

QString SavePromptText(const QString& tag)
{
    return QStringLiteral("Image: ") + tag +
           QStringLiteral(" has been modified what would you like to do?");
}

QString SavePromptButtons(bool closingAll)
{
    return closingAll ? QStringLiteral("Save,Save As,Dont Save,Cancel,No All")
                      : QStringLiteral("Save,Save As,Dont Save,Cancel");
}

// Indices follow SavePromptButtons' order; 3 and any other value mean Cancel, and 4 means "No All"
// only when that button was offered.
CloseAnswer CloseAnswerFromIndex(int index, bool closingAll)
{
    switch (index) {
    case 0:
        return CloseAnswer::Save;
    case 1:
        return CloseAnswer::SaveAs;
    case 2:
        return CloseAnswer::DontSave;
    case 4:
        return closingAll ? CloseAnswer::NoAll : CloseAnswer::Cancel;
    default:
        return CloseAnswer::Cancel;
    }
}

int TwipsToPixelsHalfEven(int twips, double twipsPerPixel)
{
    // A non-positive ratio yields 0 instead of dividing; with 10 twips per pixel, 25 twips gives 2
    // and 35 gives 4.
    if (twipsPerPixel <= 0)
        return 0;
    // nearbyint follows the current rounding mode, which is to-nearest-even by default.
    return int(std::nearbyint(twips / twipsPerPixel));
}

QString FlipMergeTag(const QString& tag)
{
    return tag == QLatin1String("n") ? QStringLiteral("t") : QStringLiteral("n");
}

ViewModeCodes CodesForViewMode(const QString& viewMode)
{
    if (viewMode == QLatin1String("cropimage"))
        return {5, 0};
    if (viewMode == QLatin1String("scrollbars"))
        return {4, 3};
    if (viewMode == QLatin1String("sizetoimage"))
        return {1, 0};
    return {4, 0};
}

ImageLayout LayoutImageWindow(const ImageLayoutInput& in)
{
    ImageLayout out;
    if (in.minimised) {
        out.skip = true;
        return out;
    }
    // The frame is the border, caption and menu bar around the client area, added back when the
    // window is sized to the image.
    const QSize frame = in.outer - in.client;
    if (in.outer.width() < in.minimum.width() || in.outer.height() < in.minimum.height())
        out.windowSize = in.outer.expandedTo(in.minimum);

    QSize control = in.control;
    if (in.viewMode == QLatin1String("sizetoimage")) {
        // A maximised window cannot resize, so it falls through to centring the control at its
        // current size.
        if (!in.maximised) {
            QSize outer = (in.control + frame).expandedTo(in.minimum);
            if (in.largest.isValid())
                outer = outer.boundedTo(in.largest);
            out.windowSize = outer;
            out.control = QRect(QPoint(0, 0), in.control);
            return out;
        }
    } else {
        control = in.client;
        if (in.scrollBarsOn) {
            out.control = QRect(QPoint(0, 0), control);
            return out;
        }
        // Without scroll bars the control is no larger than the image as shown, so the gap around
        // it is split evenly.
        if (control.width() > in.displayed.width())
            control.setWidth(in.displayed.width());
        if (control.height() > in.displayed.height())
            control.setHeight(in.displayed.height());
    }
    // Integer halves: an 800 by 600 client with a 640 by 600 control puts the control at (80, 0).
    out.control = QRect(QPoint(in.client.width() / 2 - control.width() / 2,
                               in.client.height() / 2 - control.height() / 2),
                        control);
    return out;
}

QStringList WindowMenuCaptions(const QStringList& windowList)
{
    return windowList.size() < 2 ? QStringList() : windowList;
}

} // namespace pixmoor
