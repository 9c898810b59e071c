/*
 * Reads the EXIF, XMP, IPTC and ICC parts of an image's bytes, rewrites EXIF and XMP to describe
 * an upright picture of a given size, writes them back into an encoded file, and turns EXIF into
 * display texts and a capture time. Bytes that isBoxOrJxl recognises go through libvips' header
 * reader, and everything else goes through exiv2. Every exiv2 path first calls startExiv2, so the
 * XMP toolkit is initialised once with a mutex as its lock. updateExif and UpdatedXmp serve both
 * the standalone update functions and EmbedMetadata, so written metadata says orientation 1 and
 * the saved size. Exiv2 failures arrive as exceptions, which each entry point turns into an empty
 * result, 0, the unchanged XMP or false with a message.
 */
#include "metadata.h"

#include "platform/files/folder_stat.h"
#include "vips_bridge.h"

#include <QStringList>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <mutex>
#include <optional>

namespace ks::platform {
namespace {

// Reinterprets the view's storage without copying, so the pointer is valid only while the viewed
// bytes live.
const Exiv2::byte* bytesOf(QByteArrayView bytes)
{
    return reinterpret_cast<const Exiv2::byte*>(bytes.data());
}

// Copies size bytes into a new array; the size is narrowed to qsizetype.
QByteArray fromBuffer(const Exiv2::byte* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The XMP toolkit is not thread-safe: it starts once, and registers namespaces under a lock,
// as decodes run on worker threads.
std::mutex xmpMutex;
// Handed to XmpParser::initialize as its lock callback; the bool picks lock or unlock, and the
// data pointer (nullptr here) is ignored.
void lockXmp(void*, bool lock)
{
    lock ? xmpMutex.lock() : xmpMutex.unlock();
}

void startExiv2()
{
    static std::once_flag once;
    // Concurrent first callers wait until muting and initialisation have finished, so no thread
    // reaches exiv2 half set up.
    std::call_once(once, [] {
        // Silences exiv2's own log output; problems still reach callers as exceptions.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(lockXmp, nullptr);
    });
}

QByteArray encodeExif(const Exiv2::ExifData& exif, Exiv2::ByteOrder order)
{
    // Empty EXIF stays empty rather than becoming a bare TIFF header.
    if (exif.empty())
        return {};
    Exiv2::Blob blob;
    // An unknown byte order falls back to little-endian so the encoder always gets a real order.
    Exiv2::ExifParser::encode(blob, order == Exiv2::invalidByteOrder ? Exiv2::littleEndian : order,
                              exif);
    return blob.empty() ? QByteArray() : fromBuffer(blob.data(), blob.size());
}

// HEIF, AVIF and JPEG XL: exiv2 0.27 reads none of them reliably; libvips' header does.
bool isBoxOrJxl(QByteArrayView bytes)
{
    // ISO base media files carry the box type "ftyp" at bytes 4 to 7, after the box length; 12
    // bytes are required before looking.
    if (bytes.size() >= 12 && bytes.sliced(4, 4) == QByteArrayView("ftyp"))
        return true;
    // A bare JPEG XL codestream begins with FF 0A; the JPEG XL container has its signature box
    // type "JXL " at offset 4.
    return bytes.startsWith(QByteArrayView("\xFF\x0A")) ||
           (bytes.size() >= 12 && bytes.sliced(4, 4) == QByteArrayView("JXL "));
}

// A copy of one named metadata blob, since the image owning it is unreferenced afterwards; empty
// when the field is absent, cannot be fetched or has no data.
QByteArray vipsBlob(VipsImage* image, const char* name)
{
    const void* data = nullptr;
    size_t length = 0;
    if (vips_image_get_typeof(image, name) == 0 ||
        vips_image_get_blob(image, name, &data, &length) != 0 || !data)
        return {};
    return QByteArray(static_cast<const char*>(data), qsizetype(length));
}

ImageMetadata readWithVips(QByteArrayView bytes)
{
    ImageMetadata out;
    if (!vipsbridge::Ready())
        return out;
    // Only the header is read; the image is dropped before the bytes can go.
    VipsImage* image = vips_image_new_from_buffer(bytes.data(), size_t(bytes.size()), "", nullptr);
    if (!image) {
        // Clears libvips' error buffer so this failure's message is not left behind for a later
        // call.
        vips_error_clear();
        return out;
    }
    QByteArray exif = vipsBlob(image, VIPS_META_EXIF_NAME);
    // libvips may hand back EXIF with the JPEG APP1 prefix; it is stripped so the field holds
    // TIFF-structured EXIF as decodeExif expects.
    if (exif.startsWith(QByteArrayView("Exif\0\0", 6)))
        exif.remove(0, 6);
    out.exif = exif;
    out.xmp = vipsBlob(image, VIPS_META_XMP_NAME);
    out.icc = vipsBlob(image, VIPS_META_ICC_NAME);
    // Safe to drop the reference only now that every blob has been copied out.
    g_object_unref(image);
    return out;
}

Exiv2::ExifData decodeExif(const QByteArray& exif)
{
    Exiv2::ExifData data;
    // Skips the parser for empty input; parse errors can throw, so callers wrap this in try.
    if (!exif.isEmpty())
        Exiv2::ExifParser::decode(data, bytesOf(exif), uint32_t(exif.size()));
    return data;
}

// Overwrites only a tag that already exists, passing the number as decimal text for exiv2 to read
// into the tag's own type.
void setIfPresent(Exiv2::ExifData& exif, const char* key, uint32_t value)
{
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    if (found != exif.end())
        found->setValue(std::to_string(value));
}

void updateExif(Exiv2::ExifData& exif, const QSize& size)
{
    // operator[] creates these three tags when missing, whereas the two below are only changed
    // when the EXIF already has them.
    exif["Exif.Image.Orientation"] = uint16_t(1);
    exif["Exif.Photo.PixelXDimension"] = uint32_t(size.width());
    exif["Exif.Photo.PixelYDimension"] = uint32_t(size.height());
    setIfPresent(exif, "Exif.Image.ImageWidth", uint32_t(size.width()));
    setIfPresent(exif, "Exif.Image.ImageLength", uint32_t(size.height()));
    // Drops the embedded preview, which would still show the picture before rotation or resizing.
    Exiv2::ExifThumb(exif).erase();
}

} // namespace

ImageMetadata ReadImageMetadata(QByteArrayView bytes)
{
    ImageMetadata out;
    // Inputs shorter than 16 bytes give empty metadata without touching either library.
    if (bytes.size() < 16)
        return out;
    if (isBoxOrJxl(bytes))
        return readWithVips(bytes);
    startExiv2();
    try {
        // Exiv2 opens the bytes in memory, so the view must outlive image.
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(bytesOf(bytes), long(bytes.size()));
        if (!image.get())
            return out;
        image->readMetadata();
        // Re-encoded in the file's own byte order.
        out.exif = encodeExif(image->exifData(), image->byteOrder());
        out.xmp = QByteArray::fromStdString(image->xmpPacket());
        if (!image->iptcData().empty()) {
            // IPTC is re-encoded into IIM records only when the file has any.
            const Exiv2::DataBuf iptc = Exiv2::IptcParser::encode(image->iptcData());
            out.iptc = fromBuffer(iptc.pData_, size_t(iptc.size_));
        }
        if (image->iccProfileDefined())
            out.icc = fromBuffer(image->iccProfile()->pData_, size_t(image->iccProfile()->size_));
    } catch (const std::exception&) {
        // Not a format exiv2 knows, or damaged metadata: the picture opens without it.
        return ImageMetadata();
    }
    return out;
}

QByteArray UpdatedExif(const QByteArray& exif, const QSize& size)
{
    // Empty input returns before exiv2 is started.
    if (exif.isEmpty())
        return {};
    startExiv2();
    try {
        Exiv2::ExifData data;
        // Decoding reports the input's byte order, which the re-encode then keeps; any exception
        // drops the EXIF entirely.
        const Exiv2::ByteOrder order =
            Exiv2::ExifParser::decode(data, bytesOf(exif), uint32_t(exif.size()));
        updateExif(data, size);
        return encodeExif(data, order);
    } catch (const std::exception&) {
        return {};
    }
}

QByteArray UpdatedXmp(const QByteArray& xmp, const QSize& size)
{
    if (xmp.isEmpty())
        return {};
    startExiv2();
    try {
        Exiv2::XmpData data;
        // XMP that will not parse is returned as it came rather than lost.
        if (Exiv2::XmpParser::decode(data, xmp.toStdString()) != 0)
            return xmp;
        // Only properties already in the packet are changed, so no XMP property is added; a 4000
        // by 3000 picture sets the dimension properties to "4000" and "3000".
        const auto set = [&](const char* key, const std::string& value) {
            const auto found = data.findKey(Exiv2::XmpKey(key));
            if (found != data.end())
                found->setValue(value);
        };
        set("Xmp.tiff.Orientation", "1");
        set("Xmp.exif.PixelXDimension", std::to_string(size.width()));
        set("Xmp.exif.PixelYDimension", std::to_string(size.height()));
        set("Xmp.tiff.ImageWidth", std::to_string(size.width()));
        set("Xmp.tiff.ImageLength", std::to_string(size.height()));
        std::string packet;
        // A failed serialisation also returns the original packet.
        if (Exiv2::XmpParser::encode(packet, data) != 0)
            return xmp;
        return QByteArray::fromStdString(packet);
    } catch (const std::exception&) {
        return xmp;
    }
}

double ExifPixelsPerMm(const QByteArray& exif)
{
    startExiv2();
    try {
        // Empty EXIF decodes to no tags and so gives 0; only the horizontal resolution is read.
        const Exiv2::ExifData data = decodeExif(exif);
        const auto resolution = data.findKey(Exiv2::ExifKey("Exif.Image.XResolution"));
        if (resolution == data.end() || resolution->toFloat() <= 0)
            return 0;
        const auto unit = data.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
        // 2 inches (the default), 3 centimetres.
        const long per = unit == data.end() ? 2 : unit->toLong();
        // Any unit other than 3 counts as inches: 300 per inch gives 300 / 25.4 = 11.81, and 118
        // per centimetre gives 11.8.
        return resolution->toFloat() / (per == 3 ? 10.0 : 25.4);
    } catch (const std::exception&) {
        return 0;
    }
}

bool EmbedMetadata(QByteArray& file, const ImageMetadata& metadata, const QSize& size,
                   QString* error)
{
    // Nothing to write: success, with the file's bytes left as they are.
    if (metadata.isEmpty())
        return true;
    startExiv2();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(bytesOf(file), long(file.size()));
        if (!image.get())
            throw Exiv2::Error(Exiv2::kerUnsupportedImageType, "");
        // Loads what the encoder wrote, so the merge and the ICC check below see it.
        image->readMetadata();
        if (!metadata.exif.isEmpty()) {
            Exiv2::ExifData exif = decodeExif(metadata.exif);
            updateExif(exif, size);
            // A TIFF's own tags describe its pixels and strips: they stay as written.
            Exiv2::ExifData merged = image->exifData();
            // Keys the file already has win; only keys it lacks are added from the updated EXIF.
            for (const Exiv2::Exifdatum& datum : exif) {
                if (merged.findKey(Exiv2::ExifKey(datum.key())) == merged.end())
                    merged.add(datum);
            }
            image->setExifData(merged);
        }
        if (!metadata.iptc.isEmpty()) {
            Exiv2::IptcData iptc;
            // IPTC is replaced only when the given records decode; otherwise the file's own stay.
            if (Exiv2::IptcParser::decode(iptc, bytesOf(metadata.iptc),
                                          uint32_t(metadata.iptc.size())) == 0)
                image->setIptcData(iptc);
        }
        if (!metadata.xmp.isEmpty()) {
            image->setXmpPacket(UpdatedXmp(metadata.xmp, size).toStdString());
            // Makes writeMetadata store the packet as given instead of serialising XmpData again.
            image->writeXmpFromPacket(true);
        }
        // A profile the encoder wrote already stays.
        if (!metadata.icc.isEmpty() && !image->iccProfileDefined()) {
            Exiv2::DataBuf icc(bytesOf(metadata.icc), long(metadata.icc.size()));
            image->setIccProfile(icc, true);
        }
        // Rewrites the image, with its metadata, into the in-memory io.
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        // Reopening the io and reading its full size fetches the rewritten bytes.
        if (io.open() != 0)
            throw Exiv2::Error(Exiv2::kerDataSourceOpenFailed, "memory", "");
        const Exiv2::DataBuf written = io.read(long(io.size()));
        io.close();
        if (written.size_ <= 0)
            throw Exiv2::Error(Exiv2::kerFailedToReadImageData);
        // file is replaced only here; on any exception it keeps its bytes and error, when given,
        // gets the exception's text.
        file = fromBuffer(written.pData_, size_t(written.size_));
        return true;
    } catch (const std::exception& failure) {
        if (error)
            *error = QString::fromLocal8Bit(failure.what());
        return false;
    }
}

namespace {

QString ExifText(const Exiv2::ExifData& data, const char* key)
{
    const auto found = data.findKey(Exiv2::ExifKey(key));
    if (found == data.end())
        return {};
    // The tag rendered as text with surrounding spaces removed; empty when absent.
    return QString::fromStdString(found->toString()).trimmed();
}

// The value's n-th rational as a number; nullopt when absent or without a denominator.
std::optional<double> ExifNumber(const Exiv2::ExifData& data, const char* key, long n = 0)
{
    const auto found = data.findKey(Exiv2::ExifKey(key));
    // The count check keeps toRational's index inside the value.
    if (found == data.end() || found->count() <= n)
        return std::nullopt;
    const Exiv2::Rational r = found->toRational(n);
    if (r.second == 0)
        return std::nullopt;
    return double(r.first) / double(r.second);
}

// Degrees, minutes and seconds as one number of degrees (the side is in the Ref tag).
std::optional<double> GpsDegrees(const Exiv2::ExifData& data, const char* key)
{
    const auto degrees = ExifNumber(data, key, 0);
    if (!degrees)
        return std::nullopt;
    // Missing minutes or seconds count as 0; 48/1, 51/1, 30/1 gives 48 + 0.85 + 0.0083 = 48.8583.
    const double minutes = ExifNumber(data, key, 1).value_or(0);
    const double seconds = ExifNumber(data, key, 2).value_or(0);
    return *degrees + minutes / 60 + seconds / 3600;
}

QString Short(double value)
{
    // Four significant digits: 250 stays "250" and 2.8 stays "2.8".
    return QString::number(value, 'g', 4);
}

} // namespace

ExifSummary ReadExifSummary(const QByteArray& exif)
{
    ExifSummary out;
    if (exif.isEmpty())
        return out;
    startExiv2();
    try {
        const Exiv2::ExifData data = decodeExif(exif);
        const QString make = ExifText(data, "Exif.Image.Make");
        const QString model = ExifText(data, "Exif.Image.Model");
        // Many cameras repeat the make in the model.
        out.camera = model.startsWith(make, Qt::CaseInsensitive)
                         ? model
                         : QStringList{make, model}.join(QLatin1Char(' ')).trimmed();
        out.lens = ExifText(data, "Exif.Photo.LensModel");
        if (const auto time = ExifNumber(data, "Exif.Photo.ExposureTime"); time && *time > 0) {
            // Times under a second show as a fraction: 0.004 gives 1 / 0.004 = 250, so "1/250 s",
            // while 2 gives "2 s".
            out.exposure = *time < 1 ? QStringLiteral("1/%1 s").arg(Short(1 / *time))
                                     : QStringLiteral("%1 s").arg(Short(*time));
        }
        if (const auto f = ExifNumber(data, "Exif.Photo.FNumber"); f && *f > 0)
            out.aperture = QStringLiteral("f/%1").arg(Short(*f));
        const QString iso =
            ExifText(data, "Exif.Photo.ISOSpeedRatings").section(QLatin1Char(' '), 0, 0);
        if (!iso.isEmpty() && iso != QLatin1String("0"))
            out.iso = QStringLiteral("ISO ") + iso;
        if (const auto mm = ExifNumber(data, "Exif.Photo.FocalLength"); mm && *mm > 0)
            out.focalLength = QStringLiteral("%1 mm").arg(Short(*mm));
        QString date = ExifText(data, "Exif.Photo.DateTimeOriginal");
        if (date.isEmpty())
            date = ExifText(data, "Exif.Image.DateTime");
        // EXIF writes the date with colons: 2024:05:06 07:08:09.
        if (date.size() >= 10 && date.at(4) == QLatin1Char(':') && date.at(7) == QLatin1Char(':')) {
            date[4] = QLatin1Char('-');
            date[7] = QLatin1Char('-');
        }
        out.dateTaken = date;
        const auto latitude = GpsDegrees(data, "Exif.GPSInfo.GPSLatitude");
        const auto longitude = GpsDegrees(data, "Exif.GPSInfo.GPSLongitude");
        // Both coordinates are needed; a missing or unrecognised Ref gives N or E, and degrees
        // show with four decimals.
        if (latitude && longitude) {
            const QString north = ExifText(data, "Exif.GPSInfo.GPSLatitudeRef").left(1).toUpper();
            const QString east = ExifText(data, "Exif.GPSInfo.GPSLongitudeRef").left(1).toUpper();
            out.gps =
                QStringLiteral("%1\u00b0 %2, %3\u00b0 %4")
                    .arg(*latitude, 0, 'f', 4)
                    .arg(north == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N"))
                    .arg(*longitude, 0, 'f', 4)
                    .arg(east == QLatin1String("W") ? QStringLiteral("W") : QStringLiteral("E"));
        }
    } catch (const std::exception&) {
        // Damaged EXIF: no camera fields rather than half of them.
        return ExifSummary{};
    }
    return out;
}

QDateTime ReadDateTaken(const QString& path)
{
    startExiv2();
    try {
        // Opens the file by path, so exiv2 reads it from disk rather than from bytes in memory.
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(NativePath(path).toStdString());
        if (!image.get())
            return {};
        image->readMetadata();
        const Exiv2::ExifData& data = image->exifData();
        QString text = ExifText(data, "Exif.Photo.DateTimeOriginal");
        if (text.isEmpty())
            text = ExifText(data, "Exif.Image.DateTime");
        // "2024:05:06 07:08:09"; a camera with no clock set writes zeros or blanks.
        const QDateTime at =
            QDateTime::fromString(text.left(19), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
        // The year check drops dates that parse but lie implausibly early.
        return at.isValid() && at.date().year() > 1800 ? at : QDateTime();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace ks::platform
