// The effects written out directly on 32-bit pixels, checked against the general routines
// they stand in for, byte for byte: on pictures of several tiles and ragged edges, so that the
// tiles, the shares of the cores and the last cut pieces are all exercised.

#include "platform/image_operations.h"
#include "platform/image_pixel_moves.h"
#include "platform/imaging_vips.h"

#include <QRandomGenerator>
#include <QTest>
#include <cstring>

using ks::platform::ImageOp;
using ks::platform::RunImageOp;
namespace moves = ks::platform::moves;

namespace {

// Random colours, opaque, in the given layout; with a second random stretch of dark values
// so that every band's histogram is uneven.
QImage Noisy(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    QRandomGenerator random(11);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u | (random.generate() & (x < width / 3 ? 0x3F3F3Fu : 0xFFFFFFu));
    }
    return image;
}

bool SameBytes(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * 4) != 0)
            return false;
    return true;
}

} // namespace

class EffectPixelMovesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void movesMatchQtsOwn_data();
    void movesMatchQtsOwn();
    void equalizeMatchesLibvips_data();
    void equalizeMatchesLibvips();
    void twentyFourBitsKeepsWhatHasNoAlpha();
};

void EffectPixelMovesTest::movesMatchQtsOwn_data()
{
    QTest::addColumn<QString>("move");
    QTest::addColumn<int>("format");
    for (const char* move : {"rotate90", "rotate270", "flip", "negative"}) {
        QTest::addRow("%s rgb32", move) << move << int(QImage::Format_RGB32);
        QTest::addRow("%s premultiplied", move) << move << int(QImage::Format_ARGB32_Premultiplied);
    }
}

void EffectPixelMovesTest::movesMatchQtsOwn()
{
    QFETCH(QString, move);
    QFETCH(int, format);
    const QImage source = Noisy(203, 131, QImage::Format(format));
    QImage ours, expected;
    if (move == QLatin1String("negative")) {
        ours = RunImageOp(ImageOp::Negative, {}, source);
        expected = source;
        expected.invertPixels();
    } else if (move == QLatin1String("flip")) {
        ours = RunImageOp(ImageOp::Flip, {}, source);
        expected = source.mirrored(false, true);
    } else {
        const double angle = move == QLatin1String("rotate90") ? 90 : 270;
        ours = RunImageOp(ImageOp::Rotate, {angle}, source);
        expected = source.transformed(QTransform().rotate(angle));
    }
    QVERIFY(SameBytes(ours, expected));
}

void EffectPixelMovesTest::equalizeMatchesLibvips_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("rgb32") << int(QImage::Format_RGB32);
    QTest::newRow("premultiplied") << int(QImage::Format_ARGB32_Premultiplied);
}

void EffectPixelMovesTest::equalizeMatchesLibvips()
{
    QFETCH(int, format);
    QVERIFY(ks::platform::vipsbridge::Ready());
    const QImage source = Noisy(190, 157, QImage::Format(format));
    const QImage ours = moves::EqualizedOpaque(source);
    QCOMPARE(ours.size(), source.size());
    const vips::VImage wrapped = vips::VImage::new_from_memory(
        const_cast<uchar*>(source.constBits()), size_t(source.sizeInBytes()), source.width(),
        source.height(), 4, VIPS_FORMAT_UCHAR);
    size_t length = 0;
    auto* theirs = static_cast<uchar*>(wrapped.hist_equal().write_to_memory(&length));
    QCOMPARE(qsizetype(length), ours.sizeInBytes());
    const bool same = std::memcmp(theirs, ours.constBits(), length) == 0;
    g_free(theirs);
    QVERIFY(same);
}

void EffectPixelMovesTest::twentyFourBitsKeepsWhatHasNoAlpha()
{
    // Nothing to do: the same picture comes back, sharing its pixels.
    const QImage plain = Noisy(100, 70, QImage::Format_RGB32);
    QCOMPARE(RunImageOp(ImageOp::ColourDepth, {24.0}, plain).cacheKey(), plain.cacheKey());
    // Opaque with an alpha band: the same bytes without it.
    const QImage opaque = plain.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage flat = RunImageOp(ImageOp::ColourDepth, {24.0}, opaque);
    QVERIFY(SameBytes(flat, plain));
    // One see-through pixel (in the last rows) still lands on white.
    QImage faint = opaque;
    faint.setPixel(99, 69, qRgba(0, 0, 0, 0));
    const QImage flattened = RunImageOp(ImageOp::ColourDepth, {24.0}, faint);
    QCOMPARE(flattened.format(), QImage::Format_RGB32);
    QCOMPARE(flattened.pixel(99, 69), qRgb(255, 255, 255));
    QCOMPARE(flattened.pixel(0, 0), plain.pixel(0, 0));
}

QTEST_MAIN(EffectPixelMovesTest)
#include "effect_pixel_moves_test.moc"
