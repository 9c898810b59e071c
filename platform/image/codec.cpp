#include "codec.h"

#include "decoder_route.h"
#include "display_colour.h"
#include "pic_container.h"
#include "platform/files/folder_stat.h"
#include "tga_reader.h"
#include "vips_bridge.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace ks::platform {
namespace {

void raiseQtAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QImageReader::setAllocationLimit(
            int(ImageBytes(QSize(kMaxImagePixels, 1)) / (1024 * 1024)) + 16);
    });
}

// Why an image of this declared size is refused. A side of 0 is a header that lies; a side
// over the limit is most often one too; only a real excess of pixels is called too many.
QString sizeMessage(const QSize& size)
{
    const QString declared = QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
    if (size.width() <= 0 || size.height() <= 0)
        return QStringLiteral("The image is empty or damaged: its header declares %1 pixels.")
            .arg(declared);
    if (qint64(size.width()) * size.height() > kMaxImagePixels)
        return QStringLiteral(
                   "The image is %1 pixels, more than the %2 megapixels an image may have.")
            .arg(declared)
            .arg(kMaxImagePixels / 1'000'000);
    return QStringLiteral("The image is damaged or too large: its header declares %1 pixels, "
                          "and a side may have at most %2 pixels.")
        .arg(declared)
        .arg(kMaxImageSide);
}

QString notReadableMessage()
{
    return QStringLiteral("The file is not an image this program can read, or it is damaged.");
}

QMutex hookMutex;
std::function<void(const QString&)> openedHook;

// Files larger than this are not read: no image the limits allow is stored in more.
constexpr qint64 kMaxFileBytes = qint64(2) << 30;

// A JPEG whose end marker is missing was cut short: libjpeg fills the rest with grey. The
// marker is looked for from the image's first scan on: a thumbnail's own end marker in the
// header does not count, and data a camera appends after the image (a motion clip) does not
// hide it.
bool jpegEndsEarly(QByteArrayView bytes)
{
    const qint64 size = bytes.size();
    const auto* data = reinterpret_cast<const uchar*>(bytes.data());
    if (size <= 4)
        return false;
    // Header segments carry their length; skip them to the start of the first scan.
    qint64 at = 2;
    while (at + 4 <= size && data[at] == 0xFF && data[at + 1] != 0xDA) {
        if (data[at + 1] == 0xFF)
            ++at; // fill byte
        else
            at += 2 + ((data[at + 2] << 8) | data[at + 3]);
    }
    if (at + 4 > size || data[at] != 0xFF)
        return false; // no scan found: the decoder has judged the file already
    return bytes.sliced(at).lastIndexOf(QByteArrayView("\xFF\xD9")) < 0;
}

// Opens an image's header with libvips, or with its ImageMagick loader, from the bytes read.
// A sequential read is cheaper, but cannot be turned; ImageMagick reads the whole image either
// way. Cut files are errors: libvips would otherwise hand back a partly black image. Both ways
// leave libvips' operation cache alone (a load from memory is never cached), so no later load
// is answered from bytes freed since.
vips::VImage openWithVips(const QByteArray& bytes, Decoder decoder, bool sequential)
{
    vips::VOption* options = vips::VImage::option()->set("fail_on", VIPS_FAIL_ON_TRUNCATED);
    if (decoder == Decoder::Magick) {
        VipsBlob* blob = vips_blob_new(nullptr, bytes.constData(), size_t(bytes.size()));
        const struct Unref {
            VipsBlob* blob;
            ~Unref() { vips_area_unref(VIPS_AREA(blob)); }
        } unref{blob};
        return vips::VImage::magickload_buffer(blob, options);
    }
    if (sequential)
        options->set("access", VIPS_ACCESS_SEQUENTIAL);
    return vips::VImage::new_from_source(
        vips::VSource::new_from_memory(bytes.constData(), size_t(bytes.size())), "", options);
}

// The colour space of the pixels decoded from a vips image: the embedded profile's for RGB
// kept as stored; sRGB for CMYK, which is turned into sRGB through the embedded profile
// (libvips' own CMYK profile for an untagged file); none where it can tell nothing.
QColorSpace vipsColourSpace(const vips::VImage& image)
{
    const VipsInterpretation kind = image.interpretation();
    if (kind == VIPS_INTERPRETATION_CMYK)
        return QColorSpace(QColorSpace::SRgb);
    if ((kind != VIPS_INTERPRETATION_sRGB && kind != VIPS_INTERPRETATION_RGB16) ||
        image.get_typeof(VIPS_META_ICC_NAME) == 0)
        return {};
    size_t length = 0;
    const void* data = image.get_blob(VIPS_META_ICC_NAME, &length);
    // A copy: the colour space keeps the bytes, and they outlive the vips image.
    return ColourSpaceFromIcc(QByteArray(static_cast<const char*>(data), qsizetype(length)));
}

