// The effect table on the image document, without a window: the turns and the negative checked
// pixel by pixel, every other effect changing the pixels inside a band and none outside it,
// the colour depths, and the levels that grow with each use. With KELBRIN_CONTACT_SHEET set
// to a file name, every effect applied to one picture is written there to be looked at.

#include "platform/image/document.h"
#include "platform/image/effects/operations.h"
#include "studio/editing/effect_table.h"

#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace pixmoor;
using ks::platform::ImageDocument;
using ks::platform::ImageOp;
using ks::platform::RunImageOp;

namespace {

// 3 x 2, every pixel its own colour, one of them half transparent.
QImage Tiny()
{
    // Straight-alpha ARGB32 with six distinct pixels, so each move of a turn or flip can be
    // traced. The pixel at alpha 128 shows any rounding from premultiplied storage.
    QImage image(3, 2, QImage::Format_ARGB32);
    const QRgb pixels[2][3] = {{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
                               {qRgb(10, 20, 30), qRgba(200, 100, 50, 128), qRgb(255, 255, 255)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, pixels[y][x]);
    return image;
}

// Something like a photo: a colour gradient with a disc, a bar and a half transparent strip.
QImage Scene(int width = 96, int height = 64)
{
    // Red rises with x, green rises with y, and blue stays between 128 and 227, so every pixel of
    // the background is far from black.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128 + (x * y) % 100));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(240, 200, 40));
    painter.drawEllipse(QPoint(width / 2, height / 2), height / 4, height / 4);
    painter.fillRect(width / 8, height / 6, width / 10, height * 2 / 3, QColor(30, 30, 90));
    // Source composition replaces the pixels instead of painting over them. This leaves a 4-row
    // strip whose alpha really is 100.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(0, height * 3 / 4, width, 4, QColor(255, 255, 255, 100));
    return image;
}

// The value "45" feeds the custom rotation. The 200 x 100 client size is what size-taking effects
// such as tile receive.
EffectInputs Inputs()
{
    EffectInputs inputs;
    inputs.customValue = QStringLiteral("45");
    inputs.clientWidth = 200;
    inputs.clientHeight = 100;
    return inputs;
}

// EffectArguments turns the table row and the inputs into the numeric argument list that
// RunImageOp expects for the row's operation.
QImage Run(const EffectRow& row, const QImage& image, const EffectInputs& inputs = Inputs())
{
    return RunImageOp(row.op, EffectArguments(row, inputs), image);
}

// Converts the whole image before reading one pixel, so results in premultiplied, indexed or other
// formats all compare as straight ARGB values.
QRgb Straight(const QImage& image, int x, int y)
{
    return image.convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

// Equal but for one level of rounding, as half transparent pixels pass premultiplied storage.
bool Near(QRgb a, QRgb b)
{
    // Colour may differ by one level per channel, but alpha must match exactly.
    return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1 &&
           std::abs(qBlue(a) - qBlue(b)) <= 1 && qAlpha(a) == qAlpha(b);
}

// Converting to RGB32 first drops alpha, so only distinct colours are counted.
int ColourCount(const QImage& image)
{
    const QImage plain = image.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            colours.insert(plain.pixel(x, y));
    return int(colours.size());
}

// Mean difference of the 8 x 8 block averages, over the three colours.
double BlockDifference(const QImage& a, const QImage& b)
{
    // Each side is divided by 8, so a 160 x 120 picture becomes 20 x 15 blocks. Smooth scaling
    // averages each block before the per-channel differences are summed. The two images may differ
    // in format and are both brought to RGB32.
    const QSize blocks(a.width() / 8, a.height() / 8);
    const QImage sa = a.convertToFormat(QImage::Format_RGB32)
                          .scaled(blocks, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage sb = b.convertToFormat(QImage::Format_RGB32)
                          .scaled(blocks, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int y = 0; y < blocks.height(); ++y)
        for (int x = 0; x < blocks.width(); ++x) {
            const QRgb p = sa.pixel(x, y), q = sb.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    // Dividing by three channels times the block count gives the mean difference per channel per
    // block, on the 0 to 255 scale.
    return sum / (3.0 * blocks.width() * blocks.height());
}

} // namespace

class EffectOperationsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void turnsAndNegativeMovePixelsExactly_data();
    void turnsAndNegativeMovePixelsExactly();
    void customRotationGrowsTheCanvas();
    void everyEffectChangesTheBandAndNothingElse_data();
    void everyEffectChangesTheBandAndNothingElse();
    void opaquePicturesGiveTheSameResultByTheShortWay_data();
    void opaquePicturesGiveTheSameResultByTheShortWay();
    void warpsLeaveNoHolesAtTheEdges_data();
    void warpsLeaveNoHolesAtTheEdges();
    void colourDepthsLeaveFewColoursAndARecognisablePicture_data();
    void colourDepthsLeaveFewColoursAndARecognisablePicture();
    void aSaveKeepsTheColourDepth();
    void levelsRiseByOneWithEachUse();
    void customRotationRunsOnlyAboveZero_data();
    void customRotationRunsOnlyAboveZero();
    void tileFillsTheGivenSizeWithCopies();
    void resizeLeavesNoFringeAtSeeThroughEdges();
    void canvasFillsStraightColourAroundTheAnchoredPicture();
    void sizeOperationsRefuseImpossibleSizes_data();
    void sizeOperationsRefuseImpossibleSizes();
    void mosaicBlocksAreTheAveragesOfTheirPixels_data();
    void mosaicBlocksAreTheAveragesOfTheirPixels();
    void contactSheet();
};

void EffectOperationsTest::turnsAndNegativeMovePixelsExactly_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QSize>("size");
    // Where pixel (x, y) of the result comes from, in the 3 x 2 source.
    QTest::addColumn<QString>("rule");
    // The rule names where result pixel (x, y) is read from in the 3 x 2 source. For rotate90, the
    // result is 2 x 3, and result (0, 0) comes from source (0, 1), the colour (10, 20, 30).
    QTest::newRow("flip") << "flip" << QSize(3, 2) << "x,1-y";
    QTest::newRow("mirror") << "mirror" << QSize(3, 2) << "2-x,y";
    QTest::newRow("rotate90") << "rotate90" << QSize(2, 3) << "y,1-x";
    QTest::newRow("rotate180") << "rotate180" << QSize(3, 2) << "2-x,1-y";
    QTest::newRow("rotate270") << "rotate270" << QSize(2, 3) << "2-y,x";
    QTest::newRow("negative") << "negative" << QSize(3, 2) << "x,y";
}

void EffectOperationsTest::turnsAndNegativeMovePixelsExactly()
{
    QFETCH(QString, word);
    QFETCH(QSize, size);
    QFETCH(QString, rule);
    // Looks the effect up by its word in the effect table. A word that isn't in the table fails
    // here instead of crashing later.
    const EffectRow* row = FindEffect(word);
    QVERIFY(row);
    const QImage source = Tiny();
    const QImage result = Run(*row, source);
    QCOMPARE(result.size(), size);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // The source coordinate starts as the result coordinate. Only the matching rule moves
            // it, so negative reads the same pixel it writes.
            int sx = x, sy = y;
            if (rule == QLatin1String("x,1-y"))
                sy = 1 - y;
            else if (rule == QLatin1String("2-x,y"))
                sx = 2 - x;
            else if (rule == QLatin1String("y,1-x"))
                sx = y, sy = 1 - x;
            else if (rule == QLatin1String("2-x,1-y"))
                sx = 2 - x, sy = 1 - y;
            else if (rule == QLatin1String("2-y,x"))
                sx = 2 - y, sy = x;
            QRgb expected = source.pixel(sx, sy);
            // Negative inverts the three colour channels and leaves alpha as it was.
            if (word == QLatin1String("negative"))
                expected = qRgba(255 - qRed(expected), 255 - qGreen(expected),
                                 255 - qBlue(expected), qAlpha(expected));
            // Near is used because the pixel at alpha 128 may gain a level of rounding on the way
            // through the effect.
            const QRgb got = Straight(result, x, y);
            QVERIFY2(Near(got, expected), qPrintable(QStringLiteral("(%1,%2): %3 instead of %4")
                                                         .arg(x)
                                                         .arg(y)
                                                         .arg(got, 8, 16)
                                                         .arg(expected, 8, 16)));
        }
    }
}

void EffectOperationsTest::customRotationGrowsTheCanvas()
{
    const QImage source = Scene(100, 50);
    // The angle is passed straight to RunImageOp, bypassing the effect table and its inputs.
    const QImage turned = RunImageOp(ImageOp::Rotate, {45.0}, source);
    // The turned rectangle's bounding box: (100 + 50) / sqrt(2) each way.
    const double side = 150 / std::sqrt(2.0);
    QVERIFY2(std::abs(turned.width() - side) <= 3 && std::abs(turned.height() - side) <= 3,
             qPrintable(QStringLiteral("%1 x %2").arg(turned.width()).arg(turned.height())));
    // The corners lie outside the turned picture and are filled white.
    QCOMPARE(QColor(Straight(turned, 0, 0)), QColor(Qt::white));
}

void EffectOperationsTest::everyEffectChangesTheBandAndNothingElse_data()
{
    QTest::addColumn<QString>("word");
    // Every operation row that doesn't take the client size becomes one data row, named by its
    // word.
    for (const EffectRow& row : EffectTable()) {
        // A band's own tile is the band itself; chop and merge are no pixel operations.
        if (row.kind != EffectKind::Operation || row.source == EffectArgs::ClientSize)
            continue;
        QTest::newRow(row.word) << QString::fromLatin1(row.word);
    }
}

void EffectOperationsTest::everyEffectChangesTheBandAndNothingElse()
{
    QFETCH(QString, word);
    const EffectRow* row = FindEffect(word);
    QVERIFY(row);
    // The effect runs through the document, which is what limits it to the band and records it in
    // the history.
    ImageDocument document;
    const QImage scene = Scene();
    document.setPicture(scene);
    const QImage before = document.picture();
    // The band lies inside the 96 x 64 scene and covers part of the disc and of the
    // half-transparent strip.
    const QRect band(30, 20, 40, 36);
    document.setEffectArea(true, band);
    const QList<double> args = EffectArguments(*row, Inputs());
    QVERIFY(document.applyOperation(
        [&](const QImage& pixels) { return RunImageOp(row->op, args, pixels); }));
    // Both pictures are brought to straight ARGB32, so equal pixels compare equal as raw values.
    const QImage after = document.picture().convertToFormat(QImage::Format_ARGB32);
    const QImage was = before.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(after.size(), was.size());
    int changedInside = 0;
    for (int y = 0; y < was.height(); ++y) {
        for (int x = 0; x < was.width(); ++x) {
            const bool same = after.pixel(x, y) == was.pixel(x, y);
            // Outside the band every pixel must be bit-for-bit unchanged. Inside, it is enough
            // that at least one changes.
            if (!band.contains(x, y))
                QVERIFY2(same, qPrintable(QStringLiteral("(%1,%2) changed").arg(x).arg(y)));
            else if (!same)
                ++changedInside;
        }
    }
    QVERIFY2(changedInside > 0, "nothing changed inside the band");
    QCOMPARE(document.history().count(), 1); // the effect is one undo step
}

void EffectOperationsTest::opaquePicturesGiveTheSameResultByTheShortWay_data()
{
    QTest::addColumn<QString>("word");
    for (const EffectRow& row : EffectTable()) {
        // Noise is random per channel; the colour depths take no short way, and the turns,
        // warps, mosaic and tile always take it.
        static const QList<ImageOp> skipped{
            ImageOp::Noise,  ImageOp::ColourDepth, ImageOp::Flip,   ImageOp::Mirror,
            ImageOp::Rotate, ImageOp::Mosaic,      ImageOp::Ripple, ImageOp::Twist,
            ImageOp::Swirl,  ImageOp::Perspective, ImageOp::Tile};
        if (row.kind != EffectKind::Operation || skipped.contains(row.op))
            continue;
        QTest::newRow(row.word) << QString::fromLatin1(row.word);
    }
}

void EffectOperationsTest::opaquePicturesGiveTheSameResultByTheShortWay()
{
    // An opaque picture is worked on in its stored bytes; one faint pixel in a corner sends
    // the same picture the long way, through straight RGBA.
    QFETCH(QString, word);
    const EffectRow* row = FindEffect(word);
    // The scene is stored premultiplied, the form the comparison needs on the short way.
    QImage opaque = Scene().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Paints the rows from y = 60 to the bottom edge solid green.
    QPainter(&opaque).fillRect(opaque.rect().adjusted(0, 60, 0, 0), QColor(10, 200, 90));
    QImage faint = opaque;
    // One fully transparent pixel at (0, 0) is the only difference between the two inputs.
    faint.setPixel(0, 0, qRgba(0, 0, 0, 0));
    const QImage shortWay = Run(*row, opaque).convertToFormat(QImage::Format_ARGB32);
    const QImage longWay = Run(*row, faint).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(shortWay.size(), longWay.size());
    int different = 0;
    // A 4-pixel border is left out. The altered corner pixel, and any neighbourhood effect that
    // reaches it, may then differ without counting.
    for (int y = 4; y < shortWay.height() - 4; ++y)
        for (int x = 4; x < shortWay.width() - 4; ++x)
            different += Near(shortWay.pixel(x, y), longWay.pixel(x, y)) ? 0 : 1;
    QVERIFY2(different == 0, qPrintable(QString::number(different)));
}

void EffectOperationsTest::warpsLeaveNoHolesAtTheEdges_data()
{
    QTest::addColumn<QString>("word");
    for (const char* word : {"ripple", "twist", "swirl"})
        QTest::newRow(word) << QString::fromLatin1(word);
}

void EffectOperationsTest::warpsLeaveNoHolesAtTheEdges()
{
    // A pixel that would come from outside the picture takes the nearest edge pixel's colour,
    // so an opaque photo keeps its colours to the edges: no bays of transparent or black (the
    // scene holds nothing near black).
    QFETCH(QString, word);
    // Both formats are run, so the edge handling is checked with and without an alpha channel.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
        // Passing through RGB32 makes the whole scene opaque, strip included, before it is brought
        // to the format under test.
        const QImage opaque =
            Scene(200, 120).convertToFormat(QImage::Format_RGB32).convertToFormat(format);
        const QImage warped = Run(*FindEffect(word), opaque).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(warped.size(), opaque.size());
        // Along the edges, where the holes would be (the disc's dark outline is inside).
        const QRect middle = warped.rect().adjusted(12, 12, -12, -12);
        int holes = 0;
        for (int y = 0; y < warped.height(); ++y)
            for (int x = 0; x < warped.width(); ++x)
                holes += !middle.contains(x, y) &&
                         (qAlpha(warped.pixel(x, y)) < 255 || qGray(warped.pixel(x, y)) < 16);
        QCOMPARE(holes, 0);
    }
}

