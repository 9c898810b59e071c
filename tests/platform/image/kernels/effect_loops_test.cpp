// The effects on 32-bit pixels: our own loops against the libvips forms they stand beside (byte
// for byte where they agree, within a level or two where libvips rounds its weights), on
// pictures of several tiles and ragged edges, so that the tiles, the shares of the cores and
// the last cut pieces are all exercised; the moves against Qt's own. ctest runs this twice, the
// second time with KELBRIN_NO_VECTOR=1, so that the plain form of every vectorised loop is
// checked as well.

#include "platform/image/effects/operations.h"
#include "platform/image/kernels/loops.h"
#include "platform/image/kernels/row_driver.h"
#include "platform/image/vips_bridge.h"
#include "studio/editing/effect_table.h"

#include <QRandomGenerator>
#include <QTest>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <latch>
#include <memory>
#include <vector>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

using ks::platform::ImageOp;
using ks::platform::PixelPath;
using ks::platform::RunImageOp;
using ks::platform::RunsOwnLoop;
namespace kernels = ks::platform::kernels;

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

// Smooth gradients under a little noise, as a photo's colours run; a see-through corner.
QImage Photo(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(5);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int noise = int(random.bounded(12));
            const int alpha = x < 20 && y < 20 ? 90 : 255;
            image.setPixel(x, y,
                           qPremultiply(qRgba(x * 230 / width + noise, y * 240 / height + noise,
                                              (x + y) * 200 / (width + height) + noise, alpha)));
        }
    }
    return image;
}

#if defined(__x86_64__)
// Whether the processor tells which register states are in use (XGETBV with ECX = 1) and
// has AVX.
bool TellsRegistersInUse()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid_count(0x0D, 1, &a, &b, &c, &d) || !(a & 4))
        return false;
    return __builtin_cpu_supports("avx");
}

// The upper halves of the vector registers (AVX and AVX-512 states) in use on this thread.
bool UpperHalvesInUse()
{
    unsigned low = 0, high = 0;
    asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    return (low & 0x44) != 0;
}

std::atomic<int> tilesMade{0};
std::atomic<int> tilesOnDirtyThreads{0};

int NoteRegisters(VipsRegion* out, void*, void*, void*, gboolean*)
{
    ++tilesMade;
    if (UpperHalvesInUse())
        ++tilesOnDirtyThreads;
    vips_region_black(out);
    return 0;
}
#endif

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
    // First, before any other test has started libvips' worker threads.
    void libvipsWorkersStartWithCleanVectorRegisters();
    void movesMatchQtsOwn_data();
    void movesMatchQtsOwn();
    void ownLoopsMatchTheirLibvipsForm_data();
    void ownLoopsMatchTheirLibvipsForm();
    void equalizeMatchesLibvips_data();
    void equalizeMatchesLibvips();
    void outlineAndEmbossMatchLibvips();
    void filterMatchesLibvips_data();
    void filterMatchesLibvips();
    void softenMatchesLibvips_data();
    void softenMatchesLibvips();
    void medianMatchesLibvips_data();
    void medianMatchesLibvips();
    void motionBlurMatchesTheLongWay_data();
    void motionBlurMatchesTheLongWay();
    void buttonizeMatchesTheLongWay_data();
    void buttonizeMatchesTheLongWay();
    void noiseHasTheStatisticsOfTheLongWay();
    void twentyFourBitsKeepsWhatHasNoAlpha();
    void warpsMatchLibvipsMapim_data();
    void warpsMatchLibvipsMapim();
    void colourDepthsMatchLibvipsPaletteFiles_data();
    void colourDepthsMatchLibvipsPaletteFiles();
    void anyAngleTurnMatchesLibvips_data();
    void anyAngleTurnMatchesLibvips();
    void loopsFinishWhenEveryThreadOfAPoolRunsThem_data();
    void loopsFinishWhenEveryThreadOfAPoolRunsThem();
    void aCancelledEffectStopsAtOnce_data();
    void aCancelledEffectStopsAtOnce();
};

void EffectPixelMovesTest::movesMatchQtsOwn_data()
{
    QTest::addColumn<QString>("move");
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("size");
    for (const char* move : {"rotate90", "rotate180", "rotate270", "flip", "mirror", "negative"}) {
        QTest::addRow("%s rgb32", move) << move << int(QImage::Format_RGB32) << QSize(203, 131);
        QTest::addRow("%s premultiplied", move)
            << move << int(QImage::Format_ARGB32_Premultiplied) << QSize(203, 131);
        // Large enough for libvips to work in several tiles on every core.
        QTest::addRow("%s large", move)
            << move << int(QImage::Format_ARGB32_Premultiplied) << QSize(1501, 1403);
    }
}