// Puts the libtiff handlers back on every way out of a libvips read.
struct TiffHandlerGuard {
    ~TiffHandlerGuard() { vipsbridge::RestoreTiffHandlers(); }
};

// A decode that failed for a reason no other decoder would change (the declared size).
struct Attempt {
    DecodedImage result;
    bool final = false;
};

Attempt decodeWithVips(const QByteArray& bytes, const QSize& box, Decoder decoder)
{
    Attempt attempt;
    DecodedImage& out = attempt.result;
    if (!vipsbridge::Ready())
        return attempt;
    const TiffHandlerGuard guard;
    const bool sequential = decoder == Decoder::Vips;
    vips::VImage image;
    try {
        image = openWithVips(bytes, decoder, sequential);
    } catch (const vips::VError&) {
        return attempt;
    }
    // Only the header has been read so far.
    const QSize stored(image.width(), image.height());
    if (!SizeWithinLimits(stored)) {
        out.error = sizeMessage(stored);
        attempt.final = true;
        return attempt;
    }
    try {
        // The loaders leave the orientation to the caller: EXIF for JPEG, TIFF and WebP, and
        // ImageMagick's row order for TGA, whose rows it keeps as stored (bottom-up by
        // default). Only HEIF and AVIF come already turned, by libheif.
        const bool turned = TurnedByItsCodec(bytes);
        const int orientation =
            image.get_typeof(VIPS_META_ORIENTATION) != 0 ? image.get_int(VIPS_META_ORIENTATION) : 1;
        if (turned || orientation <= 1) {
            image.remove(VIPS_META_ORIENTATION);
        } else {
            if (sequential) // a turn reads the stored lines out of order
                image = openWithVips(bytes, decoder, false);
            image = image.autorot();
        }
        out.fullSize = QSize(image.width(), image.height());
        if (box.isValid() && (image.width() > box.width() || image.height() > box.height())) {
            const double scale =
                qMin(double(box.width()) / image.width(), double(box.height()) / image.height());
            image = image.resize(scale);
            out.reduced = true;
        }
        const QColorSpace space = vipsColourSpace(image);
        if (image.interpretation() == VIPS_INTERPRETATION_CMYK) {
            // Through lcms2 into the sRGB profile: colourspace() would take CMYK through
            // XYZ with libvips' own sums, which put blues far off.
            image = image.icc_transform(
                "srgb",
                vips::VImage::option()->set("embedded", true)->set("input_profile", "cmyk"));
        }
        out.image = vipsbridge::ToQImage(image);
        out.image.setColorSpace(space);
    } catch (const vips::VError&) {
        out.image = QImage();
    }
    if (out.image.isNull())
        out = DecodedImage();
    return attempt;
}

