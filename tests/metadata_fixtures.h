/*
 * Builds a camera-like JPEG with exiv2 and reads back the metadata a saved file keeps, for tests
 * to compare. WriteCameraJpeg lets Qt write the pixels, then reopens the file with exiv2 to add
 * EXIF, XMP, IPTC and an ICC profile. ReadSavedFields picks a reader by file suffix: libvips for
 * HEIF, AVIF and JPEG XL, whose EXIF and XMP blobs are then parsed by exiv2, and exiv2 directly
 * for the rest. Both paths fill SavedFields through TakeExif and TakeXmp, and most failures return
 * the struct with its defaults instead of an error.
 */
#pragma once
// A camera-like JPEG made at test time (EXIF with camera, date, GPS and orientation 6, XMP,
// IPTC and an ICC profile, written by exiv2), and what a saved file says, read back by exiv2
// or, for HEIF, AVIF and JPEG XL, by libvips' header.

#include "imaging_fixtures.h"

#include <QColorSpace>
#include <QFileInfo>
#include <exiv2/exiv2.hpp>
#include <vips/vips.h>

namespace fixtures {

// The profile the camera file carries: Display P3, as Qt writes it.
inline QByteArray CameraIcc()
{
    // Tests compare a saved file's profile against these same bytes, so the profile written and
    // the one expected come from one call.
    return QColorSpace(QColorSpace::DisplayP3).iccProfile();
}

// 64 x 40 stored, turned a quarter clockwise by its orientation: it shows 40 x 64.
inline bool WriteCameraJpeg(const QString& path)
{
    // Pixels must exist on disk before exiv2 can open the file and rewrite its metadata.
    if (!TwoTone(64, 40).save(path, "JPEG", 95))
        return false;
    try {
        Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(path.toStdString());
        file->readMetadata();
        Exiv2::ExifData& exif = file->exifData();
        exif["Exif.Image.Make"] = "TestCam";
        exif["Exif.Image.Model"] = "Model 9";
        exif["Exif.Image.Orientation"] = uint16_t(6);
        exif["Exif.Photo.DateTimeOriginal"] = "2024:05:06 07:08:09";
        exif["Exif.Photo.PixelXDimension"] = uint32_t(64);
        exif["Exif.Photo.PixelYDimension"] = uint32_t(40);
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        // A rational triple of degrees, minutes and seconds: 48/1 51/1 30/1 is 48° 51' 30".
        exif["Exif.GPSInfo.GPSLatitude"].setValue("48/1 51/1 30/1");
        file->xmpData()["Xmp.dc.title"] = "lang=x-default Harbour";
        // The XMP orientation repeats the EXIF value so each copy can be checked on its own after
        // a save.
        file->xmpData()["Xmp.tiff.Orientation"] = "6";
        file->iptcData()["Iptc.Application2.Caption"] = "Harbour at dawn";
        const QByteArray icc = CameraIcc();
        Exiv2::DataBuf profile(reinterpret_cast<const Exiv2::byte*>(icc.constData()),
                               long(icc.size()));
        file->setIccProfile(profile);
        file->writeMetadata();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// opened is false when the file could not be read; a zero or empty field means the saved file
// lacked that value.
struct SavedFields {
    bool opened = false;
    QString make, date, latitude, title, caption;
    long orientation = 0, xmpOrientation = 0, width = 0, height = 0;
    bool thumbnail = false;
    QByteArray icc;
};

// A missing key yields an empty string; the text is trimmed so padding does not upset comparisons.
inline QString Text(const Exiv2::ExifData& exif, const char* key)
{
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    return found == exif.end() ? QString() : QString::fromStdString(found->toString()).trimmed();
}

inline void TakeExif(SavedFields& out, const Exiv2::ExifData& exif)
{
    out.make = Text(exif, "Exif.Image.Make");
    out.date = Text(exif, "Exif.Photo.DateTimeOriginal");
    out.latitude = Text(exif, "Exif.GPSInfo.GPSLatitude");
    // toLong on an empty string gives 0, so a missing orientation reads as 0, outside the valid
    // range 1 to 8.
    out.orientation = Text(exif, "Exif.Image.Orientation").toLong();
    out.width = Text(exif, "Exif.Photo.PixelXDimension").toLong();
    out.height = Text(exif, "Exif.Photo.PixelYDimension").toLong();
    // Only the thumbnail's offset tag is checked: its presence counts as a kept thumbnail.
    out.thumbnail = !Text(exif, "Exif.Thumbnail.JPEGInterchangeFormat").isEmpty();
}

inline void TakeXmp(SavedFields& out, const Exiv2::XmpData& xmp)
{
    const auto title = xmp.findKey(Exiv2::XmpKey("Xmp.dc.title"));
    if (title != xmp.end())
        out.title = QString::fromStdString(title->toString());
    const auto turn = xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
    if (turn != xmp.end())
        out.xmpOrientation = turn->toLong();
}

inline QByteArray VipsBlob(VipsImage* image, const char* name)
{
    // Data points into the image's own storage; the QByteArray below copies it so it outlives the
    // unref.
    const void* data = nullptr;
    size_t length = 0;
    // A typeof of 0 means the field is absent; absence and a failed read both give an empty array.
    if (vips_image_get_typeof(image, name) == 0 ||
        vips_image_get_blob(image, name, &data, &length) != 0)
        return {};
    return QByteArray(static_cast<const char*>(data), qsizetype(length));
}

inline SavedFields ReadSavedFields(const QString& path)
{
    SavedFields out;
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("heic") || extension == QLatin1String("avif") ||
        extension == QLatin1String("jxl")) {
        if (vips_init("metadata-fixtures") != 0)
            return out;
        VipsImage* image = vips_image_new_from_file(path.toUtf8().constData(), nullptr);
        if (!image)
            return out;
        out.opened = true;
        QByteArray exif = VipsBlob(image, "exif-data");
        // libvips may keep the six-byte "Exif\0\0" prefix; it is stripped so the parser starts at
        // the TIFF header.
        if (exif.startsWith(QByteArray("Exif\0\0", 6)))
            exif.remove(0, 6);
        Exiv2::ExifData exifData;
        if (!exif.isEmpty())
            Exiv2::ExifParser::decode(exifData, reinterpret_cast<const Exiv2::byte*>(exif.data()),
                                      uint32_t(exif.size()));
        TakeExif(out, exifData);
        Exiv2::XmpData xmp;
        const QByteArray packet = VipsBlob(image, "xmp-data");
        // XmpParser::decode returns 0 on success; otherwise title and XMP orientation stay empty
        // and 0.
        if (!packet.isEmpty() && Exiv2::XmpParser::decode(xmp, packet.toStdString()) == 0)
            TakeXmp(out, xmp);
        out.icc = VipsBlob(image, "icc-profile-data");
        // Every blob was already copied, so dropping the image here loses nothing.
        g_object_unref(image);
        return out;
    }
    try {
        // A plain PIC container holds a PNG after its 12-byte header (docs/pic-format.md).
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return out;
        QByteArray bytes = file.readAll();
        if (extension == QLatin1String("pic") || extension == QLatin1String("epic"))
            bytes.remove(0, 12);
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
        image->readMetadata();
        // Set only after readMetadata returns, so an exception from opening or reading leaves
        // opened false.
        out.opened = true;
        TakeExif(out, image->exifData());
        TakeXmp(out, image->xmpData());
        const auto caption = image->iptcData().findKey(Exiv2::IptcKey("Iptc.Application2.Caption"));
        if (caption != image->iptcData().end())
            out.caption = QString::fromStdString(caption->toString());
        if (image->iccProfileDefined())
            out.icc = QByteArray(reinterpret_cast<const char*>(image->iccProfile()->pData_),
                                 qsizetype(image->iccProfile()->size_));
    } catch (const std::exception&) {
    }
    return out;
}

} // namespace fixtures
