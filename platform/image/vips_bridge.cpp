#include "vips_bridge.h"

#include "effect_progress.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <tiffio.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace ks::platform::vipsbridge {
namespace {

std::atomic<TIFFErrorHandler> tiffErrorHandler{nullptr};
std::atomic<TIFFErrorHandler> tiffWarningHandler{nullptr};

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) void ZeroUpperHalves()
{
    _mm256_zeroupper();
}
#endif

// Called on libvips' worker threads, once per tile or so.
void OnEval(VipsImage* image, VipsProgress* progress, gpointer data)
{
    auto* effect = static_cast<EffectProgress*>(data);
    effect->permille = std::clamp(progress->percent, 0, 100) * 10;
    if (effect->cancelled)
        vips_image_set_kill(image, TRUE);
}

} // namespace

void CleanVectorState()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        ZeroUpperHalves();
#endif
}

bool Ready()
{
    CleanVectorState();
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        const QByteArray name = QCoreApplication::applicationName().toUtf8();
        ready = vips_init(name.isEmpty() ? "kelbrin" : name.constData()) == 0;
        // libtiff's own: libvips sets its handlers whenever it opens a TIFF.
        tiffErrorHandler = TIFFSetErrorHandler(nullptr);
        TIFFSetErrorHandler(tiffErrorHandler);
        tiffWarningHandler = TIFFSetWarningHandler(nullptr);
        TIFFSetWarningHandler(tiffWarningHandler);
        if (ready) {
            // Images live in QImages; vips' operation cache would only hold a second copy.
            vips_cache_set_max_mem(32 * 1024 * 1024);
            vips_cache_set_max(50);
        }
    });
    return ready;
}

void RestoreTiffHandlers()
{
    if (!Ready())
        return;
    TIFFSetErrorHandler(tiffErrorHandler);
    TIFFSetWarningHandler(tiffWarningHandler);
}

void WatchWrite(const vips::VImage& target, EffectProgress* effect)
{
    if (!effect)
        return;
    // The target is made for one write and gone after it, so the handler goes with it.
    vips_image_set_progress(target.get_image(), TRUE);
    g_signal_connect(target.get_image(), "eval", G_CALLBACK(OnEval), effect);
}

QImage ToQImage(vips::VImage image, EffectProgress* effect)
{
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB &&
        image.interpretation() != VIPS_INTERPRETATION_B_W) {
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    }
    if (image.format() != VIPS_FORMAT_UCHAR) {
        // 16-bit and float images: colourspace() leaves them scaled to their own range.
        if (image.format() == VIPS_FORMAT_USHORT)
            image = (image / 256.0).cast(VIPS_FORMAT_UCHAR);
        else
            image = image.cast(VIPS_FORMAT_UCHAR);
    }
    const int bands = image.bands();
    if (bands == 1 || bands == 2) {
        // Grey with or without alpha: spread the grey band over red, green and blue.
        vips::VImage grey = image.extract_band(0);
        vips::VImage rgb = grey.bandjoin(grey).bandjoin(grey);
        image = bands == 2 ? rgb.bandjoin(image.extract_band(1)) : rgb;
    } else if (bands > 4) {
        image = image.extract_band(0, vips::VImage::option()->set("n", 4));
    }
    if (image.bands() == 3)
        image = image.bandjoin_const({255});

    // libvips writes straight into the QImage, which is then premultiplied in place: no
    // second copy of the pixels at any time.
    const int width = image.width();
    const int height = image.height();
    QImage result(width, height, QImage::Format_RGBA8888);
    if (result.isNull())
        return {};
    vips::VImage target = vips::VImage::new_from_memory(result.bits(), size_t(result.sizeInBytes()),
                                                        width, height, 4, VIPS_FORMAT_UCHAR);
    if (result.bytesPerLine() != width * 4)
        return {};
    WatchWrite(target, effect);
    image.write(target);
    result.convertTo(QImage::Format_ARGB32_Premultiplied);
    return result;
}

vips::VImage FromQImage(const QImage& source)
{
    // The vips image owns a copy: copy_memory() would hand back the wrapped QImage pixels
    // themselves, to be read after the QImage has gone. Converted a band of rows at a time,
    // so that no whole second copy is made on the way.
    const int width = source.width();
    const int height = source.height();
    const size_t rowBytes = size_t(width) * 4;
    auto* pixels = static_cast<uchar*>(g_malloc(rowBytes * size_t(height)));
    const bool palette = !source.colorTable().isEmpty();
    const QImage whole = palette ? source.convertToFormat(QImage::Format_RGBA8888) : QImage();
    constexpr int kBand = 64;
    for (int top = 0; top < height; top += kBand) {
        const int rows = std::min(kBand, height - top);
        QImage converted;
        if (palette) {
            converted = whole.copy(0, top, width, rows);
        } else {
            const QImage band(source.constScanLine(top), width, rows, source.bytesPerLine(),
                              source.format());
            converted = band.convertToFormat(QImage::Format_RGBA8888);
        }
        for (int y = 0; y < rows; ++y)
            memcpy(pixels + size_t(top + y) * rowBytes, converted.constScanLine(y), rowBytes);
    }
    vips::VImage owned = vips::VImage::new_from_memory_steal(pixels, rowBytes * size_t(height),
                                                             width, height, 4, VIPS_FORMAT_UCHAR);
    return owned.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

QString LastError(const vips::VError& error)
{
    return QString::fromUtf8(error.what()).trimmed();
}

} // namespace ks::platform::vipsbridge