void EffectPixelMovesTest::movesMatchQtsOwn()
{
    QFETCH(QString, move);
    QFETCH(int, format);
    QFETCH(QSize, size);
    const QImage source = Noisy(size.width(), size.height(), QImage::Format(format));
    QImage ours, expected;
    if (move == QLatin1String("negative")) {
        ours = RunImageOp(ImageOp::Negative, {}, source);
        expected = source;
        expected.invertPixels();
    } else if (move == QLatin1String("flip")) {
        ours = RunImageOp(ImageOp::Flip, {}, source);
        expected = source.mirrored(false, true);
    } else if (move == QLatin1String("mirror")) {
        ours = RunImageOp(ImageOp::Mirror, {}, source);
        expected = source.mirrored(true, false);
    } else if (move == QLatin1String("rotate180")) {
        ours = RunImageOp(ImageOp::Rotate, {180.0}, source);
        expected = source.mirrored(true, true);
    } else {
        const double angle = move == QLatin1String("rotate90") ? 90 : 270;
        ours = RunImageOp(ImageOp::Rotate, {angle}, source);
        expected = source.transformed(QTransform().rotate(angle));
    }
    QVERIFY(SameBytes(ours, expected));
}

void EffectPixelMovesTest::ownLoopsMatchTheirLibvipsForm_data()
{
    QTest::addColumn<ImageOp>("op");
    QTest::addColumn<QList<double>>("args");
    QTest::addColumn<int>("tolerance"); // the largest difference of a byte, in levels
    QTest::addColumn<QSize>("size");
    // The soften and the motion blur round each sum exactly, where libvips' vector path rounds
    // its weights; the mosaic's whole blocks are averaged by Qt's scaler.
    const struct {
        const char* name;
        ImageOp op;
        QList<double> args;
        int tolerance;
    } rows[] = {
        {"emboss", ImageOp::Emboss, {}, 0},
        {"outline", ImageOp::Outline, {}, 0},
        {"equalize", ImageOp::Equalize, {}, 0},
        {"median", ImageOp::Median, {}, 0},
        {"matrix", ImageOp::Filter3x3, {-1, -1, -1, -1, 9, -1, -1, -1, -1, 1, 5}, 0},
        {"soften 1", ImageOp::Soften, {1}, 2},
        {"soften 4", ImageOp::Soften, {4}, 2},
        {"motion blur", ImageOp::MotionBlur, {2, -3, 2}, 2},
        {"mosaic", ImageOp::Mosaic, {1}, 1},
    };
    for (const auto& row : rows) {
        for (const QSize size : {QSize(203, 131), QSize(3, 70), QSize(70, 3)})
            QTest::addRow("%s %dx%d", row.name, size.width(), size.height())
                << row.op << row.args << row.tolerance << size;
    }
}

void EffectPixelMovesTest::ownLoopsMatchTheirLibvipsForm()
{
    QFETCH(ImageOp, op);
    QFETCH(QList<double>, args);
    QFETCH(int, tolerance);
    QFETCH(QSize, size);
    if (qEnvironmentVariableIntValue("KELBRIN_REFERENCE_PIXELS") == 1)
        QSKIP("every effect runs its libvips form");
    const QImage source = Noisy(size.width(), size.height(), QImage::Format_RGB32);
    QVERIFY(RunsOwnLoop(op, args, source));
    const QImage ours = RunImageOp(op, args, source);
    const QImage theirs = RunImageOp(op, args, source, PixelPath::Reference);
    QCOMPARE(ours.size(), source.size());
    QCOMPARE(theirs.size(), source.size());
    QCOMPARE(ours.format(), theirs.format());
    int largest = 0;
    for (int y = 0; y < ours.height(); ++y) {
        const uchar* a = ours.constScanLine(y);
        const uchar* b = theirs.constScanLine(y);
        for (int i = 0; i < ours.width() * 4; ++i)
            largest = std::max(largest, std::abs(a[i] - b[i]));
    }
    QVERIFY2(largest <= tolerance, qPrintable(QString::number(largest)));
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
    const QImage ours = RunImageOp(ImageOp::Equalize, {}, source);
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

void EffectPixelMovesTest::outlineAndEmbossMatchLibvips()
{
    QVERIFY(ks::platform::vipsbridge::Ready());
    // Smooth stretches (light), sharp steps (dark) and the picture's edges.
    QImage source(150, 141, QImage::Format_RGB32);
    QRandomGenerator random(5);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, x < 50 ? qRgb(x, y, x + y) : random.generate() | 0xFF000000u);
    const vips::VImage grey =
        vips::VImage::new_from_memory(const_cast<uchar*>(source.constBits()),
                                      size_t(source.sizeInBytes()), source.width(), source.height(),
                                      4, VIPS_FORMAT_UCHAR)
            .extract_band(0, vips::VImage::option()->set("n", 3))
            .bandmean();
    const vips::VImage laplacian =
        vips::VImage::new_matrixv(3, 3, -1.0, -1.0, -1.0, -1.0, 8.0, -1.0, -1.0, -1.0, -1.0);
    vips::VImage relief =
        vips::VImage::new_matrixv(3, 3, -1.0, -1.0, 0.0, -1.0, 0.0, 1.0, 0.0, 1.0, 1.0);
    relief.set("offset", 128.0);
    const struct {
        QImage ours;
        vips::VImage theirs;
    } effects[] = {
        {RunImageOp(ImageOp::Outline, {}, source),
         (255 - grey.conv(laplacian, vips::VImage::option()->set("precision", VIPS_PRECISION_FLOAT))
                        .abs() *
                    2)
             .cast(VIPS_FORMAT_UCHAR)},
        {RunImageOp(ImageOp::Emboss, {}, source),
         grey.conv(relief, vips::VImage::option()->set("precision", VIPS_PRECISION_INTEGER))
             .cast(VIPS_FORMAT_UCHAR)},
    };
    for (const auto& effect : effects) {
        QCOMPARE(effect.ours.size(), source.size());
        size_t length = 0;
        auto* theirs = static_cast<uchar*>(effect.theirs.write_to_memory(&length));
        QCOMPARE(qsizetype(length), qsizetype(source.width()) * source.height());
        int different = 0;
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                const uchar level = theirs[size_t(y) * size_t(source.width()) + size_t(x)];
                different += effect.ours.pixel(x, y) == qRgb(level, level, level) ? 0 : 1;
            }
        g_free(theirs);
        QCOMPARE(different, 0);
    }
}

