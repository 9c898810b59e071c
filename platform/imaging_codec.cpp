#include "imaging_codec.h"

#include "imaging_vips.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <mutex>

namespace ks::platform {
namespace {

// Formats only ImageMagick reads; for these vips' magick loader is asked by name, because
// some (TGA, WMF) carry no signature that content sniffing could find.
const QStringList& magickExtensions()
{
    static const QStringList list{
        QStringLiteral("pcx"), QStringLiteral("dcx"),  QStringLiteral("tga"),
        QStringLiteral("wpg"), QStringLiteral("wmf"),  QStringLiteral("rle"),
        QStringLiteral("ico"), QStringLiteral("heic"), QStringLiteral("avif")};
    return list;
}

void raiseQtAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QImageReader::setAllocationLimit(
            int(ImageBytes(QSize(kMaxImagePixels, 1)) / (1024 * 1024)) + 16);
    });
}

QString tooLargeMessage(const QSize& size)
{
    return QStringLiteral(
               "The image is %1 x %2 pixels, more than the %3 megapixels an image may have.")
        .arg(size.width())
        .arg(size.height())
        .arg(kMaxImagePixels / 1'000'000);
}

QString notReadableMessage()
{
    return QStringLiteral("The file is not an image this program can read, or it is damaged.");
}

// A JPEG whose end marker is missing was cut short: libjpeg fills the rest with grey. The
// marker is looked for from the image's first scan on: a thumbnail's own end marker in the
// header does not count, and data a camera appends after the image (a motion clip) does not
// hide it.
bool jpegEndsEarly(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    const uchar* data = size > 4 ? file.map(0, size) : nullptr;
    if (!data)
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
    const QByteArray scans =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data) + at, size - at);
    return scans.lastIndexOf("\xFF\xD9") < 0;
}

// Checks that the path names a regular, readable, non-empty file; a pipe or a device would
// block the reader forever.
QString fileProblem(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return QStringLiteral("The file does not exist.");
    if (!info.isFile())
        return QStringLiteral("The path does not name a file.");
    if (!info.isReadable())
        return QStringLiteral("The file cannot be opened for reading.");
    if (info.size() == 0)
        return QStringLiteral("The file is empty.");
    return {};
}

DecodedImage decodeWithVips(const QString& path, const QSize& box)
{
    DecodedImage out;
    if (!vipsbridge::Ready()) {
        out.error = notReadableMessage();
        return out;
    }
    const QByteArray name = QFile::encodeName(path);
    const QString extension = QFileInfo(path).suffix().toLower();
    vips::VImage image;
    bool opened = false;
    try {
        // Cut files are errors here: vips would otherwise hand back a partly black image.
        image = vips::VImage::new_from_file(name.constData(),
                                            vips::VImage::option()
                                                ->set("access", VIPS_ACCESS_SEQUENTIAL)
                                                ->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
        opened = true;
    } catch (const vips::VError&) {
    }
    if (!opened && magickExtensions().contains(extension)) {
        try {
            image = vips::VImage::magickload(name.constData());
            opened = true;
        } catch (const vips::VError&) {
        }
    }
    if (!opened) {
        out.error = notReadableMessage();
        return out;
    }
    // Only the header has been read so far.
    const QSize stored(image.width(), image.height());
    if (!SizeWithinLimits(stored)) {
        out.error = tooLargeMessage(stored);
        return out;
    }
    try {
        // ImageMagick has already turned bottom-up formats (TGA) the right way round but
        // leaves their orientation behind; turning by it again would turn them upside down.
        const bool viaMagick = image.get_typeof(VIPS_META_LOADER) != 0 &&
                               QByteArray(image.get_string(VIPS_META_LOADER)).startsWith("magick");
        if (viaMagick) {
            image.remove(VIPS_META_ORIENTATION);
        } else {
            // A turn reads the stored lines out of order, which a sequential load refuses.
            if (image.get_typeof(VIPS_META_ORIENTATION) != 0 &&
                image.get_int(VIPS_META_ORIENTATION) > 1)
                image = vips::VImage::new_from_file(
                    name.constData(),
                    vips::VImage::option()->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
            image = image.autorot();
        }
        out.fullSize = QSize(image.width(), image.height());
        if (box.isValid() && (image.width() > box.width() || image.height() > box.height())) {
            const double scale =
                qMin(double(box.width()) / image.width(), double(box.height()) / image.height());
            image = image.resize(scale);
            out.reduced = true;
        }
        out.image = vipsbridge::ToQImage(image);
    } catch (const vips::VError&) {
        out.image = QImage();
    }
    if (out.image.isNull()) {
        out.error = notReadableMessage();
        out.reduced = false;
    }
    return out;
}

} // namespace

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

ImageProbe ProbeImageFile(const QString& path)
{
    ImageProbe probe;
    probe.error = fileProblem(path);
    if (!probe.error.isEmpty())
        return probe;
    QImageReader reader(path);
    if (reader.canRead()) {
        probe.size = reader.size();
        probe.viaQt = true;
    }
    if (!probe.size.isValid() && vipsbridge::Ready()) {
        const QByteArray name = QFile::encodeName(path);
        try {
            vips::VImage image = vips::VImage::new_from_file(name.constData());
            probe.size = QSize(image.width(), image.height());
        } catch (const vips::VError&) {
            if (magickExtensions().contains(QFileInfo(path).suffix().toLower())) {
                try {
                    vips::VImage image = vips::VImage::magickload(name.constData());
                    probe.size = QSize(image.width(), image.height());
                } catch (const vips::VError&) {
                }
            }
        }
    }
    if (!probe.size.isValid())
        probe.error = notReadableMessage();
    else if (!SizeWithinLimits(probe.size))
        probe.error = tooLargeMessage(probe.size);
    return probe;
}

DecodedImage DecodeImageFile(const QString& path, const QSize& boundingBox)
{
    DecodedImage out;
    out.error = fileProblem(path);
    if (!out.error.isEmpty())
        return out;
    raiseQtAllocationLimit();

    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (reader.canRead()) {
        const QSize stored = reader.size();
        if (stored.isValid() && !SizeWithinLimits(stored)) {
            out.error = tooLargeMessage(stored);
            return out;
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
        if (!image.isNull()) {
            out.image = std::move(image);
            out.fullSize = full.isValid() ? full : out.image.size();
            if (!out.reduced)
                out.fullSize = out.image.size();
            if (format == "jpeg" && jpegEndsEarly(path))
                out.warning = QStringLiteral("The file ends early; part of the image is missing.");
            if (!SizeWithinLimits(out.fullSize)) {
                out = DecodedImage();
                out.error = tooLargeMessage(full);
            }
            return out;
        }
        out.reduced = false;
    }
    return decodeWithVips(path, boundingBox);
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
            QStringLiteral("heic"), QStringLiteral("avif")};
}

} // namespace ks::platform
