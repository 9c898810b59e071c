/*
 * Draws a 48-pixel document-page icon for each image file extension in a fixed list and saves each
 * one as an ICO file in the given directory. WriteTypeIcons creates the directory and then passes
 * each TypeIcon entry to TypePage. TypePage paints on a transparent image: a page with a folded
 * top-right corner, a small sky-hill-sun picture, and a rounded band in the entry's colour that
 * carries the entry's label. The entry's file field supplies the output name.
 */
#include "type_icons.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// Entries may share a band colour (the three JPEG spellings do), but each one still gets its own
// file.
struct TypeIcon {
    const char* file;  // without ".ico"
    const char* label; // the band's text
    QColor band;
};

// A page with a folded corner, a small landscape and a coloured band naming the format.
QImage TypePage(const TypeIcon& type)
{
    // Every coordinate below lies in this 48-pixel square; the page spans x 9 to 40 and y 3 to 45.
    const int s = 48;
    QImage image(s, s, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath page;
    // Cutting from (30,3) to (40,13) takes a 10-pixel corner off the page, which the fold below
    // fills.
    page.moveTo(9, 3);
    page.lineTo(30, 3);
    page.lineTo(40, 13);
    page.lineTo(40, 45);
    page.lineTo(9, 45);
    page.closeSubpath();
    QLinearGradient paper(0, 3, 0, 45);
    paper.setColorAt(0, QColor(255, 255, 255));
    paper.setColorAt(1, QColor(222, 228, 238));
    p.fillPath(page, paper);
    p.setPen(QPen(QColor(90, 100, 120), 1.2));
    p.drawPath(page);
    // The fold is left open, but fillPath closes it, so it fills the triangle (30,3), (30,13),
    // (40,13) and is then outlined with the page's pen.
    QPainterPath fold;
    fold.moveTo(30, 3);
    fold.lineTo(30, 13);
    fold.lineTo(40, 13);
    p.fillPath(fold, QColor(200, 208, 222));
    p.drawPath(fold);
    // The picture on the page: sky, hill and sun.
    const QRectF frame(13, 15, 22, 14);
    // The frame covers x 13 to 35 and y 15 to 29, inside the page and just above the band, which
    // starts at y 31.
    p.fillRect(frame, QColor(120, 180, 240));
    QPainterPath hill;
    // The hill rises from the bottom-left corner to a peak at (21,20), dips to (26,25), peaks
    // again at (30,22) and falls to the bottom-right corner.
    hill.moveTo(frame.left(), frame.bottom());
    hill.lineTo(frame.left() + 8, frame.top() + 5);
    hill.lineTo(frame.left() + 13, frame.top() + 10);
    hill.lineTo(frame.left() + 17, frame.top() + 7);
    hill.lineTo(frame.right(), frame.bottom());
    hill.closeSubpath();
    p.fillPath(hill, QColor(60, 140, 70));
    // The pen is removed here so that neither the sun nor the band gets the page outline.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 210, 80));
    // The sun is centred at (31,19) with a radius of 2.5.
    p.drawEllipse(QPointF(frame.right() - 4, frame.top() + 4), 2.5, 2.5);
    // The band.
    QLinearGradient band(0, 31, 0, 42);
    // The gradient runs from a lighter shade of the entry's colour at the top to a darker shade at
    // the bottom.
    band.setColorAt(0, type.band.lighter(130));
    band.setColorAt(1, type.band.darker(120));
    p.setBrush(band);
    // The band spans x 5 to 43, which is wider than the page (9 to 40), so it overhangs both
    // sides.
    p.drawRoundedRect(QRectF(5, 31, 38, 12), 3, 3);
    QFont font(QStringLiteral("DejaVu Sans"));
    // The size is set in pixels so that the text is the same size in the image whatever the screen
    // resolution.
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(5, 31, 38, 12), Qt::AlignCenter, QString::fromLatin1(type.label));
    return image;
}

} // namespace

void WriteTypeIcons(const QString& dir)
{
    // The result of mkpath is ignored, and so is the result of each save below.
    QDir().mkpath(dir);
    const TypeIcon icons[] = {
        {"img", "IMAGE", QColor(90, 110, 140)}, {"jpg", "JPG", QColor(200, 70, 50)},
        {"jpe", "JPE", QColor(200, 70, 50)},    {"jpeg", "JPEG", QColor(200, 70, 50)},
        {"bmp", "BMP", QColor(40, 120, 200)},   {"pic", "PIC", QColor(120, 60, 180)},
        {"gif", "GIF", QColor(30, 150, 110)},   {"ief", "IEF", QColor(210, 140, 20)},
        {"pcx", "PCX", QColor(150, 90, 40)},    {"tif", "TIF", QColor(60, 70, 90)},
    };
    for (const TypeIcon& icon : icons)
        TypePage(icon).save(
            dir + QLatin1Char('/') + QLatin1String(icon.file) + QStringLiteral(".ico"), "ICO");
}
