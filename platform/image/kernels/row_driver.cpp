/*
 * Gives the pixel loops their shared setup: how many cores OnEveryCore deals work over, the pool
 * its helpers use, a per-thread pointer to the effect being run, the vector switch read once, and
 * blank pictures that carry a source's format and metadata.
 */
#include "row_driver.h"

#include <QColorSpace>
#include <thread>

namespace ks::platform::kernels {

int Cores()
{
    // hardware_concurrency gives 0 when unknown, so the clamp keeps at least one core; sixteen
    // reported threads give eight.
    return std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
}

QThreadPool& PixelPool()
{
    // The threads stay for the next effect instead of being made each time.
    static QThreadPool pool;
    return pool;
}

EffectProgress*& RunningEffect()
{
    // Each thread has its own pointer, so pool helpers see null; OnEveryCore therefore reads it on
    // the calling thread.
    thread_local EffectProgress* effect = nullptr;
    return effect;
}

bool VectorLoops()
{
    // Unset reads as 0, keeping the vector forms.
    static const bool vector = qEnvironmentVariableIntValue("KELBRIN_NO_VECTOR") != 1;
    return vector;
}

bool Stored32(const QImage& image)
{
    const QImage::Format format = image.format();
    return !image.isNull() && (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                               format == QImage::Format_ARGB32_Premultiplied);
}

QImage Like(const QImage& source, int width, int height)
{
    QImage image(width, height, source.format());
    if (image.isNull())
        return image;
    image.setDotsPerMeterX(source.dotsPerMeterX());
    image.setDotsPerMeterY(source.dotsPerMeterY());
    image.setDevicePixelRatio(source.devicePixelRatio());
    image.setColorSpace(source.colorSpace());
    for (const QString& key : source.textKeys())
        image.setText(key, source.text(key));
    return image;
}

} // namespace ks::platform::kernels