void EffectPixelMovesTest::filterMatchesLibvips_data()
{
    QTest::addColumn<QList<double>>("args"); // nine weights, divisor, offset
    QTest::addColumn<QSize>("size");
    const QList<double> sharp{-1, -1, -1, -1, 9, -1, -1, -1, -1, 1, 5};
    QTest::newRow("the effect's") << sharp << QSize(203, 131);
    QTest::newRow("one column") << sharp << QSize(1, 5);
    QTest::newRow("two columns, one row") << sharp << QSize(2, 1);
    QTest::newRow("relief, offset 128")
        << QList<double>{-2, -1, 0, -1, 1, 1, 0, 1, 2, 0, 128} << QSize(64, 48);
    QTest::newRow("strong, clipped both ways")
        << QList<double>{3, -7, 3, -7, 20, -7, 3, -7, 3, 1, -40} << QSize(64, 48);
}

// A 3 x 3 filter with whole weights against libvips' integer convolution, edges included.
void EffectPixelMovesTest::filterMatchesLibvips()
{
    QFETCH(QList<double>, args);
    QFETCH(QSize, size);
    const QImage source = Noisy(size.width(), size.height(), QImage::Format_RGB32);
    const QImage ours = RunImageOp(ImageOp::Filter3x3, args, source);
    QCOMPARE(ours.size(), source.size());
    vips::VImage mask = vips::VImage::new_matrix(3, 3, args.mid(0, 9).toVector().data(), 9);
    mask.set("scale", 1.0);
    mask.set("offset", args.at(10));
    const vips::VImage filtered =
        vips::VImage::new_from_memory(const_cast<uchar*>(source.constBits()),
                                      size_t(source.sizeInBytes()), source.width(), source.height(),
                                      4, VIPS_FORMAT_UCHAR)
            .extract_band(0, vips::VImage::option()->set("n", 3))
            .conv(mask, vips::VImage::option()->set("precision", VIPS_PRECISION_INTEGER))
            .cast(VIPS_FORMAT_UCHAR);
    size_t length = 0;
    auto* theirs = static_cast<uchar*>(filtered.write_to_memory(&length));
    QCOMPARE(qsizetype(length), qsizetype(source.width()) * source.height() * 3);
    int different = 0;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const uchar* three = theirs + (size_t(y) * size_t(source.width()) + size_t(x)) * 3;
            different += ours.pixel(x, y) == qRgb(three[2], three[1], three[0]) ? 0 : 1;
        }
    g_free(theirs);
    QCOMPARE(different, 0);
}

void EffectPixelMovesTest::softenMatchesLibvips_data()
{
    QTest::addColumn<double>("level");
    QTest::addColumn<QSize>("size");
    QTest::newRow("level 1") << 1.0 << QSize(203, 131);
    QTest::newRow("level 3") << 3.0 << QSize(203, 131);
    QTest::newRow("level 3, wider than the picture") << 3.0 << QSize(5, 150);
    QTest::newRow("level 12, libvips itself") << 12.0 << QSize(37, 150);
}