void EffectOperationsTest::colourDepthsLeaveFewColoursAndARecognisablePicture_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("colours");
    QTest::addColumn<double>("closeness"); // largest mean difference of block averages
    QTest::addColumn<QSize>("size");
    // Large pictures take their colours from a shrunk copy and are diffused by rows.
    const QSize small(160, 120), large(2400, 1800);
    // The columns are the effect's word, the most colours allowed, the largest block difference
    // accepted and the picture size. Coarser depths get looser thresholds.
    QTest::newRow("1-bit") << "convert1bit" << 2 << 40.0 << small;
    QTest::newRow("4-bit") << "convert4bit" << 16 << 14.0 << small;
    QTest::newRow("8-bit") << "convert8bit" << 256 << 6.0 << small;
    QTest::newRow("1-bit large") << "convert1bit" << 2 << 40.0 << large;
    QTest::newRow("4-bit large") << "convert4bit" << 16 << 14.0 << large;
    QTest::newRow("8-bit large") << "convert8bit" << 256 << 6.0 << large;
}

void EffectOperationsTest::colourDepthsLeaveFewColoursAndARecognisablePicture()
{
    QFETCH(QString, word);
    QFETCH(int, colours);
    QFETCH(double, closeness);
    QFETCH(QSize, size);
    const QImage scene = Scene(size.width(), size.height());
    const QImage result = Run(*FindEffect(word), scene);
    QCOMPARE(result.size(), scene.size());
    // The colour depths must come back as indexed or mono images, not as full-colour pixels that
    // merely look reduced.
    QVERIFY(result.format() == QImage::Format_Indexed8 || result.format() == QImage::Format_Mono ||
            result.format() == QImage::Format_MonoLSB);
    // Both the size of the colour table and the colours actually used must stay within the limit.
    QVERIFY(result.colorCount() <= colours);
    QVERIFY(ColourCount(result) <= colours);
    // The 24-bit conversion of the same scene is the reference the reduced picture is measured
    // against.
    QImage flat = Run(*FindEffect(QStringLiteral("convert24bit")), scene);
    // For 1-bit, the reference is turned to grey, so the check measures closeness in brightness.
    if (colours == 2) // two greys
        flat = flat.convertToFormat(QImage::Format_Grayscale8);
    const double difference = BlockDifference(flat, result);
    QVERIFY2(difference < closeness, qPrintable(QString::number(difference)));
}

