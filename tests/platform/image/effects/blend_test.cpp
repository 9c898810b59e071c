// The blend arithmetic of the merge on 2 x 2 fixtures: each style with its percentages, the
// second image fitted to the first, the first image's alpha kept.

#include "platform/image/effects/blend.h"

#include <QTest>

using ks::platform::BlendImages;

namespace {

// Makes a solid image in straight-alpha ARGB32, 2 x 2 unless a size is given, so the fill colour
// reads back unchanged from any pixel.
QImage Filled(QColor colour, QSize size = QSize(2, 2))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Columns left and right differ, so the gradients show.
QImage Pixels(const QImage& image)
{
    // Brings any result to straight ARGB32, so the checks read the same kind of values whatever
    // format BlendImages returns.
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class BlendTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void styles_data();
    void styles();
    void gradientsRunAcrossTheImage_data();
    void gradientsRunAcrossTheImage();
    void secondImageIsFittedAndAlphaKept();
    void badInputGivesNothing();
};

// Each row gives the style number, the Max and Min percentages and the colour every pixel should
// have. The expected colours follow from plain arithmetic on the two fills: normal 50 gives 100 x
// 0.5 + 200 x 0.5 = 150 for red. Additive gives 100 + 200 = 300, clamped to 255. Subtractive gives
// 100 - 200, clamped to 0. Superimpose 100 20 adds all of the second fill and a fifth of the
// first, so red is 200 + 20 = 220.
void BlendTest::styles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("maxPercent");
    QTest::addColumn<int>("minPercent");
    QTest::addColumn<QColor>("expected");
    // First (100, 100, 100), second (200, 50, 0).
    QTest::newRow("normal 50") << 0 << 50 << 50 << QColor(150, 75, 50);
    QTest::newRow("normal 100") << 0 << 100 << 0 << QColor(200, 50, 0);
    QTest::newRow("normal 0") << 0 << 0 << 100 << QColor(100, 100, 100);
    QTest::newRow("if darker") << 1 << 100 << 0 << QColor(100, 50, 0);
    QTest::newRow("if lighter") << 2 << 100 << 0 << QColor(200, 100, 100);
    QTest::newRow("if lighter 50") << 2 << 50 << 0 << QColor(150, 100, 100);
    QTest::newRow("additive clamps") << 3 << 100 << 0 << QColor(255, 150, 100);
    QTest::newRow("subtractive clamps") << 4 << 100 << 0 << QColor(0, 50, 100);
    QTest::newRow("superimpose 50 50") << 5 << 50 << 50 << QColor(150, 75, 50);
    QTest::newRow("superimpose 100 20") << 5 << 100 << 20 << QColor(220, 70, 20);
}

void BlendTest::styles()
{
    QFETCH(int, style);
    QFETCH(int, maxPercent);
    QFETCH(int, minPercent);
    QFETCH(QColor, expected);
    const QImage result = BlendImages(Filled(QColor(100, 100, 100)), Filled(QColor(200, 50, 0)),
                                      style, maxPercent, minPercent);
    QCOMPARE(result.size(), QSize(2, 2));
    // All four pixels are checked, because a blend of two uniform fills has to come out uniform.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            QCOMPARE(Pixels(result).pixelColor(x, y), expected);
}

void BlendTest::gradientsRunAcrossTheImage_data()
{
    QTest::addColumn<int>("style");
    // The share of the second image at the four pixels: top left, top right, bottom left,
    // bottom right, with Max 100 and Min 0.
    QTest::addColumn<QList<int>>("shares");
    // The first image is black and the second white, so a share of 100 reads back as red 255 and a
    // share of 0 as red 0. For example, left to right takes all of the second image in column 0
    // and none of it in column 1.
    QTest::newRow("left to right") << 6 << QList<int>{100, 0, 100, 0};
    QTest::newRow("right to left") << 7 << QList<int>{0, 100, 0, 100};
    QTest::newRow("vert. to center") << 8 << QList<int>{100, 100, 100, 100};
    QTest::newRow("top to bottom") << 10 << QList<int>{100, 100, 0, 0};
    QTest::newRow("bottom to top") << 11 << QList<int>{0, 0, 100, 100};
    QTest::newRow("horiz. to center") << 12 << QList<int>{100, 100, 100, 100};
}

void BlendTest::gradientsRunAcrossTheImage()
{
    QFETCH(int, style);
    QFETCH(QList<int>, shares);
    // The expected red at each pixel is share x 255 / 100 in integer arithmetic, which gives 255
    // or 0 for these shares.
    const QImage result = Pixels(BlendImages(Filled(Qt::black), Filled(Qt::white), style, 100, 0));
    const QPoint at[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(qRed(result.pixel(at[i])), shares.at(i) * 255 / 100);

    // On a wider image the centre styles reach Min in the middle.
    const QImage wide = Pixels(
        BlendImages(Filled(Qt::black, QSize(5, 5)), Filled(Qt::white, QSize(5, 5)), style, 100, 0));
    if (style == 8)
        QCOMPARE(qRed(wide.pixel(2, 0)), 0);
    if (style == 9)
        QCOMPARE(qRed(wide.pixel(2, 0)), 255);
    if (style == 12)
        QCOMPARE(qRed(wide.pixel(0, 2)), 0);
}

void BlendTest::secondImageIsFittedAndAlphaKept()
{
    // The first image is half-transparent black. The second is opaque grey and 7 x 3, so it has to
    // be fitted to 2 x 2.
    QImage first = Filled(QColor(0, 0, 0, 128));
    const QImage second = Filled(QColor(200, 200, 200), QSize(7, 3));
    const QImage result = Pixels(BlendImages(first, second, 0, 100, 0));
    QCOMPARE(result.size(), QSize(2, 2));
    // The result keeps the first image's alpha of 128. At 100 % normal, its colour becomes the
    // second image's 200, give or take one level of rounding.
    QCOMPARE(qAlpha(result.pixel(1, 1)), 128);
    QVERIFY(std::abs(qRed(result.pixel(1, 1)) - 200) <= 1);
}

void BlendTest::badInputGivesNothing()
{
    // A null image on either side, or a style number outside the range (14 and -1 here), must give
    // a null image rather than a partial result.
    QVERIFY(BlendImages(QImage(), Filled(Qt::red), 0, 50, 50).isNull());
    QVERIFY(BlendImages(Filled(Qt::red), QImage(), 0, 50, 50).isNull());
    QVERIFY(BlendImages(Filled(Qt::red), Filled(Qt::blue), 14, 50, 50).isNull());
    QVERIFY(BlendImages(Filled(Qt::red), Filled(Qt::blue), -1, 50, 50).isNull());
}

QTEST_GUILESS_MAIN(BlendTest)
#include "blend_test.moc"