void EffectPixelMovesTest::softenMatchesLibvips()
{
    // libvips' vector path works with weights rounded to fewer bits, so its levels may differ
    // from the exact integer sums by a step or two; edges, pieces and rows gone astray would
    // differ by far more.
    QFETCH(double, level);
    QFETCH(QSize, size);
    const QImage source = Noisy(size.width(), size.height(), QImage::Format_RGB32);
    const QImage ours = RunImageOp(ImageOp::Soften, {level}, source);
    QCOMPARE(ours.size(), source.size());
    const vips::VImage blurred =
        vips::VImage::new_from_memory(const_cast<uchar*>(source.constBits()),
                                      size_t(source.sizeInBytes()), source.width(), source.height(),
                                      4, VIPS_FORMAT_UCHAR)
            .gaussblur(0.8 * level);
    size_t length = 0;
    auto* theirs = static_cast<uchar*>(blurred.write_to_memory(&length));
    QCOMPARE(length, size_t(source.sizeInBytes()));
    int largest = 0;
    for (int y = 0; y < ours.height(); ++y) {
        const uchar* row = ours.constScanLine(y);
        const uchar* expected = theirs + size_t(y) * size_t(ours.width()) * 4;
        for (int i = 0; i < ours.width() * 4; ++i)
            largest = std::max(largest, std::abs(row[i] - expected[i]));
    }
    g_free(theirs);
    QVERIFY2(largest <= 2, qPrintable(QString::number(largest)));
}

void EffectPixelMovesTest::medianMatchesLibvips_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("several pieces") << QSize(203, 131);
    QTest::newRow("one column") << QSize(1, 5);
    QTest::newRow("two columns, one row") << QSize(2, 1);
}

void EffectPixelMovesTest::medianMatchesLibvips()
{
    QFETCH(QSize, size);
    const QImage source = Noisy(size.width(), size.height(), QImage::Format_RGB32);
    const QImage ours = RunImageOp(ImageOp::Median, {}, source);
    QCOMPARE(ours.size(), source.size());
    // Each byte against the middle of its nine, counted out here (the edges repeated)...
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            for (int c = 0; c < 4; ++c) {
                std::vector<int> nine;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        nine.push_back(source.constScanLine(std::clamp(
                            y + dy, 0,
                            size.height() - 1))[std::clamp(x + dx, 0, size.width() - 1) * 4 + c]);
                std::nth_element(nine.begin(), nine.begin() + 4, nine.end());
                QCOMPARE(int(ours.constScanLine(y)[x * 4 + c]), nine[4]);
            }
        }
    }
    // ... and against libvips' rank filter, which takes pictures of three pixels and more.
    if (size.width() < 3 || size.height() < 3)
        return;
    const vips::VImage middle =
        vips::VImage::new_from_memory(const_cast<uchar*>(source.constBits()),
                                      size_t(source.sizeInBytes()), source.width(), source.height(),
                                      4, VIPS_FORMAT_UCHAR)
            .rank(3, 3, 4);
    QImage theirs(source.size(), source.format());
    middle.write(vips::VImage::new_from_memory(theirs.bits(), size_t(theirs.sizeInBytes()),
                                               theirs.width(), theirs.height(), 4,
                                               VIPS_FORMAT_UCHAR));
    QVERIFY(SameBytes(ours, theirs));
}

void EffectPixelMovesTest::motionBlurMatchesTheLongWay_data()
{
    QTest::addColumn<QList<double>>("args"); // x and y step, steps
    QTest::addColumn<QSize>("size");
    QTest::newRow("down and right, the menu's") << QList<double>{2, -3, 2} << QSize(203, 131);
    QTest::newRow("left only") << QList<double>{-5, 0, 1} << QSize(203, 131);
    QTest::newRow("longer than the picture") << QList<double>{0, 10, 3} << QSize(40, 20);
    QTest::newRow("the longest") << QList<double>{50, 50, 1} << QSize(90, 131);
}

void EffectPixelMovesTest::motionBlurMatchesTheLongWay()
{
    // Against the libvips convolution, which a see-through pixel in a corner sends the
    // picture through; its levels may differ from the exact sums by a step or two.
    QFETCH(QList<double>, args);
    QFETCH(QSize, size);
    const QImage source = Noisy(size.width(), size.height(), QImage::Format_ARGB32_Premultiplied);
    QImage faint = source;
    faint.setPixel(0, 0, qRgba(0, 0, 0, 0));
    const QImage ours = RunImageOp(ImageOp::MotionBlur, args, source);
    const QImage theirs =
        RunImageOp(ImageOp::MotionBlur, args, faint).convertToFormat(ours.format());
    QCOMPARE(ours.size(), source.size());
    QCOMPARE(theirs.size(), source.size());
    const int reach = int(std::max(std::abs(args[0]), std::abs(args[1])) * args[2]);
    int largest = 0;
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            if (x <= reach && y <= reach)
                continue; // near the see-through pixel
            const QRgb a = ours.pixel(x, y), b = theirs.pixel(x, y);
            largest =
                std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        }
    }
    QVERIFY2(largest <= 2, qPrintable(QString::number(largest)));
}