void EffectOperationsTest::aSaveKeepsTheColourDepth()
{
    ImageDocument document;
    document.setPicture(Scene(160, 120));
    // Empty inputs are enough to get the arguments for this effect.
    const QList<double> args = EffectArguments(*FindEffect(QStringLiteral("convert4bit")), {});
    QVERIFY(document.applyOperation(
        [&](const QImage& pixels) { return RunImageOp(ImageOp::ColourDepth, args, pixels); }));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sixteen.png"));
    document.setSaveFileName(path);
    QVERIFY(document.save());
    // Reads the saved file back, to check that the indexed format and colour limit survived the
    // save.
    const QImage back(path);
    QCOMPARE(back.format(), QImage::Format_Indexed8);
    QVERIFY(back.colorCount() <= 16);
}

void EffectOperationsTest::levelsRiseByOneWithEachUse()
{
    EffectInputs inputs;
    // The arguments carry the stored level plus one: sharpen 2 becomes 3, soften 0 becomes 1 and
    // mosaic 4 becomes 5.
    inputs.sharpenLevel = 2;
    inputs.softenLevel = 0;
    inputs.mosaicLevel = 4;
    QCOMPARE(EffectArguments(*FindEffect(QStringLiteral("sharpen")), inputs), QList<double>{3});
    QCOMPARE(EffectArguments(*FindEffect(QStringLiteral("soften")), inputs), QList<double>{1});
    QCOMPARE(EffectArguments(*FindEffect(QStringLiteral("mosaic")), inputs), QList<double>{5});
    // A higher mosaic level makes coarser blocks: fewer distinct colours.
    const QImage scene = Scene();
    // A level-4 mosaic must leave strictly fewer distinct colours than a level-1 mosaic of the
    // same scene.
    QVERIFY(ColourCount(RunImageOp(ImageOp::Mosaic, {4}, scene)) <
            ColourCount(RunImageOp(ImageOp::Mosaic, {1}, scene)));
}

