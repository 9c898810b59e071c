/*
 * Shared pieces of the pixel loops: how many cores they use, the pool their helper threads run on,
 * and new pictures that take their source's pixel format, resolution, device pixel ratio, colour
 * space and text.
 */
#include "image_pixel_work.h"

#include "image_new_picture.h"

#include <QColorSpace>
#include <thread>

namespace ks::platform::moves {

int Cores()
{
    // hardware_concurrency() may report 0 when it cannot tell, so at least one core is used; more
    // than eight never are.
    return std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
}

QThreadPool& PixelPool()
{
    // The threads stay for the next effect instead of being made each time.
    static QThreadPool pool;
    return pool;
}

QImage Like(const QImage& source, int width, int height)
{
    QImage image = NewPicture(width, height, source.format());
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

} // namespace ks::platform::moves
