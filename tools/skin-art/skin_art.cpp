// Draws the suite's artwork: eleven caption strips (48 px high), eleven border pictures
// (70 x 10 px: left, right, bottom, two bottom corners, caption button, hot caption button),
// the program icons, the exit window's icon, the file-type icons, the splash picture and the
// busy animation frames.
// Usage: skin-art OUTDIR  (make-art.sh turns the frames into Skins/waiting.gif)

#include "type_icons.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QTextStream>
#include <cmath>
#include <functional>

namespace {

// Every caption strip is this tall; the bevel rows and the fixed ornament centres at y 24 are
// placed for it.
constexpr int kCaptionHeight = 48;

// One skin's colours and drawing: Caption and Border read it, and its position in Looks gives its
// file number.
struct Look {
    const char* name;
    // Caption strip width in pixels; the right-cap ornaments start at width - 240.
    int width;
    QColor top, middle, bottom; // caption body gradient
    QColor edgeDark, edgeLight; // frame outer line and inner highlight
    QColor frame;               // frame body
    QColor accent;              // ornaments
    QColor buttonTop, buttonBottom;
    std::function<void(QPainter&, const QRect&, const Look&)> ornament;
    // Grain strength handed to AddNoise; 0 leaves the caption smooth.
    double noise = 0.0; // stone, steel and wood get grain
    // Seeds the grain and any ornament that draws at random, so each run gives the same picture.
    int seed = 1;
};

// Interpolates every channel, alpha included, in floating point: t = 0 gives a, t = 1 gives b, and
// t = 0.45 lands 45% of the way from a to b.
QColor Mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(
        a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
        a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QColor Alpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// A fixed seed gives the same grain on every run. Example with amount 0.10: each pixel's own
// offset lies in -0.05..0.05, which times 255 shifts a channel by up to about 13 levels.
void AddNoise(QImage& image, double amount, int seed, bool horizontalGrain)
{
    QRandomGenerator random(seed);
    // One offset per row, drawn before any pixel, so with horizontalGrain a whole row brightens or
    // darkens together.
    QVector<double> rowGrain(image.height());
    for (double& g : rowGrain)
        g = (random.generateDouble() - 0.5) * amount;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            double n = (random.generateDouble() - 0.5) * amount;
            if (horizontalGrain)
                n = n * 0.35 + rowGrain[y] + std::sin(x * 0.05 + y * 0.7) * amount * 0.15;
            const QRgb p = line[x];
            // Each colour channel moves by the same amount and is clamped to 0..255; alpha is
            // kept.
            auto ch = [n](int v) { return std::clamp(int(v + n * 255), 0, 255); };
            line[x] = qRgba(ch(qRed(p)), ch(qGreen(p)), ch(qBlue(p)), qAlpha(p));
        }
    }
}