void EffectOperationsTest::customRotationRunsOnlyAboveZero_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("runs");
    // Only a value that parses as a number above zero lets the custom rotation run. Zero, a
    // negative number and text that isn't a number all stop it.
    QTest::newRow("45") << "45" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("negative") << "-30" << false;
    QTest::newRow("not a number") << "abc" << false;
}

void EffectOperationsTest::customRotationRunsOnlyAboveZero()
{
    QFETCH(QString, value);
    QFETCH(bool, runs);
    EffectInputs inputs;
    inputs.customValue = value;
    // EffectRuns decides from the inputs alone, before any pixels are touched.
    QCOMPARE(EffectRuns(*FindEffect(QStringLiteral("rotateany")), inputs), runs);
}

void EffectOperationsTest::mosaicBlocksAreTheAveragesOfTheirPixels_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("format");
    // Level 1: blocks of 4. Cut blocks average as if the edge pixels went on.
    const int stored = QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("whole blocks") << QSize(16, 12) << stored;
    // At 18 wide, columns 16 and 17 form a block cut to two columns. The reference below reads
    // columns 16, 17, 17, 17 for it, so the edge column counts three times.
    QTest::newRow("cut on the right") << QSize(18, 12) << stored;
    QTest::newRow("cut at the bottom") << QSize(16, 13) << stored;
    QTest::newRow("cut on both") << QSize(19, 15) << stored;
    // A 3 x 2 picture is a single cut block, and every pixel of the result must be the same
    // average.
    QTest::newRow("smaller than a block") << QSize(3, 2) << stored;
    QTest::newRow("RGB32") << QSize(19, 15) << int(QImage::Format_RGB32);
    QTest::newRow("RGB888") << QSize(19, 15) << int(QImage::Format_RGB888);
}

