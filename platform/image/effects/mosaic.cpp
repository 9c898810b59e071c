#include "mosaic.h"

#include <algorithm>

namespace ks::platform::mosaic {

using vips::VImage;

namespace {

int BlockSize(double level)
{
    return 2 + 2 * std::max(1, int(level));
}

int Blocks(int length, int block)
{
    return (length + block - 1) / block;
}

// The averages, one pixel a block: the picture padded with copies of its edge pixels to whole
// blocks, shrunk across first (shrinking down first hands the threads tall strips and runs
// far slower).
VImage Averages(const VImage& in, int block)
{
    const VImage padded =
        in.embed(0, 0, Blocks(in.width(), block) * block, Blocks(in.height(), block) * block,
                 VImage::option()->set("extend", VIPS_EXTEND_COPY));
    return padded.shrinkh(block).shrinkv(block);
}

// Made once: enlarging straight from the averages would work them out again for every tile.
VImage Enlarged(const VImage& averages, int block, int width, int height)
{
    return averages.copy_memory().zoom(block, block).crop(0, 0, width, height);
}

} // namespace

VImage Mosaic(const VImage& in, double level)
{
    const int block = BlockSize(level);
    return Enlarged(Averages(in, block), block, in.width(), in.height());
}

VImage MosaicOfStored(const QImage& source, const VImage& in, double level, QImage& small)
{
    const int block = BlockSize(level);
    const int width = source.width();
    const int height = source.height();
    const int across = width / block;
    const int down = height / block;
    if ((source.format() != QImage::Format_RGB32 &&
         source.format() != QImage::Format_ARGB32_Premultiplied) ||
        across == 0 || down == 0)
        return {};
    const QImage whole(source.constBits(), across * block, down * block, source.bytesPerLine(),
                       source.format());
    small = whole.scaled(across, down, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (small.format() != source.format())
        small = small.convertToFormat(source.format());
    if (small.isNull() || small.bytesPerLine() != across * 4)
        return {};
    VImage averages = VImage::new_from_memory(small.bits(), size_t(small.sizeInBytes()), across,
                                              down, 4, VIPS_FORMAT_UCHAR);
    const int acrossAll = Blocks(width, block);
    const int downAll = Blocks(height, block);
    if (acrossAll > across || downAll > down) {
        // The cut blocks: libvips on the edge strips alone.
        const VImage edges = Averages(in, block);
        averages = averages.embed(0, 0, acrossAll, downAll);
        if (acrossAll > across)
            averages = averages.insert(edges.crop(across, 0, 1, downAll), across, 0);
        if (downAll > down)
            averages = averages.insert(edges.crop(0, down, acrossAll, 1), 0, down);
    }
    return Enlarged(averages, block, width, height);
}

} // namespace ks::platform::mosaic
