#pragma once
// Writing an image to a file, the encoder chosen by the name's extension. Every write goes
// to a temporary file in the target folder and replaces the old file only when complete, so
// a full disk, a read-only folder or a crash leaves the old file whole.

#include "metadata.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace ks::platform {

struct SaveOptions {
    QString password;     // for a protected (".ief") save only
    int jpegQuality = 90; // 1..100
    // The modern formats, libvips' defaults; lossless ignores the quality.
    int webpQuality = 75;
    bool webpLossless = false;
    int heicQuality = 50;
    int avifQuality = 50;
    int jxlQuality = 75;
    bool jxlLossless = false;
    // Written into every format that can carry it, unless stripped. A protected file keeps
    // it inside its seal only.
    ImageMetadata metadata{};
    bool stripMetadata = false;
};

// Lower-case extensions something writes faithfully, whether or not its encoder is installed.
QStringList WritableImageExtensions();
bool IsWritableExtension(const QString& extension);
// The extension's encoder is there: libvips has webpsave, jxlsave, or heifsave with an HEVC
// (heic) or AV1 (avif) encoder. Always true for the other writable extensions.
bool EncoderInstalled(const QString& extension);
// Tests only: these extensions' encoders count as not installed.
void SetMissingEncodersForTests(const QStringList& extensions);

// The sentence shown when a name's extension has no writer, or its encoder is not installed:
// names the format and a type that works. Empty when the extension can be written.
QString RefusedFormatMessage(const QString& path);

// The file's bytes for the extension; empty with error set when it cannot be encoded.
QByteArray EncodeImage(const QImage& image, const QString& extension, const SaveOptions& options,
                       QString* error);

// Writes the image; on failure returns false with a sentence for the user (with the reason)
// in error, and the file that was there before is untouched.
bool SaveImageFile(const QImage& image, const QString& path, const SaveOptions& options,
                   QString* error);

} // namespace ks::platform