void EffectOperationsTest::mosaicBlocksAreTheAveragesOfTheirPixels()
{
    QFETCH(QSize, size);
    QFETCH(int, format);
    QImage source(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            source.setPixel(x, y,
                            qRgb((x * 53 + y * 31) % 256, (x * y * 7) % 256, (x ^ y) * 13 % 256));
    // The pattern is drawn in RGB32 and then moved to the format under test. RGB888 has a
    // three-byte pixel layout.
    source = source.convertToFormat(QImage::Format(format));
    const QImage result =
        RunImageOp(ImageOp::Mosaic, {1.0}, source).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(result.size(), size);
    const QImage plain = source.convertToFormat(QImage::Format_RGB32);
    constexpr int block = 4;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < block; ++dy)
                for (int dx = 0; dx < block; ++dx) {
                    // Coordinates past the right or bottom edge are clamped to the last column or
                    // row. Every block therefore contributes exactly 16 samples, which is why the
                    // sum is divided by 16.
                    const QRgb p = plain.pixel(std::min(x / block * block + dx, size.width() - 1),
                                               std::min(y / block * block + dy, size.height() - 1));
                    sum[0] += qRed(p), sum[1] += qGreen(p), sum[2] += qBlue(p);
                }
            const QRgb got = result.pixel(x, y);
            const int mean[3] = {sum[0] / 16, sum[1] / 16, sum[2] / 16};
            // One level of tolerance per channel allows for rounding inside the effect.
            QVERIFY2(std::abs(qRed(got) - mean[0]) <= 1 && std::abs(qGreen(got) - mean[1]) <= 1 &&
                         std::abs(qBlue(got) - mean[2]) <= 1,
                     qPrintable(QStringLiteral("(%1,%2): %3 for %4 %5 %6")
                                    .arg(x)
                                    .arg(y)
                                    .arg(got, 8, 16)
                                    .arg(mean[0])
                                    .arg(mean[1])
                                    .arg(mean[2])));
        }
    }
}

