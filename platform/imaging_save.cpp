#include "imaging_save.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace ks::platform {

bool SaveImageFile(const QImage& image, const QString& path, const QString& password,
                   QString* error)
{
    Q_UNUSED(password);
    // Written beside the target and renamed over it, so a failed save never leaves the
    // user's file half written.
    QSaveFile file(path);
    QImageWriter writer(&file, QByteArray());
    writer.setFormat(QFileInfo(path).suffix().toLower().toLatin1());
    if (image.isNull() || !file.open(QIODevice::WriteOnly) || !writer.write(image) ||
        !file.commit()) {
        if (error)
            *error = QStringLiteral("The image could not be saved as %1.").arg(path);
        return false;
    }
    return true;
}

} // namespace ks::platform
