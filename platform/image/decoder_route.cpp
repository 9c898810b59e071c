#include "decoder_route.h"

#include "tga_reader.h"

#include <QStringList>
#include <bit>

namespace ks::platform {
namespace {

// Reads integers from the file's bytes; a read past the end gives 0, so a cut header reads as
// an ordinary file and goes to the usual decoders, which report it.
class Bytes {
public:
    Bytes(QByteArrayView bytes, bool bigEndian) : m_bytes(bytes), m_big(bigEndian) {}

    qint64 size() const { return m_bytes.size(); }
    bool has(qint64 at, qint64 count) const
    {
        return at >= 0 && count >= 0 && at <= m_bytes.size() - count;
    }
    quint32 u8(qint64 at) const { return has(at, 1) ? quint8(m_bytes[at]) : 0; }
    quint32 u16(qint64 at) const
    {
        return m_big ? (u8(at) << 8) | u8(at + 1) : u8(at) | (u8(at + 1) << 8);
    }
    quint32 u32(qint64 at) const
    {
        return m_big ? (u16(at) << 16) | u16(at + 2) : u16(at) | (u16(at + 2) << 16);
    }
    bool matches(qint64 at, QByteArrayView text) const
    {
        return has(at, text.size()) && m_bytes.sliced(at, text.size()) == text;
    }

private:
    QByteArrayView m_bytes;
    bool m_big;
};

// Formats ImageMagick reads when the others refuse them; for these its loader is asked by
// name, because some (WMF, TGA) carry no signature that content sniffing could find.
bool magickExtension(const QString& extension)
{
    static const QStringList list{
        QStringLiteral("pcx"), QStringLiteral("dcx"),  QStringLiteral("tga"),
        QStringLiteral("wpg"), QStringLiteral("wmf"),  QStringLiteral("rle"),
        QStringLiteral("ico"), QStringLiteral("heic"), QStringLiteral("avif")};
    return list.contains(extension);
}

// 16-bit RGB with a transparent colour (a tRNS chunk before the pixels): Qt's reader
// scrambles it.
bool pngQtMisreads(const Bytes& png)
{
    const quint32 depth = png.u8(8 + 8 + 8);
    const quint32 colourType = png.u8(8 + 8 + 9);
    if (!png.matches(12, "IHDR") || depth != 16 || colourType != 2)
        return false;
    for (qint64 at = 8; png.has(at, 8);) {
        const qint64 length = png.u32(at);
        if (png.matches(at + 4, "tRNS"))
            return true;
        if (png.matches(at + 4, "IDAT") || png.matches(at + 4, "IEND"))
            return false;
        at += 12 + length;
    }
    return false;
}

// First value of a TIFF directory entry holding SHORTs or LONGs, whether stored in the entry
// itself or at the offset it gives.
quint32 tiffValue(const Bytes& tiff, qint64 entry)
{
    const quint32 type = tiff.u16(entry + 2);
    const quint32 count = tiff.u32(entry + 4);
    if (type == 3)
        return count <= 2 ? tiff.u16(entry + 8) : tiff.u16(tiff.u32(entry + 8));
    if (type == 4)
        return count <= 1 ? tiff.u32(entry + 8) : tiff.u32(tiff.u32(entry + 8));
    return 0;
}

struct TiffLayout {
    quint32 bits = 1, samples = 1, planar = 1, photometric = 0;
};

TiffLayout tiffLayout(const Bytes& tiff)
{
    const qint64 directory = tiff.u32(4);
    const quint32 entries = tiff.u16(directory);
    TiffLayout layout;
    for (quint32 i = 0; i < entries; ++i) {
        const qint64 entry = directory + 2 + 12 * qint64(i);
        if (!tiff.has(entry, 12))
            break;
        switch (tiff.u16(entry)) {
        case 258:
            layout.bits = tiffValue(tiff, entry);
            break;
        case 277:
            layout.samples = tiffValue(tiff, entry);
            break;
        case 262:
            layout.photometric = tiffValue(tiff, entry);
            break;
        case 284:
            layout.planar = tiffValue(tiff, entry);
            break;
        }
    }
    return layout;
}

// Several samples of more than 8 bits stored plane by plane (Qt's reader shows them almost
// black), or a sample depth Qt and libvips refuse (12 bits): libvips or ImageMagick read them.
// So are separated (CMYK) pixels, which Qt's reader turns into RGB without their profile.
bool tiffQtMisreads(const Bytes& tiff)
{
    const TiffLayout layout = tiffLayout(tiff);
    const quint32 bits = layout.bits;
    const bool commonDepth = bits == 1 || bits == 8 || bits == 16 || bits == 32;
    return !commonDepth || (layout.planar == 2 && layout.samples > 1 && bits > 8) ||
           layout.photometric == 5;
}

// 16-bit pixels, and 32-bit pixels packed in fields other than 8 bits (11-11-10): Qt's reader
// does not scale the fields to 8 bits, so 5-bit white is 248 and 11-bit colours go black.
bool bmpQtMisreads(const Bytes& bmp)
{
    const quint32 headerSize = bmp.u32(14);
    if (headerSize < 40)
        return false; // the old OS/2 header: palettes and 24 bits only
    const quint32 bitsPerPixel = bmp.u16(28);
    const quint32 compression = bmp.u32(30);
    if (bitsPerPixel == 16)
        return true;
    if (bitsPerPixel != 32 || (compression != 3 && compression != 6))
        return false;
    // The red, green and blue masks follow the 40-byte header, or sit inside a longer one.
    for (qint64 at = 54; at < 54 + 12; at += 4) {
        const int width = std::popcount(bmp.u32(at));
        if (width != 0 && width != 8)
            return true;
    }
    return false;
}

// A JPEG of four components (CMYK or YCCK): Qt's reader turns them into RGB without their
// profile; libvips goes through the embedded profile, or its own CMYK one.
bool jpegIsCmyk(const Bytes& jpeg)
{
    for (qint64 at = 2; jpeg.has(at, 10) && jpeg.u8(at) == 0xFF;) {
        const quint32 marker = jpeg.u8(at + 1);
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        // Start of frame: every SOFn but DHT (C4), JPG (C8) and DAC (CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return jpeg.u8(at + 9) == 4;
        if (marker == 0xDA || marker == 0xD9)
            return false;
        at += 2 + jpeg.u16(at + 2);
    }
    return false;
}

// A WebP whose extended header announces EXIF data: Qt's reader ignores its orientation.
bool webpHasExif(const Bytes& webp)
{
    return webp.matches(12, "VP8X") && (webp.u8(20) & 0x08);
}

} // namespace

QList<Decoder> DecodersFor(QByteArrayView bytes, const QString& extension)
{
    const Bytes little(bytes, false);
    const Bytes big(bytes, true);
    // Qt's TGA reader takes only some true-colour files, and of those misreads 16-bit pixels
    // and files with an image-ID field; ImageMagick misreads grey with alpha.
    if (extension == QLatin1String("tga"))
        return {IsGreyAlphaTga(bytes) ? Decoder::GreyAlphaTga : Decoder::Magick};
    if (big.matches(0, "\x89PNG\r\n\x1a\n") && pngQtMisreads(big))
        return {Decoder::Vips};
    const bool tiffLittle = little.matches(0, QByteArrayView("II*\0", 4));
    const bool tiffBig = big.matches(0, QByteArrayView("MM\0*", 4));
    if (tiffLittle || tiffBig) {
        // ImageMagick reads layouts libvips refuses (tiled planes, 12 bits).
        if (tiffQtMisreads(tiffBig ? big : little))
            return {Decoder::Vips, Decoder::Magick};
        return {Decoder::QtReader, Decoder::Vips, Decoder::Magick};
    }
    // A cut one, which libvips refuses, still shows what there is through Qt's reader.
    if (big.matches(0, "\xFF\xD8") && jpegIsCmyk(big))
        return {Decoder::Vips, Decoder::QtReader};
    if (little.matches(0, "BM") && bmpQtMisreads(little))
        return {Decoder::Magick};
    if (little.matches(0, "RIFF") && little.matches(8, "WEBP") && webpHasExif(little))
        return {Decoder::Vips};
    if (magickExtension(extension))
        return {Decoder::QtReader, Decoder::Vips, Decoder::Magick};
    return {Decoder::QtReader, Decoder::Vips};
}

bool StoresCmyk(QByteArrayView bytes)
{
    const Bytes big(bytes, true);
    const Bytes little(bytes, false);
    if (big.matches(0, "\xFF\xD8"))
        return jpegIsCmyk(big);
    if (little.matches(0, QByteArrayView("II*\0", 4)))
        return tiffLayout(little).photometric == 5;
    if (big.matches(0, QByteArrayView("MM\0*", 4)))
        return tiffLayout(big).photometric == 5;
    return false;
}

bool TurnedByItsCodec(QByteArrayView bytes)
{
    // An ISO media file: a "ftyp" box first, naming a HEIF or AVIF brand.
    const Bytes big(bytes, true);
    if (!big.matches(4, "ftyp") || !big.has(8, 4))
        return false;
    const QByteArrayView brand = bytes.sliced(8, 4);
    for (const char* known :
         {"heic", "heix", "hevc", "heim", "heis", "mif1", "msf1", "avif", "avis"}) {
        if (brand == QByteArrayView(known))
            return true;
    }
    return false;
}

} // namespace ks::platform