void EffectOperationsTest::tileFillsTheGivenSizeWithCopies()
{
    const QImage tiny = Tiny();
    // The tile effect takes the 200 x 100 client size from Inputs and fills it with copies of the
    // 3 x 2 picture.
    const QImage tiled = Run(*FindEffect(QStringLiteral("tile")), tiny);
    QCOMPARE(tiled.size(), QSize(200, 100));
    for (const QPoint at : {QPoint(0, 0), QPoint(4, 1), QPoint(199, 99), QPoint(100, 50)})
        QVERIFY(Near(Straight(tiled, at.x(), at.y()), Straight(tiny, at.x() % 3, at.y() % 2)));
}

void EffectOperationsTest::resizeLeavesNoFringeAtSeeThroughEdges()
{
    // Red on the left, nothing on the right: resampled straight, the transparent black would
    // darken the red along the edge; premultiplied, the red stays red as it fades out.
    QImage half(40, 20, QImage::Format_ARGB32_Premultiplied);
    half.fill(Qt::transparent);
    QPainter(&half).fillRect(0, 0, 20, 20, Qt::red);
    for (const QSize size : {QSize(17, 9), QSize(71, 33)}) {
        // Filters 0 to 3 are tried at both a smaller and a larger size.
        for (int filter = 0; filter < 4; ++filter) {
            const QImage resized =
                RunImageOp(ImageOp::Resize,
                           {double(size.width()), double(size.height()), double(filter)}, half);
            QCOMPARE(resized.size(), size);
            const QImage stored = resized.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QImage straight = resized.convertToFormat(QImage::Format_ARGB32);
            int edge = 0;
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x) {
                    const QRgb p = stored.pixel(x, y);
                    // In premultiplied storage a channel can never exceed alpha. A larger value
                    // would show colour taken from transparent pixels.
                    QVERIFY(qRed(p) <= qAlpha(p) && qGreen(p) <= qAlpha(p));
                    const QRgb c = straight.pixel(x, y);
                    // Pixels with alpha below 24 are skipped, because their straight colour is too
                    // coarse to judge.
                    if (qAlpha(c) < 24)
                        continue;
                    // Counts the partly transparent pixels that form the soft edge.
                    edge += qAlpha(c) < 250 ? 1 : 0;
                    QVERIFY2(qRed(c) >= 235 && qGreen(c) <= 12 && qBlue(c) <= 12,
                             qPrintable(QStringLiteral("filter %1 at (%2,%3): %4")
                                            .arg(filter)
                                            .arg(x)
                                            .arg(y)
                                            .arg(c, 8, 16)));
                }
            }
            // Every filter except filter 3 must produce some partly transparent pixels along the
            // edge.
            if (filter != 3) // nearest has no soft edge
                QVERIFY(edge > 0);
        }
    }
}