Attempt decodeWithQt(const QByteArray& bytes, const QSize& boundingBox)
{
    Attempt attempt;
    DecodedImage& out = attempt.result;
    QByteArray data = bytes; // shared, not copied: QBuffer asks for a non-const array
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return attempt;
    const QSize stored = reader.size();
    if (stored.isValid() && !SizeWithinLimits(stored)) {
        out.error = sizeMessage(stored);
        attempt.final = true;
        return attempt;
    }
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    QSize full = turned ? stored.transposed() : stored;
    if (boundingBox.isValid() && stored.isValid() &&
        reader.supportsOption(QImageIOHandler::ScaledSize) &&
        (full.width() > boundingBox.width() || full.height() > boundingBox.height())) {
        // The reader scales before it turns the image, so ask in the stored orientation.
        QSize wanted = full.scaled(boundingBox, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        reader.setScaledSize(turned ? wanted.transposed() : wanted);
        out.reduced = true;
    }
    const QByteArray format = reader.format();
    QImage image = reader.read();
    if (image.isNull()) {
        out.reduced = false;
        return attempt;
    }
    out.image = std::move(image);
    out.fullSize = out.reduced && full.isValid() ? full : out.image.size();
    if (format == "jpeg" && jpegEndsEarly(bytes))
        out.warning = QStringLiteral("The file ends early; part of the image is missing.");
    if (!SizeWithinLimits(out.fullSize)) {
        const QSize declared = out.fullSize;
        out = DecodedImage();
        out.error = sizeMessage(declared);
        attempt.final = true;
    }
    return attempt;
}

Attempt decodeGreyAlphaTga(const QByteArray& bytes)
{
    Attempt attempt;
    DecodedImage& out = attempt.result;
    const QSize size = GreyAlphaTgaSize(bytes);
    if (!SizeWithinLimits(size)) {
        out.error = sizeMessage(size);
        attempt.final = true;
        return attempt;
    }
    out.image = ReadGreyAlphaTga(bytes);
    out.fullSize = out.image.size();
    return attempt;
}

// The stored size from one decoder's header reading; invalid when it cannot read the file.
QSize probeWith(const QByteArray& bytes, Decoder decoder)
{
    if (decoder == Decoder::GreyAlphaTga)
        return GreyAlphaTgaSize(bytes);
    if (decoder == Decoder::QtReader) {
        QByteArray data = bytes;
        QBuffer buffer(&data);
        QImageReader reader(&buffer);
        return reader.canRead() ? reader.size() : QSize();
    }
    if (!vipsbridge::Ready())
        return {};
    const TiffHandlerGuard guard;
    try {
        const vips::VImage image = openWithVips(bytes, decoder, true);
        return QSize(image.width(), image.height());
    } catch (const vips::VError&) {
        return {};
    }
}

// The PNG inside one of our PIC containers; its declared size is checked before decoding.
DecodedImage decodePic(QByteArrayView bytes, const QString& password)
{
    DecodedImage out;
    QByteArray png = OpenPic(bytes, password, &out.error);
    if (png.isEmpty()) {
        out.locked = IsProtectedPic(bytes);
        return out;
    }
    QBuffer buffer(&png);
    QImageReader reader(&buffer, "png");
    const QSize size = reader.size();
    if (!SizeWithinLimits(size)) {
        out.error = size.isValid() ? sizeMessage(size) : notReadableMessage();
        return out;
    }
    raiseQtAllocationLimit();
    out.image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    out.fullSize = out.image.size();
    if (!out.ok())
        out.error = notReadableMessage();
    else
        out.metadata = ReadImageMetadata(png); // a protected file's comes out of its seal
    return out;
}

} // namespace

bool IsProtectedImageFile(const QString& path)
{
    const int fd = ::open(NativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    QFile file;
    return file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) &&
           IsProtectedPic(file.read(16));
}

qint64 ImageBytes(const QSize& size)
{
    return qint64(qMax(0, size.width())) * qMax(0, size.height()) * 4;
}

bool SizeWithinLimits(const QSize& size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= kMaxImageSide &&
           size.height() <= kMaxImageSide &&
           qint64(size.width()) * size.height() <= kMaxImagePixels;
}

void SetImageFileOpenedHook(std::function<void(const QString&)> hook)
{
    const QMutexLocker lock(&hookMutex);
    openedHook = std::move(hook);
}

QByteArray ReadImageFile(const QString& path, QString* error)
{
    // Opened first and then looked at, so what is read is what was checked; by the name's own
    // bytes, so a name that is not UTF-8 is found too; without blocking, so a pipe in a file's
    // place cannot hang a worker.
    error->clear();
    const QByteArray native = NativePath(path);
    const int fd =
        native.isEmpty() ? -1 : ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *error = native.isEmpty() || errno == ENOENT || errno == ENOTDIR
                     ? QStringLiteral("The file does not exist.")
                     : QStringLiteral("The file cannot be opened for reading.");
        return {};
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        *error = QStringLiteral("The file cannot be opened for reading.");
    else if (!S_ISREG(info.st_mode))
        *error = QStringLiteral("The path does not name a file.");
    else if (info.st_size == 0)
        *error = QStringLiteral("The file is empty.");
    QFile file;
    if (!error->isEmpty() || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error->isEmpty())
            *error = QStringLiteral("The file cannot be opened for reading.");
        return {};
    }
    const qint64 size = file.size();
    std::function<void(const QString&)> hook;
    {
        const QMutexLocker lock(&hookMutex);
        hook = openedHook;
    }
    if (hook)
        hook(path);
    if (size > kMaxFileBytes) {
        *error = QStringLiteral("The file is too large to be an image this program can show.");
        return {};
    }
    QByteArray bytes;
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        *error = QStringLiteral("There is not enough memory to read the file.");
        return {};
    }
    // A file cut or rewritten by another program meanwhile reads short: a damaged file.
    qint64 got = 0;
    while (got < size) {
        const qint64 read = file.read(bytes.data() + got, size - got);
        if (read <= 0)
            break;
        got += read;
    }
    if (got != size || size == 0) {
        *error = size == 0 ? QStringLiteral("The file is empty.") : notReadableMessage();
        return {};
    }
    return bytes;
}