void EffectPixelMovesTest::buttonizeMatchesTheLongWay_data()
{
    QTest::addColumn<QList<double>>("args"); // raised, bevel, share in percent
    QTest::newRow("raised") << QList<double>{1, 9, 30};
    QTest::newRow("sunk") << QList<double>{0, 9, 30};
    QTest::newRow("widest bevel") << QList<double>{1, 500, 75};
}

void EffectPixelMovesTest::buttonizeMatchesTheLongWay()
{
    // One see-through pixel in the bevel sends the picture through libvips; every other pixel
    // must come out the same to the byte.
    QFETCH(QList<double>, args);
    const QImage opaque = Noisy(97, 70, QImage::Format_ARGB32);
    QImage faint = opaque;
    faint.setPixel(0, 0, qRgba(0, 0, 0, 0));
    const QImage shortWay = RunImageOp(ImageOp::Buttonize, args, opaque);
    const QImage longWay = RunImageOp(ImageOp::Buttonize, args, faint);
    QCOMPARE(shortWay.size(), opaque.size());
    QCOMPARE(longWay.size(), opaque.size());
    int different = 0, changed = 0;
    for (int y = 0; y < opaque.height(); ++y)
        for (int x = 0; x < opaque.width(); ++x) {
            if (x == 0 && y == 0)
                continue;
            different += shortWay.pixel(x, y) == longWay.pixel(x, y) ? 0 : 1;
            changed += shortWay.pixel(x, y) == opaque.pixel(x, y) ? 0 : 1;
        }
    QCOMPARE(different, 0);
    QVERIFY(changed > 0);
    // A see-through middle is copied as it is, by the short way.
    QImage hole = opaque.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    hole.setPixel(48, 35, qRgba(10, 20, 30, 40));
    const QImage holed = RunImageOp(ImageOp::Buttonize, args, hole);
    QCOMPARE(holed.pixel(48, 35), hole.pixel(48, 35));
    QCOMPARE(holed.pixel(1, 1), RunImageOp(ImageOp::Buttonize, args, opaque)
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                    .pixel(1, 1));
}

namespace {

struct NoiseFigures {
    double share = 0;     // of the pixels changed
    double deviation = 0; // of the colour levels changed, from grey 128
};

NoiseFigures Measure(const QImage& noisy, const QImage& grey)
{
    const QImage plain = noisy.convertToFormat(QImage::Format_ARGB32);
    int changed = 0;
    double squares = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb pixel = plain.pixel(x, y);
            if (pixel == grey.pixel(x, y))
                continue;
            ++changed;
            for (int level : {qRed(pixel), qGreen(pixel), qBlue(pixel)})
                squares += (level - 128.0) * (level - 128.0);
        }
    return {double(changed) / (plain.width() * plain.height()),
            changed ? std::sqrt(squares / (3.0 * changed)) : 0.0};
}

} // namespace

void EffectPixelMovesTest::noiseHasTheStatisticsOfTheLongWay()
{
    // Mid grey leaves room for the noise without clipping. One see-through pixel sends the
    // picture through libvips' noise: both ways change about the same share of pixels by about
    // the same amount, and the short way gives the same result every time.
    QImage grey(300, 200, QImage::Format_ARGB32_Premultiplied);
    grey.fill(qRgb(128, 128, 128));
    QImage faint = grey;
    faint.setPixel(0, 0, qRgba(0, 0, 0, 0));
    const QList<double> args{10, 20}; // percent of the pixels, standard deviation
    const QImage shortWay = RunImageOp(ImageOp::Noise, args, grey);
    QVERIFY(SameBytes(RunImageOp(ImageOp::Noise, args, grey), shortWay));
    const NoiseFigures ours = Measure(shortWay, grey);
    const NoiseFigures theirs = Measure(RunImageOp(ImageOp::Noise, args, faint), grey);
    QVERIFY2(std::abs(ours.share - 0.10) < 0.01 && std::abs(theirs.share - 0.10) < 0.01,
             qPrintable(QStringLiteral("%1 %2").arg(ours.share).arg(theirs.share)));
    QVERIFY2(std::abs(ours.deviation - 20) < 1.5 && std::abs(theirs.deviation - 20) < 1.5,
             qPrintable(QStringLiteral("%1 %2").arg(ours.deviation).arg(theirs.deviation)));
}

