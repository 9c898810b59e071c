#include "imaging_vips.h"

#include <QCoreApplication>
#include <atomic>
#include <cstring>
#include <mutex>
#include <tiffio.h>

namespace ks::platform::vipsbridge {
namespace {

std::atomic<TIFFErrorHandler> tiffErrorHandler{nullptr};
std::atomic<TIFFErrorHandler> tiffWarningHandler{nullptr};

} // namespace

bool Ready()
{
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

QImage ToQImage(vips::VImage image)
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

    size_t length = 0;
    void* pixels = image.write_to_memory(&length);
    if (!pixels)
        return {};
    const int width = image.width();
    const int height = image.height();
    QImage wrapped(static_cast<const uchar*>(pixels), width, height, width * 4,
                   QImage::Format_RGBA8888);
    QImage result = wrapped.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    g_free(pixels);
    return result;
}

vips::VImage FromQImage(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    // The vips image owns a copy: copy_memory() would hand back the wrapped QImage pixels
    // themselves, to be read after the QImage has gone.
    const size_t length = size_t(image.width()) * size_t(image.height()) * 4;
    auto* pixels = static_cast<uchar*>(g_malloc(length));
    for (int y = 0; y < image.height(); ++y)
        memcpy(pixels + size_t(y) * size_t(image.width()) * 4, image.constScanLine(y),
               size_t(image.width()) * 4);
    vips::VImage owned = vips::VImage::new_from_memory_steal(pixels, length, image.width(),
                                                             image.height(), 4, VIPS_FORMAT_UCHAR);
    return owned.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

QString LastError(const vips::VError& error)
{
    return QString::fromUtf8(error.what()).trimmed();
}

} // namespace ks::platform::vipsbridge