ImageProbe ProbeImageFile(const QString& path)
{
    ImageProbe probe;
    const QByteArray bytes = ReadImageFile(path, &probe.error);
    if (!probe.error.isEmpty())
        return probe;
    return ProbeImageBytes(bytes, QFileInfo(path).suffix().toLower());
}

ImageProbe ProbeImageBytes(const QByteArray& bytes, const QString& extension)
{
    ImageProbe probe;
    if (IsPicContainer(bytes)) {
        // A plain container's size is in its PNG header (read in place, up to the first
        // image chunk); a protected one tells nothing.
        QByteArray png;
        if (IsProtectedPic(bytes))
            probe.error = QStringLiteral("This image is protected by a password.");
        else
            png = QByteArray::fromRawData(bytes.constData() + kPicPlainHeaderBytes,
                                          bytes.size() - kPicPlainHeaderBytes);
        QBuffer buffer(&png);
        probe.size = png.isEmpty() ? QSize() : QImageReader(&buffer, "png").size();
        if (!probe.size.isValid() && probe.error.isEmpty())
            probe.error = notReadableMessage();
        probe.viaQt = true;
        return probe;
    }
    for (Decoder decoder : DecodersFor(bytes, extension)) {
        probe.size = probeWith(bytes, decoder);
        if (probe.size.isValid()) {
            probe.viaQt = decoder == Decoder::QtReader;
            break;
        }
    }
    if (!probe.size.isValid())
        probe.error = notReadableMessage();
    else if (!SizeWithinLimits(probe.size))
        probe.error = sizeMessage(probe.size);
    return probe;
}

DecodedImage DecodeImageFile(const QString& path, const QSize& boundingBox, const QString& password)
{
    DecodedImage out;
    const QByteArray bytes = ReadImageFile(path, &out.error);
    if (!out.error.isEmpty())
        return out;
    return DecodeImageBytes(bytes, QFileInfo(path).suffix().toLower(), boundingBox, password);
}

DecodedImage DecodeImageBytes(const QByteArray& bytes, const QString& extension,
                              const QSize& boundingBox, const QString& password)
{
    raiseQtAllocationLimit();
    if (IsPicContainer(bytes))
        return decodePic(bytes, password);
    for (Decoder decoder : DecodersFor(bytes, extension)) {
        Attempt attempt = decoder == Decoder::QtReader ? decodeWithQt(bytes, boundingBox)
                          : decoder == Decoder::GreyAlphaTga
                              ? decodeGreyAlphaTga(bytes)
                              : decodeWithVips(bytes, boundingBox, decoder);
        if (attempt.result.ok()) {
            attempt.result.metadata = ReadImageMetadata(bytes);
            // The profile kept for saving describes the pixels decoded: a CMYK file's pixels
            // come out in sRGB, and its CMYK profile must not label them.
            ImageMetadata& kept = attempt.result.metadata;
            const QColorSpace decodedSpace = attempt.result.image.colorSpace();
            if (!kept.icc.isEmpty() && decodedSpace.isValid() &&
                decodedSpace.iccProfile() != kept.icc)
                kept.icc = decodedSpace.iccProfile();
        }
        if (attempt.result.ok() || attempt.final)
            return std::move(attempt.result);
    }
    DecodedImage out;
    out.error = notReadableMessage();
    return out;
}

QStringList ReadableImageExtensions()
{
    return {QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("jpe"),
            QStringLiteral("jif"),  QStringLiteral("bmp"),  QStringLiteral("dib"),
            QStringLiteral("rle"),  QStringLiteral("gif"),  QStringLiteral("png"),
            QStringLiteral("tif"),  QStringLiteral("tiff"), QStringLiteral("pcx"),
            QStringLiteral("dcx"),  QStringLiteral("tga"),  QStringLiteral("pbm"),
            QStringLiteral("pgm"),  QStringLiteral("ppm"),  QStringLiteral("wpg"),
            QStringLiteral("wmf"),  QStringLiteral("ico"),  QStringLiteral("webp"),
            QStringLiteral("heic"), QStringLiteral("avif"), QStringLiteral("pic"),
            QStringLiteral("epic"), QStringLiteral("ief")};
}

} // namespace ks::platform