void EffectOperationsTest::canvasFillsStraightColourAroundTheAnchoredPicture()
{
    const QImage tiny = Tiny();
    // Top left, on a half transparent blue: the fill is straight colour, as given.
    const QImage top = RunImageOp(ImageOp::Canvas, {7, 5, 0, 0, 0, 255, 128}, tiny);
    QCOMPARE(top.size(), QSize(7, 5));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            QVERIFY(Near(Straight(top, x, y), Straight(tiny, x, y)));
    // These three points lie outside the picture's 3 x 2 area. They must hold the fill exactly as
    // given, blue at alpha 128, not a premultiplied version of it.
    for (const QPoint at : {QPoint(3, 0), QPoint(0, 2), QPoint(6, 4)})
        QVERIFY(Near(Straight(top, at.x(), at.y()), qRgba(0, 0, 255, 128)));
    // Right edge, middle row, smaller than the picture: the picture cut at its right edge.
    const QImage cut = RunImageOp(ImageOp::Canvas, {2, 4, 5, 255, 255, 255, 255}, tiny);
    QCOMPARE(cut.size(), QSize(2, 4));
    QVERIFY(Near(Straight(cut, 0, 1), Straight(tiny, 1, 0)));
    QVERIFY(Near(Straight(cut, 1, 2), Straight(tiny, 2, 1)));
    // The rows above and below the picture are the opaque white fill.
    QCOMPARE(Straight(cut, 0, 0), qRgb(255, 255, 255));
    QCOMPARE(Straight(cut, 1, 3), qRgb(255, 255, 255));
}

