#pragma once
// Writing an image to a file, the encoder chosen by the name's extension. Every write goes
// to a temporary file in the target folder and replaces the old file only when complete, so
// a full disk, a read-only folder or a crash leaves the old file whole.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace ks::platform {

struct SaveOptions {
    QString password;     // for a protected (".ief") save only
    int jpegQuality = 90; // 1..100
};

// Lower-case extensions something writes faithfully.
QStringList WritableImageExtensions();
bool IsWritableExtension(const QString& extension);

// The sentence shown when a name's extension has no writer: names the format and a type that
// works. Empty when the extension is writable.
QString RefusedFormatMessage(const QString& path);

// The file's bytes for the extension; empty with error set when it cannot be encoded.
QByteArray EncodeImage(const QImage& image, const QString& extension, const SaveOptions& options,
                       QString* error);

// Writes the image; on failure returns false with a sentence for the user (with the reason)
// in error, and the file that was there before is untouched.
bool SaveImageFile(const QImage& image, const QString& path, const SaveOptions& options,
                   QString* error);

} // namespace ks::platform
