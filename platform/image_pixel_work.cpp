#include "image_pixel_work.h"

#include "image_new_picture.h"

#include <QColorSpace>
#include <cstdlib>
#include <limits>
#include <sys/mman.h>
#include <thread>

namespace ks::platform::moves {

namespace {

void FreePicture(void* memory)
{
    std::free(memory);
}

} // namespace

int Cores()
{
    return std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
}

QImage NewPicture(int width, int height, QImage::Format format)
{
    constexpr size_t HugePage = size_t(2) << 20;
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (width <= 0 || height <= 0 || (depth != 32 && depth != 8))
        return QImage(width, height, format);
    // Rows of whole 32-bit words, as Qt lays them out.
    const qsizetype bytesPerLine = (qsizetype(width) * (depth / 8) + 3) & ~qsizetype(3);
    const size_t bytes = size_t(bytesPerLine) * size_t(height);
    if (bytes < 4 * HugePage || bytesPerLine > std::numeric_limits<int>::max() / 2)
        return QImage(width, height, format);
    const size_t whole = (bytes + HugePage - 1) / HugePage * HugePage;
    void* memory = std::aligned_alloc(HugePage, whole);
    if (!memory)
        return {};
    madvise(memory, whole, MADV_HUGEPAGE); // a hint: without it, ordinary pages
    QImage image(static_cast<uchar*>(memory), width, height, bytesPerLine, format, FreePicture,
                 memory);
    if (image.isNull())
        std::free(memory);
    return image;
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