void EffectPixelMovesTest::twentyFourBitsKeepsWhatHasNoAlpha()
{
    // Nothing to do: the same picture comes back, sharing its pixels.
    const QImage plain = Noisy(100, 70, QImage::Format_RGB32);
    QCOMPARE(RunImageOp(ImageOp::ColourDepth, {24.0}, plain).cacheKey(), plain.cacheKey());
    // Opaque with an alpha band: the same bytes without it.
    const QImage opaque = plain.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage flat = RunImageOp(ImageOp::ColourDepth, {24.0}, opaque);
    QVERIFY(SameBytes(flat, plain));
    // It shares the opaque picture's pixels; a write to either must not reach the other.
    QImage source = opaque;
    flat.setPixel(0, 0, qRgb(1, 2, 3));
    source.setPixel(1, 0, qRgb(4, 5, 6));
    QCOMPARE(flat.pixel(1, 0), plain.pixel(1, 0));
    QCOMPARE(opaque.pixel(0, 0), plain.pixel(0, 0));
    QCOMPARE(source.pixel(0, 0), plain.pixel(0, 0));
    flat.setPixel(0, 0, plain.pixel(0, 0));
    // One see-through pixel (in the last rows) still lands on white.
    QImage faint = opaque;
    faint.setPixel(99, 69, qRgba(0, 0, 0, 0));
    const QImage flattened = RunImageOp(ImageOp::ColourDepth, {24.0}, faint);
    QCOMPARE(flattened.format(), QImage::Format_RGB32);
    QCOMPARE(flattened.pixel(99, 69), qRgb(255, 255, 255));
    QCOMPARE(flattened.pixel(0, 0), plain.pixel(0, 0));
}

void EffectPixelMovesTest::warpsMatchLibvipsMapim_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QSize>("size");
    for (const char* word : {"ripple", "twist", "swirl"}) {
        QTest::addRow("%s", word) << QString::fromLatin1(word) << QSize(301, 203);
        QTest::addRow("%s, one row", word) << QString::fromLatin1(word) << QSize(90, 1);
        QTest::addRow("%s, 3 x 2", word) << QString::fromLatin1(word) << QSize(3, 2);
    }
}

// Our loop over 32-bit pixels against libvips' mapim over the same coordinates (the
// reference path): bilinear in 1/256 steps against libvips' own rounding, so a
// level apart at most, and the same pixels taken from the edges.
void EffectPixelMovesTest::warpsMatchLibvipsMapim()
{
    QFETCH(QString, word);
    QFETCH(QSize, size);
    const pixmoor::EffectRow* row = pixmoor::FindEffect(word);
    pixmoor::EffectInputs inputs;
    const QList<double> args = pixmoor::EffectArguments(*row, inputs);
    const QImage photo =
        Photo(size.width(), size.height() + 30).copy(0, 30, size.width(), size.height());
    const QImage pixels = photo.convertToFormat(QImage::Format_RGB32);
    QVERIFY(ks::platform::RunsOwnLoop(row->op, args, pixels));
    const QImage ours = RunImageOp(row->op, args, pixels).convertToFormat(QImage::Format_RGB32);
    const QImage theirs = RunImageOp(row->op, args, pixels, ks::platform::PixelPath::Reference)
                              .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(ours.size(), size);
    QCOMPARE(theirs.size(), size);
    int apart = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb a = ours.pixel(x, y), b = theirs.pixel(x, y);
            apart = std::max({apart, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    QVERIFY2(apart <= 1, qPrintable(QString::number(apart)));
}

void EffectPixelMovesTest::colourDepthsMatchLibvipsPaletteFiles_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<QImage>("picture");
    const QImage photo = Photo(301, 203);
    for (int bits : {1, 4, 8}) {
        QTest::addRow("%d-bit", bits) << bits << photo;
        QTest::addRow("%d-bit opaque", bits)
            << bits << photo.copy(0, 30, 301, 173).convertToFormat(QImage::Format_RGB32);
    }
}

void EffectPixelMovesTest::colourDepthsMatchLibvipsPaletteFiles()
{
    // The quantiser called directly, against a PNG palette file written by libvips with its
    // defaults (the same quantiser, colours and dithering) and read back.
    QFETCH(int, bits);
    QFETCH(QImage, picture);
    const QImage flat = RunImageOp(ImageOp::ColourDepth, {24.0}, picture);
    vips::VImage rgb = ks::platform::vipsbridge::FromQImage(flat).extract_band(
        0, vips::VImage::option()->set("n", 3));
    if (bits == 1)
        rgb = rgb.colourspace(VIPS_INTERPRETATION_B_W);
    void* buffer = nullptr;
    size_t length = 0;
    rgb.write_to_buffer(".png", &buffer, &length,
                        vips::VImage::option()
                            ->set("palette", true)
                            ->set("colours", 1 << bits)
                            ->set("bitdepth", bits)
                            ->set("dither", 1.0));
    const QImage file = QImage::fromData(static_cast<const uchar*>(buffer), int(length), "PNG");
    g_free(buffer);
    QVERIFY(!file.isNull());

    const QImage ours = RunImageOp(ImageOp::ColourDepth, {double(bits)}, picture);
    QCOMPARE(ours.format(), file.format());
    QCOMPARE(ours.colorTable(), file.colorTable());
    QVERIFY(ours.colorCount() <= 1 << bits);
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x)
            QCOMPARE(ours.pixelIndex(x, y), file.pixelIndex(x, y));
}