// The caption strip: body gradient, gloss, ornaments in the caps, a bevel top and bottom.
QImage Caption(const Look& look)
{
    QImage image(look.width, kCaptionHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient body(0, 0, 0, kCaptionHeight);
    body.setColorAt(0.0, look.top);
    body.setColorAt(0.55, look.middle);
    body.setColorAt(1.0, look.bottom);
    p.fillRect(image.rect(), body);
    // The painter is ended so AddNoise can change pixels through scan lines, then begun again.
    // Grain goes in before the ornaments, so ornaments and bevel stay free of it.
    p.end();
    if (look.noise > 0)
        AddNoise(image, look.noise, look.seed, true);
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (look.ornament)
        look.ornament(p, image.rect(), look);
    // Bevel: a light line under the dark outer edge, a dark line at the bottom seam.
    p.setPen(look.edgeDark);
    // Row 0 is dark and rows 1 and 2 are light at alpha 150. Below, row 46 is dark at alpha 200
    // and row 47 is fully dark, then the two side columns are drawn.
    p.drawLine(0, 0, look.width - 1, 0);
    p.setPen(Alpha(look.edgeLight, 150));
    p.drawLine(0, 1, look.width - 1, 1);
    p.drawLine(0, 2, look.width - 1, 2);
    p.setPen(Alpha(look.edgeDark, 200));
    p.drawLine(0, kCaptionHeight - 2, look.width - 1, kCaptionHeight - 2);
    p.setPen(look.edgeDark);
    p.drawLine(0, kCaptionHeight - 1, look.width - 1, kCaptionHeight - 1);
    p.drawLine(0, 0, 0, kCaptionHeight - 1);
    p.drawLine(look.width - 1, 0, look.width - 1, kCaptionHeight - 1);
    p.setPen(Alpha(look.edgeLight, 110));
    p.drawLine(1, 1, 1, kCaptionHeight - 3);
    return image;
}

// Frame tile across its thickness: dark outer line, body, light inner line.
void EdgeTile(QPainter& p, const QRect& tile, Qt::Edge edge, const Look& look)
{
    // The gradient always runs from the tile's outer edge (0.0) to its inner edge (1.0). Using
    // right() + 1 and bottom() + 1 reaches past QRect's inclusive last pixel, so the ramp spans
    // all 10 pixels.
    QLinearGradient g;
    switch (edge) {
    case Qt::LeftEdge:
        g = QLinearGradient(tile.left(), 0, tile.right() + 1, 0);
        break;
    case Qt::RightEdge:
        g = QLinearGradient(tile.right() + 1, 0, tile.left(), 0);
        break;
    default:
        g = QLinearGradient(0, tile.bottom() + 1, 0, tile.top());
        break;
    }
    // In a 10 px tile, 0.0..0.12 makes roughly the outer pixel edgeDark, 0.16 puts a highlight 45%
    // toward edgeLight, and 0.86..1.0 darkens the innermost pixel and a half again.
    g.setColorAt(0.0, look.edgeDark);
    g.setColorAt(0.12, look.edgeDark);
    g.setColorAt(0.16, Mix(look.frame, look.edgeLight, 0.45));
    g.setColorAt(0.5, look.frame);
    g.setColorAt(0.8, look.frame.darker(115));
    g.setColorAt(0.86, look.edgeDark);
    g.setColorAt(1.0, look.edgeDark);
    p.fillRect(tile, g);
}

QImage Border(const Look& look)
{
    // The 10 px tiles sit side by side: x 0 left, 10 right, 20 bottom, 30 and 40 the corners, 50
    // and 60 the buttons.
    QImage image(70, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    EdgeTile(p, QRect(0, 0, 10, 10), Qt::LeftEdge, look);
    EdgeTile(p, QRect(10, 0, 10, 10), Qt::RightEdge, look);
    EdgeTile(p, QRect(20, 0, 10, 10), Qt::BottomEdge, look);
    // Corners: the bottom tile with the side's outer line over it.
    EdgeTile(p, QRect(30, 0, 10, 10), Qt::BottomEdge, look);
    // Left corner: a dark outer column at x 30 and a highlight at x 31. The highlight stops one
    // pixel short so the bottom tile's dark outer row stays visible.
    p.fillRect(QRect(30, 0, 1, 10), look.edgeDark);
    p.fillRect(QRect(31, 0, 1, 9), Mix(look.frame, look.edgeLight, 0.45));
    EdgeTile(p, QRect(40, 0, 10, 10), Qt::BottomEdge, look);
    // Right corner: only the dark outer column, at x 49, the tile's last column.
    p.fillRect(QRect(49, 0, 1, 10), look.edgeDark);
    // Caption buttons: a rounded gradient face, and a lighter one under the mouse.
    for (int i = 0; i < 2; ++i) {
        const QRect tile(50 + i * 10, 0, 10, 10);
        QLinearGradient face(0, 0, 0, 10);
        // The hot button (i = 1) is 35% lighter and gets a brighter gloss line at y 1 (alpha 110
        // against 70).
        const QColor top = i ? look.buttonTop.lighter(135) : look.buttonTop;
        const QColor bottom = i ? look.buttonBottom.lighter(135) : look.buttonBottom;
        face.setColorAt(0.0, top);
        face.setColorAt(0.5, Mix(top, bottom, 0.6));
        face.setColorAt(1.0, bottom);
        p.fillRect(tile, face);
        p.fillRect(QRect(tile.left(), 1, 10, 1), Alpha(Qt::white, i ? 110 : 70));
    }
    return image;
}

// ---- ornaments, one per skin ----

void NeoOrb(QPainter& p, const QRect& r, const Look& look)
{
    // Gloss over the upper half and a soft orb behind the icon.
    QLinearGradient gloss(0, 0, 0, r.height() / 2);
    // The gloss fills y 2 down to half height, leaving the bevel rows above it alone.
    gloss.setColorAt(0, Alpha(Qt::white, 120));
    gloss.setColorAt(1, Alpha(Qt::white, 15));
    p.fillRect(QRect(0, 2, r.width(), r.height() / 2 - 2), gloss);
    // The orb's 30 px radius reaches past the 48 px strip and is clipped by the image.
    QRadialGradient orb(QPointF(27, 24), 30);
    orb.setColorAt(0, Alpha(look.accent.lighter(160), 220));
    orb.setColorAt(0.5, Alpha(look.accent, 110));
    orb.setColorAt(1, Alpha(look.accent, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(orb);
    p.drawEllipse(QPointF(27, 24), 30, 30);
    // Right cap: a darker rounded well behind the buttons.
    const int f = r.width() - 240;
    QLinearGradient well(f, 0, r.width(), 0);
    well.setColorAt(0, Alpha(look.bottom, 0));
    well.setColorAt(0.35, Alpha(look.bottom.darker(130), 140));
    well.setColorAt(1, Alpha(look.bottom.darker(150), 200));
    p.fillRect(QRect(f, 3, 240, r.height() - 5), well);
    p.setPen(QPen(Alpha(Qt::white, 60), 1));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(90 + i * 6, 8), QPointF(112 + i * 6, 40));
}

void Stone(QPainter& p, const QRect& r, const Look& look)
{
    // Masonry courses with mortar lines and a chipped highlight on each block.
    QRandomGenerator random(look.seed);
    // Three courses 15 px high at y 3, 18 and 33. The middle course starts at x -20, so its joints
    // fall between those above and below.
    const int rows[3] = {3, 18, 33};
    for (int row = 0; row < 3; ++row) {
        int x = row % 2 ? -20 : 0;
        while (x < r.width()) {
            // Block widths run 34 to 63 px and shades -12 to 11, both from the seeded generator,
            // so the layout repeats each run.
            const int w = 34 + int(random.bounded(30));
            const QRect block(x, rows[row], w, 15);
            const int shade = int(random.bounded(24)) - 12;
            // Blocks are tinted only faintly (alpha 28). The mortar is the dark top and left line,
            // and the chip is a light line one pixel inside.
            p.fillRect(block.adjusted(1, 1, -1, -1),
                       Alpha(QColor(128 + shade, 128 + shade, 132 + shade), 28));
            p.setPen(Alpha(Qt::black, 170));
            p.drawLine(block.topLeft(), block.topRight());
            p.drawLine(block.topLeft(), block.bottomLeft());
            p.setPen(Alpha(Qt::white, 45));
            p.drawLine(block.topLeft() + QPoint(1, 1), block.topRight() + QPoint(-1, 1));
            x += w;
        }
    }
    // Darker ends make the caps read as heavier stone.
    QLinearGradient left(0, 0, 90, 0);
    left.setColorAt(0, Alpha(Qt::black, 120));
    left.setColorAt(1, Alpha(Qt::black, 0));
    // The left cap darkens over 90 px and the right over the last 240 px, from transparent to
    // alpha 120 at the outer end.
    p.fillRect(QRect(0, 0, 90, r.height()), left);
    QLinearGradient right(r.width() - 240, 0, r.width(), 0);
    right.setColorAt(0, Alpha(Qt::black, 0));
    right.setColorAt(1, Alpha(Qt::black, 120));
    p.fillRect(QRect(r.width() - 240, 0, 240, r.height()), right);
    (void)look;
}

void Circuit(QPainter& p, const QRect& r, const Look& look)
{
    // Tech plate: a blue rail along the bottom and traces ending in pads.
    p.fillRect(QRect(0, r.height() - 8, r.width(), 3), look.accent);
    p.fillRect(QRect(0, r.height() - 8, r.width(), 1), look.accent.lighter(150));
    p.setPen(QPen(Alpha(look.accent.lighter(140), 170), 1.2));
    p.setBrush(Qt::NoBrush);
    const int f = r.width() - 240;
    // Four traces in the right cap. For i = 0 on a 640 wide strip (f = 400), a trace rises from
    // the rail at (420, 40) to (420, 14), then goes diagonally to (430, 8). It runs along to (460,
    // 8) and ends in a pad at (462, 8).
    for (int i = 0; i < 4; ++i) {
        const int y = 8 + i * 7;
        QPolygonF trace{QPointF(f + 20 + i * 14, r.height() - 8), QPointF(f + 20 + i * 14, y + 6),
                        QPointF(f + 30 + i * 14, y), QPointF(f + 60 + i * 10, y)};
        p.drawPolyline(trace);
        p.drawEllipse(QPointF(f + 62 + i * 10, y), 2, 2);
    }
    // Three traces near the left cap run right at y 10, 18 and 26 to x 84, then slant down to the
    // rail.
    for (int i = 0; i < 3; ++i) {
        const int y = 10 + i * 8;
        p.drawLine(QPointF(50 + i * 6, y), QPointF(84, y));
        p.drawLine(QPointF(84, y), QPointF(92 + i * 6, r.height() - 8));
    }
    QLinearGradient gloss(0, 0, 0, r.height() / 2);
    gloss.setColorAt(0, Alpha(Qt::white, 60));
    gloss.setColorAt(1, Alpha(Qt::white, 0));
    p.fillRect(QRect(0, 2, r.width(), r.height() / 2), gloss);
}

void Brushed(QPainter& p, const QRect& r, const Look& look)
{
    // Steel plate: rivets at the two ends only, so the title and buttons sit on clean metal,
    // and a fine groove under the top bevel.
    p.setPen(Alpha(Qt::black, 70));
    p.drawLine(14, 6, r.width() - 15, 6);
    p.setPen(Alpha(Qt::white, 60));
    p.drawLine(14, 7, r.width() - 15, 7);
    // Four rivets sit at x 5 and width - 5, and at y 11 and height - 12. The gradient centre is
    // offset one pixel up and left, so each rivet looks lit from the top left.
    for (int x : {5, r.width() - 5}) {
        for (int y : {11, r.height() - 12}) {
            QRadialGradient rivet(QPointF(x - 1, y - 1), 4);
            rivet.setColorAt(0, QColor(235, 235, 235));
            rivet.setColorAt(1, QColor(70, 70, 70));
            p.setPen(Qt::NoPen);
            p.setBrush(rivet);
            p.drawEllipse(QPointF(x, y), 2.5, 2.5);
        }
    }
    (void)look;
}

void Glow(QPainter& p, const QRect& r, const Look& look)
{
    // Black glass with a glowing line along the bottom and a halo behind the icon.
    QLinearGradient line(0, 0, r.width(), 0);
    line.setColorAt(0, Alpha(look.accent, 255));
    line.setColorAt(0.5, Alpha(look.accent.lighter(130), 200));
    line.setColorAt(1, Alpha(look.accent, 255));
    // Six one-pixel lines rise from height - 6 with alpha 150, 125, ... 25, forming the glow above
    // the bright line.
    for (int i = 0; i < 6; ++i)
        p.fillRect(QRect(0, r.height() - 6 - i, r.width(), 1), Alpha(look.accent, 150 - i * 25));
    // The bright line is 2 px high at height - 5, lighter and a little transparent in the middle
    // of the strip.
    p.fillRect(QRect(0, r.height() - 5, r.width(), 2), line);
    QRadialGradient halo(QPointF(26, 24), 34);
    halo.setColorAt(0, Alpha(look.accent.lighter(140), 170));
    halo.setColorAt(1, Alpha(look.accent, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(QPointF(26, 24), 34, 34);
    QLinearGradient gloss(0, 0, 0, r.height() / 2);
    gloss.setColorAt(0, Alpha(Qt::white, 45));
    gloss.setColorAt(1, Alpha(Qt::white, 0));
    p.fillRect(QRect(0, 2, r.width(), r.height() / 2), gloss);
}

void Wood(QPainter& p, const QRect& r, const Look& look)
{
    // Grain lines with knots, and a brass inlay along the bottom.
    QRandomGenerator random(look.seed);
    // Fourteen seeded grain lines, each starting at y 3..45 and stepping 40 px with a 2.5 px sine
    // wave plus up to 1.5 px jitter. Each line has alpha 70..129 and width 0.8..2.0.
    for (int i = 0; i < 14; ++i) {
        QPainterPath grain;
        const double y0 = 3 + random.bounded(42.0);
        grain.moveTo(0, y0);
        for (int x = 0; x <= r.width(); x += 40)
            grain.lineTo(x, y0 + std::sin(x * 0.021 + i) * 2.5 + random.bounded(1.5));
        p.setPen(QPen(Alpha(QColor(40, 20, 8), 70 + int(random.bounded(60))),
                      0.8 + random.bounded(1.2)));
        p.setBrush(Qt::NoBrush);
        p.drawPath(grain);
    }
    // The gradient radius of 9 is smaller than the 14 x 7 ellipse, so each knot fades out before
    // its horizontal ends.
    for (const QPointF& knot : {QPointF(60, 30), QPointF(r.width() - 120, 18)}) {
        QRadialGradient g(knot, 9);
        g.setColorAt(0, Alpha(QColor(50, 25, 10), 200));
        g.setColorAt(1, Alpha(QColor(50, 25, 10), 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(knot, 14, 7);
    }
    // The brass inlay is 3 px high at height - 7, with a lighter top pixel.
    p.fillRect(QRect(0, r.height() - 7, r.width(), 3), look.accent);
    p.fillRect(QRect(0, r.height() - 7, r.width(), 1), look.accent.lighter(150));
}

void Equaliser(QPainter& p, const QRect& r, const Look& look)
{
    // Bright deck: gloss, a vinyl disc in the left cap and level bars in the right cap.
    QLinearGradient gloss(0, 0, 0, r.height() / 2);
    gloss.setColorAt(0, Alpha(Qt::white, 140));
    gloss.setColorAt(1, Alpha(Qt::white, 20));
    p.fillRect(QRect(0, 2, r.width(), r.height() / 2 - 2), gloss);
    p.setPen(Qt::NoPen);
    p.setBrush(Alpha(Qt::black, 45));
    // The disc (radius 21) and its hub (radius 4) are centred at (26, 24) in the left cap.
    p.drawEllipse(QPointF(26, 24), 21, 21);
    p.setBrush(Alpha(Qt::white, 60));
    p.drawEllipse(QPointF(26, 24), 4, 4);
    const int f = r.width() - 240;
    QRandomGenerator random(look.seed);
    // Twelve bars, 5 px wide and 8 px apart, start at f + 8 and stand on height - 6. Their seeded
    // heights run 8 to 33 px.
    for (int i = 0; i < 12; ++i) {
        const int h = 8 + int(random.bounded(26));
        p.fillRect(QRect(f + 8 + i * 8, r.height() - 6 - h, 5, h), Alpha(look.accent, 90));
    }
}

void Rain(QPainter& p, const QRect& r, const Look& look)
{
    // Slanted streaks over dark steel.
    QRandomGenerator random(look.seed);
    // Ninety seeded streaks. Each leans left by 0.35 of its 6 to 20 px length, so x reaches 40 px
    // past the right edge to keep rain at that end.
    for (int i = 0; i < 90; ++i) {
        const double x = random.bounded(double(r.width() + 40));
        const double y = random.bounded(40.0);
        const double len = 6 + random.bounded(14.0);
        p.setPen(QPen(Alpha(look.accent, 40 + int(random.bounded(90))), 1));
        p.drawLine(QPointF(x, y), QPointF(x - len * 0.35, y + len));
    }
    QLinearGradient gloss(0, 0, 0, r.height() / 2);
    gloss.setColorAt(0, Alpha(Qt::white, 55));
    gloss.setColorAt(1, Alpha(Qt::white, 0));
    p.fillRect(QRect(0, 2, r.width(), r.height() / 2), gloss);
    p.fillRect(QRect(0, r.height() - 6, r.width(), 1), Alpha(look.accent, 160));
}

void Web(QPainter& p, const QRect& r, const Look& look)
{
    // A web strung from the top left corner and a fine mesh over the rest.
    p.setPen(QPen(Alpha(look.accent, 55), 1));
    // A mesh of 45 degree lines both ways, 12 px apart. Starting at x -48 lets lines that begin
    // off the left edge cover it.
    for (int x = -48; x < r.width(); x += 12) {
        p.drawLine(QPointF(x, 0), QPointF(x + 48, 48));
        p.drawLine(QPointF(x + 48, 0), QPointF(x, 48));
    }
    p.setPen(QPen(Alpha(look.accent.lighter(150), 150), 1));
    const QPointF hub(0, 0);
    for (int i = 0; i < 6; ++i) {
        // Six spokes fan out from the top left corner over the visible quarter circle: (i + 0.3) *
        // 15 degrees gives 4.5, 19.5 ... 79.5 degrees.
        const double a = (i + 0.3) * (M_PI / 2) / 6;
        p.drawLine(hub, hub + QPointF(std::cos(a), std::sin(a)) * 90);
    }
    // Five rings join the spokes at radii 15 to 75 px. They are open polylines, so they stop at
    // the outer spokes.
    for (int ring = 1; ring < 6; ++ring) {
        QPolygonF poly;
        for (int i = 0; i < 6; ++i) {
            const double a = (i + 0.3) * (M_PI / 2) / 6;
            poly << hub + QPointF(std::cos(a), std::sin(a)) * (ring * 15.0);
        }
        p.drawPolyline(poly);
    }
    p.fillRect(QRect(0, r.height() - 5, r.width(), 2), Alpha(look.accent, 200));
}

void Arches(QPainter& p, const QRect& r, const Look& look)
{
    // Pointed arches of tracery along the strip, gilt line at the bottom.
    p.setBrush(Qt::NoBrush);
    // An arch every 25 px from x -10, each 22 px wide. The sides rise from height - 8 to y 22 and
    // curve to a point at (x + 11, 5).
    for (int x = -10; x < r.width(); x += 25) {
        QPainterPath arch;
        arch.moveTo(x, r.height() - 8);
        arch.lineTo(x, 22);
        arch.quadTo(x, 10, x + 11, 5);
        arch.quadTo(x + 22, 10, x + 22, 22);
        arch.lineTo(x + 22, r.height() - 8);
        // A dark 2 px stroke comes first, then the accent one pixel down and right as a highlight,
        // then a small roundel inside the arch.
        p.setPen(QPen(Alpha(Qt::black, 150), 2));
        p.drawPath(arch);
        p.setPen(QPen(Alpha(look.accent, 70), 1));
        p.drawPath(arch.translated(1, 1));
        p.setPen(QPen(Alpha(look.accent, 50), 1));
        p.drawEllipse(QPointF(x + 11, 17), 3.5, 3.5);
    }
    p.fillRect(QRect(0, r.height() - 7, r.width(), 2), Alpha(look.accent, 200));
}

// The initialisers follow Look's field order. Looks that leave out noise and seed get no grain and
// seed 1. A look with 0.0 noise still passes a seed because its ornament draws its bars from it.
QList<Look> Looks()
{
    // Index = picture number of the skin table (0 NeoBlue ... 10 Gothic).
    return {
        {"NeoBlue", 640, QColor(132, 182, 246), QColor(42, 96, 206), QColor(18, 52, 140),
         QColor(8, 24, 70), QColor(190, 220, 255), QColor(56, 110, 210), QColor(140, 200, 255),
         QColor(110, 160, 240), QColor(30, 70, 170), NeoOrb},
        {"NeoGold", 640, QColor(238, 206, 120), QColor(186, 136, 44), QColor(124, 84, 18),
         QColor(64, 40, 6), QColor(255, 236, 170), QColor(190, 145, 60), QColor(255, 225, 140),
         QColor(236, 196, 110), QColor(150, 105, 30), NeoOrb},
        {"DrakMount", 612, QColor(84, 84, 88), QColor(52, 52, 56), QColor(30, 30, 33),
         QColor(6, 6, 8), QColor(130, 130, 136), QColor(58, 58, 62), QColor(160, 160, 160),
         QColor(90, 90, 95), QColor(40, 40, 44), Stone, 0.10, 7},
        {"G1 Tech", 640, QColor(110, 112, 118), QColor(66, 68, 74), QColor(40, 41, 46),
         QColor(12, 12, 16), QColor(170, 172, 180), QColor(70, 72, 78), QColor(60, 70, 214),
         QColor(100, 104, 112), QColor(48, 50, 56), Circuit, 0.02, 3},
        {"NTech", 639, QColor(168, 168, 170), QColor(118, 118, 120), QColor(82, 82, 84),
         QColor(34, 34, 36), QColor(214, 214, 216), QColor(120, 120, 122), QColor(200, 200, 200),
         QColor(150, 150, 152), QColor(92, 92, 94), Brushed, 0.07, 5},
        {"Blue Glow", 640, QColor(36, 38, 44), QColor(10, 11, 14), QColor(0, 0, 0), QColor(0, 0, 0),
         QColor(70, 90, 120), QColor(14, 16, 20), QColor(40, 150, 255), QColor(40, 46, 56),
         QColor(6, 8, 12), Glow},
        {"Classic Wood", 640, QColor(132, 84, 48), QColor(100, 60, 32), QColor(70, 40, 20),
         QColor(34, 18, 8), QColor(170, 120, 80), QColor(104, 64, 36), QColor(196, 160, 80),
         QColor(140, 96, 58), QColor(84, 50, 26), Wood, 0.06, 11},
        {"Green Dj", 641, QColor(120, 250, 196), QColor(20, 200, 140), QColor(6, 140, 96),
         QColor(0, 70, 46), QColor(190, 255, 225), QColor(10, 170, 116), QColor(0, 90, 60),
         QColor(110, 240, 190), QColor(14, 160, 110), Equaliser, 0.0, 13},
        {"Steel Rain", 641, QColor(70, 84, 120), QColor(38, 48, 80), QColor(20, 26, 48),
         QColor(6, 8, 18), QColor(120, 136, 176), QColor(40, 50, 82), QColor(177, 190, 220),
         QColor(76, 90, 128), QColor(30, 38, 66), Rain, 0.03, 17},
        {"WebRam", 640, QColor(64, 16, 20), QColor(30, 6, 8), QColor(8, 0, 0), QColor(0, 0, 0),
         QColor(120, 50, 50), QColor(40, 10, 12), QColor(227, 120, 100), QColor(80, 24, 26),
         QColor(24, 4, 6), Web},
        {"Gothic", 640, QColor(78, 70, 88), QColor(48, 42, 56), QColor(24, 20, 30), QColor(4, 2, 6),
         QColor(120, 110, 135), QColor(56, 50, 64), QColor(204, 153, 0), QColor(86, 78, 98),
         QColor(36, 30, 44), Arches, 0.04, 19},
    };
}

// ---- icons, splash, busy animation ----

QImage Badge(const QColor& from, const QColor& to, const std::function<void(QPainter&)>& glyph)
{
    // A 64 x 64 transparent icon with a rounded body inset 3 px and 13 px corners, gloss over its
    // upper half and a soft dark outline. The glyph is drawn last so it sits on top.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 64);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(3, 3, 58, 58), 13, 13);
    p.fillPath(shape, g);
    QLinearGradient gloss(0, 3, 0, 34);
    gloss.setColorAt(0, Alpha(Qt::white, 110));
    gloss.setColorAt(1, Alpha(Qt::white, 10));
    QPainterPath top;
    top.addRoundedRect(QRectF(5, 5, 54, 28), 11, 11);
    p.fillPath(top, gloss);
    p.setPen(QPen(Alpha(Qt::black, 120), 1.5));
    p.drawPath(shape);
    glyph(p);
    return image;
}

void WriteIcons(const QString& dir)
{
    QDir().mkpath(dir);
    // A white round-capped pen, shared by the glyphs that capture it by reference.
    const QPen white(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Pixmoor: a framed picture with a mountain and sun.
    Badge(QColor(80, 150, 255), QColor(20, 50, 150), [&](QPainter& p) {
        p.setPen(QPen(Qt::white, 3));
        p.setBrush(Alpha(Qt::white, 40));
        p.drawRoundedRect(QRectF(14, 17, 36, 30), 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF{QPointF(17, 44), QPointF(29, 28), QPointF(36, 37), QPointF(41, 32),
                                QPointF(47, 44)});
        p.setBrush(QColor(255, 210, 80));
        p.drawEllipse(QPointF(41, 24), 4, 4);
    }).save(dir + "/pixmoor.png");
    // Tunmoor: a note.
    Badge(QColor(40, 230, 160), QColor(0, 120, 80), [&](QPainter& p) {
        p.setPen(white);
        // Two stems joined by a sloping beam, with the note heads at the stems' lower ends.
        p.drawLine(QPointF(27, 46), QPointF(27, 18));
        p.drawLine(QPointF(27, 18), QPointF(44, 14));
        p.drawLine(QPointF(44, 14), QPointF(44, 40));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(22, 46), 6, 4.5);
        p.drawEllipse(QPointF(39, 41), 6, 4.5);
    }).save(dir + "/tunmoor.png");
    // Inkmoor: a page with lines and a pen.
    Badge(QColor(250, 200, 110), QColor(170, 100, 20), [&](QPainter& p) {
        p.setPen(QPen(Qt::white, 2.5));
        p.setBrush(Alpha(Qt::white, 50));
        p.drawRect(QRectF(17, 13, 28, 38));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(22, 22 + i * 7), QPointF(40, 22 + i * 7));
        p.setPen(QPen(QColor(60, 30, 0), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(36, 50), QPointF(50, 30));
    }).save(dir + "/inkmoor.png");
    // Setmoor: linked rings (associations).
    Badge(QColor(180, 130, 255), QColor(80, 30, 160), [&](QPainter& p) {
        p.setPen(white);
        p.setBrush(Qt::NoBrush);
        // Two circles of radius 11, centred 14 px apart, overlap so the rings interlock.
        p.drawEllipse(QPointF(25, 32), 11, 11);
        p.drawEllipse(QPointF(39, 32), 11, 11);
    }).save(dir + "/setmoor.png");
    // Purgano: a bin.
    Badge(QColor(255, 120, 100), QColor(160, 30, 20), [&](QPainter& p) {
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Alpha(Qt::white, 40));
        p.drawPolygon(
            QPolygonF{QPointF(20, 22), QPointF(44, 22), QPointF(41, 50), QPointF(23, 50)});
        p.drawLine(QPointF(16, 18), QPointF(48, 18));
        p.drawLine(QPointF(28, 13), QPointF(36, 13));
        for (int x : {28, 32, 36})
            p.drawLine(QPointF(x, 27), QPointF(x, 45));
    }).save(dir + "/purgano.png");
    // The exit window: a door with an arrow.
    Badge(QColor(120, 120, 130), QColor(40, 40, 48), [&](QPainter& p) {
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(
            QPolygonF{QPointF(34, 16), QPointF(18, 16), QPointF(18, 48), QPointF(34, 48)});
        // The arrow shaft leaves the open side of the door frame, and its head is at x 48.
        p.drawLine(QPointF(26, 32), QPointF(48, 32));
        p.drawPolyline(QPolygonF{QPointF(41, 25), QPointF(48, 32), QPointF(41, 39)});
    }).save(dir + "/exit.png");
}

void WriteSplash(const QString& path)
{
    QImage image(451, 252, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 252);
    sky.setColorAt(0, QColor(14, 22, 48));
    sky.setColorAt(0.6, QColor(40, 70, 140));
    sky.setColorAt(1, QColor(230, 150, 90));
    p.fillRect(image.rect(), sky);
    QRadialGradient sun(QPointF(330, 170), 70);
    sun.setColorAt(0, QColor(255, 230, 160, 230));
    sun.setColorAt(1, QColor(255, 180, 100, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(330, 170), 70, 70);
    // Two ranges of moorland hills.
    QPainterPath far;
    far.moveTo(0, 190);
    // Points every 10 px up to x 450. Two sine waves of different period give the far range an
    // uneven ridge around y 180, and the path then closes along the bottom.
    for (int x = 0; x <= 451; x += 10)
        far.lineTo(x, 180 - 22 * std::sin(x * 0.017) - 10 * std::sin(x * 0.05));
    far.lineTo(451, 252);
    far.lineTo(0, 252);
    p.fillPath(far, QColor(50, 40, 70));
    QPainterPath near;
    near.moveTo(0, 220);
    for (int x = 0; x <= 451; x += 10)
        near.lineTo(x, 212 - 14 * std::sin(x * 0.011 + 1.5));
    near.lineTo(451, 252);
    near.lineTo(0, 252);
    p.fillPath(near, QColor(22, 18, 34));
    QFont title(QStringLiteral("DejaVu Sans"), 30, QFont::Bold);
    p.setFont(title);
    // The title is drawn first in translucent black, 2 px down and right, as a shadow, then in
    // white.
    p.setPen(QColor(0, 0, 0, 120));
    p.drawText(QRect(2, 42, 451, 50), Qt::AlignHCenter, QStringLiteral("Kelbrin Studio"));
    p.setPen(Qt::white);
    p.drawText(QRect(0, 40, 451, 50), Qt::AlignHCenter, QStringLiteral("Kelbrin Studio"));
    QFont sub(QStringLiteral("DejaVu Sans"), 11);
    p.setFont(sub);
    p.setPen(QColor(200, 215, 255));
    p.drawText(QRect(0, 92, 451, 24), Qt::AlignHCenter, QStringLiteral("Pixmoor image studio"));
    p.setPen(QColor(255, 255, 255, 60));
    p.setBrush(Qt::NoBrush);
    // Adjusted by one pixel so the outline's right and bottom edges fall inside the image.
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    image.save(path);
}

void WriteBusyFrames(const QString& dir)
{
    // Twelve frames of a ring of dots with a bright amber head and a tail fading to slate, on a
    // transparent 33 x 33 field. GIF keeps no partial transparency, so the dots are drawn
    // without smoothing and fade by colour: they read on light and dark windows alike.
    QDir().mkpath(dir);
    const int frames = 12;
    const QColor head(255, 176, 40);
    const QColor tail(96, 104, 124);
    for (int f = 0; f < frames; ++f) {
        QImage image(33, 33, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < frames; ++i) {
            // age counts frames since the head passed dot i. In frame f, dot f is the head, so the
            // head moves one dot per frame. Example: in frame 3, dot 1 has age 2, radius 3 and a
            // colour one third of the way to slate; ages of 6 and more are fully slate.
            const int age = (f - i + frames) % frames;
            // Dot 0 sits at the top (-90 degrees), and angles grow clockwise on screen because y
            // points down.
            const double a = i * 2 * M_PI / frames - M_PI / 2;
            p.setBrush(Mix(head, tail, std::min(1.0, age / 6.0)));
            const int r = age == 0 ? 4 : age < 3 ? 3 : 2;
            // The ring has centre (16, 16) and radius 12. With the head's radius of 4, the dots
            // span pixels 0 to 32 of the 33 x 33 field.
            const QPoint c(qRound(16 + 12 * std::cos(a)), qRound(16 + 12 * std::sin(a)));
            p.drawEllipse(c, r, r);
        }
        p.end();
        // Two-digit names (frame_00 to frame_11) keep the frames in order when sorted by name.
        image.save(QStringLiteral("%1/frame_%2.png").arg(dir).arg(f, 2, 10, QLatin1Char('0')));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The application is created before any drawing, since QPainter needs a QGuiApplication to
    // draw text.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: skin-art OUTDIR\n";
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out + "/skins");
    const QList<Look> looks = Looks();
    for (int i = 0; i < looks.size(); ++i) {
        // The look's index, as two digits (00 to 10), names its caption and border files.
        const QString n = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        Caption(looks[i]).save(out + "/skins/caption_" + n + ".png");
        Border(looks[i]).save(out + "/skins/border_" + n + ".png");
    }
    WriteIcons(out + "/icons");
    WriteTypeIcons(out + "/type-icons");
    WriteSplash(out + "/splash.png");
    WriteBusyFrames(out + "/busy-frames");
    return 0;
}
