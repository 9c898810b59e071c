#pragma once
// Writing an image to a file by its extension. The saving of image windows builds on this.

#include <QImage>
#include <QString>

namespace ks::platform {

// Writes the image; on failure returns false with a sentence for the user in error.
bool SaveImageFile(const QImage& image, const QString& path, const QString& password,
                   QString* error);

} // namespace ks::platform