void EffectPixelMovesTest::anyAngleTurnMatchesLibvips_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<QSize>("size");
    QTest::newRow("45, wide") << 45.0 << QSize(203, 131);
    QTest::newRow("10, tall") << 10.0 << QSize(90, 170);
    QTest::newRow("200") << 200.0 << QSize(160, 120);
    QTest::newRow("-30") << -30.0 << QSize(161, 121);
    QTest::newRow("1") << 1.0 << QSize(300, 40);
}

// Our bilinear turn: the canvas libvips' rotate makes, white outside the picture, and at the
// right angles exactly the quarter and half turns (which fixes its direction and centre), the
// interpolation weights falling on whole pixels there.
void EffectPixelMovesTest::anyAngleTurnMatchesLibvips()
{
    QFETCH(double, angle);
    QFETCH(QSize, size);
    const QImage source = Photo(size.width(), size.height());
    const QImage ours = RunImageOp(ImageOp::Rotate, {angle}, source);
    const vips::VImage rotated =
        vips::VImage::new_from_memory(const_cast<uchar*>(source.constBits()),
                                      size_t(source.sizeInBytes()), source.width(), source.height(),
                                      4, VIPS_FORMAT_UCHAR)
            .rotate(std::fmod(angle + 360.0, 360.0));
    QCOMPARE(ours.size(), QSize(rotated.width(), rotated.height()));
    if (std::abs(std::remainder(angle, 90.0)) > 5) { // else the corners touch the picture
        QCOMPARE(ours.pixel(0, 0), 0xFFFFFFFFu);
        QCOMPARE(ours.pixel(ours.width() - 1, ours.height() - 1), 0xFFFFFFFFu);
    }
    // The middle pixel shows the middle of the picture.
    const QColor middle = ours.pixelColor(ours.width() / 2, ours.height() / 2);
    const QColor expected = source.pixelColor(source.width() / 2, source.height() / 2);
    QVERIFY(std::abs(middle.red() - expected.red()) <= 16);
    QVERIFY(std::abs(middle.blue() - expected.blue()) <= 16);

    QVERIFY(RunsOwnLoop(ImageOp::Rotate, {angle}, source));
    const QImage reference = RunImageOp(ImageOp::Rotate, {angle}, source, PixelPath::Reference);
    QCOMPARE(reference.size(), ours.size());
    QVERIFY(SameBytes(kernels::RotateAnyAngle(source, 90),
                      RunImageOp(ImageOp::Rotate, {90.0}, source)));
    QVERIFY(SameBytes(kernels::RotateAnyAngle(source, 270),
                      RunImageOp(ImageOp::Rotate, {270.0}, source)));
    QVERIFY(SameBytes(kernels::RotateAnyAngle(source, -180),
                      RunImageOp(ImageOp::Rotate, {180.0}, source)));
}

void EffectPixelMovesTest::libvipsWorkersStartWithCleanVectorRegisters()
{
#if defined(__x86_64__)
    if (!TellsRegistersInUse())
        QSKIP("the processor does not tell which registers are in use");
    const QImage picture = Noisy(640, 480, QImage::Format_RGB32);
    QVERIFY(ks::platform::vipsbridge::Ready()); // libvips started, no worker thread yet
    // The upper halves in use on this thread, as starting a process can leave them; libvips'
    // worker threads started by the effect below inherit that unless it is cleared.
    asm volatile("vpcmpeqd %%ymm0, %%ymm0, %%ymm0" ::: "xmm0");
    QVERIFY(UpperHalvesInUse());
    QVERIFY(!RunImageOp(ImageOp::Ripple, {10, 2, 0}, picture).isNull());
    // A picture made tile by tile on those workers notes each tile's registers.
    VipsImage* image = vips_image_new();
    vips_image_init_fields(image, 640, 480, 1, VIPS_FORMAT_UCHAR, VIPS_CODING_NONE,
                           VIPS_INTERPRETATION_B_W, 1, 1);
    QCOMPARE(vips_image_pipelinev(image, VIPS_DEMAND_STYLE_SMALLTILE, nullptr), 0);
    QCOMPARE(vips_image_generate(image, nullptr, NoteRegisters, nullptr, nullptr, nullptr), 0);
    double mean = -1;
    QCOMPARE(vips_avg(image, &mean, nullptr), 0);
    g_object_unref(image);
    QVERIFY(tilesMade > 0);
    QCOMPARE(tilesOnDirtyThreads.load(), 0);
#else
    QSKIP("x86-64 only");
#endif
}

