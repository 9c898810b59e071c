#pragma once
// The metadata of an opened picture (EXIF, XMP, IPTC and the ICC profile), read once from the
// file's bytes and written again by the savers. Reading and writing go through exiv2, with
// libvips' header for the formats exiv2 cannot open (HEIF, AVIF, JPEG XL). The pixels a
// document holds are always upright (the decoders apply the EXIF orientation), so what is
// written says orientation 1 and the saved picture's own size.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QSize>
#include <QString>

namespace ks::platform {

struct ImageMetadata {
    QByteArray exif; // TIFF-structured EXIF, without the "Exif\0\0" of a JPEG segment
    QByteArray xmp;  // the XMP packet as UTF-8
    QByteArray iptc; // IPTC IIM records
    // The profile the pixels are in. A decoder that converts the pixels to another space
    // replaces it with that space's profile.
    QByteArray icc;
    bool isEmpty() const
    {
        return exif.isEmpty() && xmp.isEmpty() && iptc.isEmpty() && icc.isEmpty();
    }
};

// What the bytes of an image file carry; empty when nothing (or nothing readable).
ImageMetadata ReadImageMetadata(QByteArrayView bytes);

// The EXIF and XMP as a picture of this size, stored upright, must say them: orientation 1,
// the pixel dimensions, no embedded preview (it shows the picture as it was).
QByteArray UpdatedExif(const QByteArray& exif, const QSize& size);
QByteArray UpdatedXmp(const QByteArray& xmp, const QSize& size);
// The EXIF resolution in pixels per millimetre; 0 when it says none.
double ExifPixelsPerMm(const QByteArray& exif);

// Writes the metadata into an encoded JPEG, PNG or TIFF file (size: its picture's), keeping
// the tags a TIFF has of its own. False with a reason in error when exiv2 cannot.
bool EmbedMetadata(QByteArray& file, const ImageMetadata& metadata, const QSize& size,
                   QString* error);

// The EXIF fields a person asks about a photo, as texts to show; each empty when the EXIF
// does not say it (or cannot be read).
struct ExifSummary {
    QString camera; // make and model
    QString lens;
    QString exposure;    // "1/250 s"
    QString aperture;    // "f/2.8"
    QString iso;         // "ISO 200"
    QString focalLength; // "50 mm"
    QString dateTaken;   // "2024-05-06 07:08:09"
    QString gps;         // "48.8584° N, 2.2945° E"
};
ExifSummary ReadExifSummary(const QByteArray& exif);

// When the photo in this file was taken, as its EXIF says (the original time, else the
// picture's own time), in local time; invalid when the file says none or cannot be read.
// Reads only the file's header, so a folder's worth is cheap on a worker thread.
QDateTime ReadDateTaken(const QString& path);

} // namespace ks::platform
