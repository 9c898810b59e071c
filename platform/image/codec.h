#pragma once
// Reading image files for display. Qt's reader takes the common formats (with scaled JPEG
// decoding, so a fitted view never decodes pixels it throws away); libvips and its
// ImageMagick loader take the rest. The declared size is checked before any pixel is
// decoded, so a hostile header cannot exhaust memory. A file is read into memory once and
// decoded from there, never mapped: another program cutting or rewriting it meanwhile makes
// a damaged file, not a crash.

#include "metadata.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

namespace ks::platform {

// The most pixels one image may have (about 480 MB at 32 bits a pixel): 50-megapixel photos
// load, a header claiming 100 000 x 100 000 is refused before decoding.
inline constexpr qint64 kMaxImagePixels = 120'000'000;
inline constexpr int kMaxImageSide = 65'000;

struct ImageProbe {
    QSize size;    // as stored, before any EXIF turn
    QString error; // empty when the file can be read
    bool viaQt = false;
};

struct DecodedImage {
    QImage image;
    QSize fullSize;       // size of the whole image, EXIF turn applied
    bool reduced = false; // decoded smaller than fullSize
    QString error;        // empty on success; a sentence for the user otherwise
    QString warning;      // the image shows, but something is wrong (a file that ends early)
    bool locked = false;  // a protected PIC file, read without its password or a wrong one
    // image in the display's colours, when made ahead off the window thread (decode ahead),
    // with the DisplayColourGeneration() it was made for.
    QImage display;
    quint64 displayGeneration = 0;
    // EXIF, XMP, IPTC and ICC as the file carries them.
    ImageMetadata metadata;
    bool ok() const { return !image.isNull(); }
};

// The whole file; empty with error set when it is no readable file or reads short (changed
// while read).
QByteArray ReadImageFile(const QString& path, QString* error);

// Tests only: run on the reading thread once a file is open and its size known, before its
// bytes are read, to change the file there as another program might.
void SetImageFileOpenedHook(std::function<void(const QString& path)> hook);

// Reads the whole file; decodes the header only.
ImageProbe ProbeImageFile(const QString& path);
// The same for a file's bytes; extension is its lower-case suffix.
ImageProbe ProbeImageBytes(const QByteArray& bytes, const QString& extension);

// Decodes a file. With a non-empty boundingBox the result may be smaller than the image,
// but never smaller than what fits that box keeping the aspect ratio. The password opens a
// protected PIC file.
DecodedImage DecodeImageFile(const QString& path, const QSize& boundingBox = QSize(),
                             const QString& password = QString());
DecodedImage DecodeImageBytes(const QByteArray& bytes, const QString& extension,
                              const QSize& boundingBox = QSize(),
                              const QString& password = QString());

// True when the file is a PIC container sealed with a password.
bool IsProtectedImageFile(const QString& path);

// Lower-case extensions the readers take, for open dialogs and file lists.
QStringList ReadableImageExtensions();

// Pixels and bytes an image of this size takes at 32 bits a pixel.
qint64 ImageBytes(const QSize& size);
bool SizeWithinLimits(const QSize& size);

} // namespace ks::platform