void EffectPixelMovesTest::aCancelledEffectStopsAtOnce_data()
{
    QTest::addColumn<ImageOp>("op");
    QTest::addColumn<QList<double>>("args");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<PixelPath>("path");
    QTest::addColumn<bool>("ownLoop");
    const QList<double> twist{4, 3};
    QTest::newRow("twist, own loop")
        << ImageOp::Twist << twist << QImage::Format_RGB32 << PixelPath::Usual << true;
    QTest::newRow("equalize, own loop of two passes")
        << ImageOp::Equalize << QList<double>{} << QImage::Format_RGB32 << PixelPath::Usual << true;
    QTest::newRow("twist, libvips on the stored bytes")
        << ImageOp::Twist << twist << QImage::Format_RGB32 << PixelPath::Reference << false;
    QTest::newRow("soften, libvips on straight colours")
        << ImageOp::Soften << QList<double>{3} << QImage::Format_RGB888 << PixelPath::Reference
        << false;
}

void EffectPixelMovesTest::aCancelledEffectStopsAtOnce()
{
    QFETCH(ImageOp, op);
    QFETCH(QList<double>, args);
    QFETCH(QImage::Format, format);
    QFETCH(PixelPath, path);
    QFETCH(bool, ownLoop);
    const QImage source = Noisy(1500, 1000, QImage::Format_RGB32).convertToFormat(format);
    QCOMPARE(path == PixelPath::Usual && RunsOwnLoop(op, args, source), ownLoop);

    // Left alone, the work reports its way to the end.
    ks::platform::EffectProgress running;
    const QImage whole = RunImageOp(op, args, source, path, &running);
    QVERIFY(!whole.isNull());
    QVERIFY2(running.permille > 500, qPrintable(QString::number(running.permille)));

    // Cancelled, it gives up before most of the picture is worked out, and gives nothing.
    ks::platform::EffectProgress cancelled;
    cancelled.cancelled = true;
    QVERIFY(RunImageOp(op, args, source, path, &cancelled).isNull());
    QVERIFY2(cancelled.permille < 500, qPrintable(QString::number(cancelled.permille)));
    // Nothing of it is left over for the next run on this thread.
    QVERIFY(SameBytes(RunImageOp(op, args, source, path), whole));
}

QTEST_MAIN(EffectPixelMovesTest)
void EffectPixelMovesTest::loopsFinishWhenEveryThreadOfAPoolRunsThem_data()
{
    QTest::addColumn<bool>("ownPool"); // the loops' own pool, else Qt's global one
    QTest::addColumn<ImageOp>("op");
    QTest::newRow("median, Qt's pool") << false << ImageOp::Median;
    QTest::newRow("soften, Qt's pool") << false << ImageOp::Soften;
    QTest::newRow("median, own pool") << true << ImageOp::Median;
    QTest::newRow("soften, own pool") << true << ImageOp::Soften;
}

void EffectPixelMovesTest::loopsFinishWhenEveryThreadOfAPoolRunsThem()
{
    QFETCH(bool, ownPool);
    QFETCH(ImageOp, op);
    // Effects on every thread of a pool at once: helpers the loops queue to it never start
    // until an effect ends, so no effect may wait for them.
    QThreadPool& pool = ownPool ? kernels::PixelPool() : *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    struct Shared {
        explicit Shared(int threads) : allBusy(threads) {}
        std::latch allBusy;
        QImage source = Noisy(300, 400, QImage::Format_RGB32);
        QImage expected;
        std::atomic<int> finished{0};
        std::atomic<int> right{0};
    };
    const auto shared = std::make_shared<Shared>(threads);
    shared->expected = RunImageOp(op, {1}, shared->source);
    QVERIFY(!shared->expected.isNull());
    for (int i = 0; i < threads; ++i) {
        pool.start([shared, op] {
            shared->allBusy.arrive_and_wait();
            if (SameBytes(RunImageOp(op, {1}, shared->source), shared->expected))
                ++shared->right;
            ++shared->finished;
        });
    }
    QTRY_COMPARE_WITH_TIMEOUT(shared->finished.load(), threads, 120000);
    QCOMPARE(shared->right.load(), threads);
}

#include "effect_loops_test.moc"