void EffectOperationsTest::sizeOperationsRefuseImpossibleSizes_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QList<double>>("args");
    const auto resize = int(ImageOp::Resize);
    const auto crop = int(ImageOp::CropRect);
    const auto canvas = int(ImageOp::Canvas);
    QTest::newRow("resize to nothing") << resize << QList<double>{0, 10, 0};
    QTest::newRow("resize negative") << resize << QList<double>{-4, 10, 0};
    // A side of 65001 is refused even though the other side is 1.
    QTest::newRow("resize a side too long") << resize << QList<double>{65001, 1, 0};
    // 11000 x 11000 is 121 million pixels, which is refused.
    QTest::newRow("resize too many pixels") << resize << QList<double>{11000, 11000, 0};
    // A fractional size and a NaN size are refused rather than rounded.
    QTest::newRow("resize half a pixel") << resize << QList<double>{10.5, 10, 0};
    QTest::newRow("resize no number") << resize << QList<double>{qQNaN(), 10, 0};
    QTest::newRow("resize no arguments") << resize << QList<double>{};
    // In this row, a rectangle starting at 1 with a length of 3 reaches past the 3-pixel-wide
    // picture.
    QTest::newRow("crop past the edge") << crop << QList<double>{1, 0, 3, 1};
    QTest::newRow("crop before the edge") << crop << QList<double>{-1, 0, 2, 1};
    QTest::newRow("crop empty") << crop << QList<double>{0, 0, 0, 1};
    // 12000 x 12000 is refused. The last row's anchor of 9 is refused as well.
    QTest::newRow("canvas too many pixels") << canvas << QList<double>{12000, 12000, 4};
    QTest::newRow("canvas no anchor") << canvas << QList<double>{5, 5, 9};
}

void EffectOperationsTest::sizeOperationsRefuseImpossibleSizes()
{
    QFETCH(int, op);
    QFETCH(QList<double>, args);
    // Each of these cases must give a null image for the 3 x 2 picture.
    QVERIFY(RunImageOp(ImageOp(op), args, Tiny()).isNull());
}

void EffectOperationsTest::contactSheet()
{
    const QString path = qEnvironmentVariable("KELBRIN_CONTACT_SHEET");
    if (path.isEmpty())
        QSKIP("KELBRIN_CONTACT_SHEET names no file");
    // The picture comes from the file named by KELBRIN_CONTACT_PHOTO if that file loads. Otherwise
    // the synthetic scene is used.
    QImage photo(qEnvironmentVariable("KELBRIN_CONTACT_PHOTO"));
    if (photo.isNull())
        photo = Scene(320, 240);
    photo = photo.scaled(320, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const int cell = 340;
    const int columns = 6;
    const auto rows = EffectTable();
    // Each cell is 340 pixels wide and 360 tall, leaving 20 pixels for the label. The rows are
    // counted over the whole table, including rows that aren't drawn.
    QImage sheet(columns * cell, int((rows.size() + columns - 1) / columns) * (cell + 20),
                 QImage::Format_RGB32);
    sheet.fill(Qt::darkGray);
    QPainter painter(&sheet);
    int index = 0;
    for (const EffectRow& row : rows) {
        if (row.kind != EffectKind::Operation)
            continue;
        EffectInputs inputs = Inputs();
        // A 330 x 330 client size makes size-taking effects such as tile fill their cell.
        inputs.clientWidth = 330;
        inputs.clientHeight = 330;
        const QImage result = Run(row, photo, inputs);
        const QPoint at((index % columns) * cell, (index / columns) * (cell + 20));
        // Results are scaled to fit 330 x 330 with their aspect kept, so rotations that grow the
        // picture still fit in their cell.
        painter.drawImage(QRect(at, result.size().scaled(330, 330, Qt::KeepAspectRatio)), result);
        painter.setPen(Qt::white);
        painter.drawText(at + QPoint(4, cell + 12), QString::fromLatin1(row.word));
        // The index only advances for drawn effects, so the cells stay packed with no gaps.
        ++index;
    }
    painter.end();
    QVERIFY(sheet.save(path));
}

QTEST_MAIN(EffectOperationsTest)
#include "effect_operations_test.moc"
