#include "tga_reader.h"

namespace ks::platform {
namespace {

constexpr qsizetype kHeaderBytes = 18;

quint32 byteAt(QByteArrayView bytes, qsizetype at)
{
    return at < bytes.size() ? quint8(bytes[at]) : 0;
}

quint32 wordAt(QByteArrayView bytes, qsizetype at)
{
    return byteAt(bytes, at) | (byteAt(bytes, at + 1) << 8);
}

} // namespace

bool IsGreyAlphaTga(QByteArrayView bytes)
{
    const quint32 type = byteAt(bytes, 2);
    const quint32 mapType = byteAt(bytes, 1);
    return bytes.size() > kHeaderBytes && (type == 3 || type == 11) && mapType <= 1 &&
           byteAt(bytes, 16) == 16;
}

QSize GreyAlphaTgaSize(QByteArrayView bytes)
{
    return QSize(int(wordAt(bytes, 12)), int(wordAt(bytes, 14)));
}

QImage ReadGreyAlphaTga(QByteArrayView bytes)
{
    if (!IsGreyAlphaTga(bytes))
        return {};
    const QSize size = GreyAlphaTgaSize(bytes);
    const qsizetype width = size.width(), height = size.height();
    if (width <= 0 || height <= 0)
        return {};
    // The image-ID field and a colour map (which grey pixels do not use) come first.
    const qsizetype mapBytes =
        byteAt(bytes, 1) == 1 ? qsizetype(wordAt(bytes, 5)) * ((byteAt(bytes, 7) + 7) / 8) : 0;
    qsizetype at = kHeaderBytes + byteAt(bytes, 0) + mapBytes;

    // Bit 5 of the descriptor: rows stored top first (else bottom first); bit 4: columns
    // stored right first.
    const quint32 descriptor = byteAt(bytes, 17);
    const bool topFirst = descriptor & 0x20;
    const bool rightFirst = descriptor & 0x10;
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    qsizetype row = 0, column = 0;
    QRgb* line = nullptr;
    const auto put = [&](const uchar* pixel) {
        if (column == 0)
            line = reinterpret_cast<QRgb*>(image.scanLine(int(topFirst ? row : height - 1 - row)));
        line[rightFirst ? width - 1 - column : column] =
            qRgba(pixel[0], pixel[0], pixel[0], pixel[1]);
        if (++column == width) {
            column = 0;
            ++row;
        }
    };

    // Two bytes a pixel, in stored order; run-length packets (type 11) may run on from one
    // row into the next.
    const bool packed = byteAt(bytes, 2) == 11;
    const auto* data = reinterpret_cast<const uchar*>(bytes.data());
    while (row < height) {
        qsizetype run = (height - row) * width - column;
        bool repeat = false;
        if (packed) {
            if (at >= bytes.size())
                return {}; // cut short
            const quint32 packet = data[at++];
            repeat = packet & 0x80;
            run = qMin(run, qsizetype(packet & 0x7F) + 1);
        }
        const qsizetype stored = repeat ? 2 : run * 2;
        if (stored > bytes.size() - at)
            return {}; // cut short
        for (qsizetype i = 0; i < run; ++i)
            put(data + at + (repeat ? 0 : i * 2));
        at += stored;
    }
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

} // namespace ks::platform
