/*
 * Writes a picture to the one wallpaper bitmap and hands it to the desktop in a chosen style,
 * remembering that style in the settings store as the two desktop values.
 */
#include "wallpaper_routine.h"

#include "platform/desktop/wallpaper.h"
#include "platform/image/saving.h"
#include "saving_keys.h"
#include "suite/app_identity.h"
#include "suite/file_helpers.h"

namespace pixmoor {

QString WallpaperBitmapPath()
{
    return ks::WindowsFolder(true) + QStringLiteral("Pixmoor.bmp");
}

QString SaveWallpaperCopy(const QImage& picture, QString* error)
{
    const QString path = WallpaperBitmapPath();
    QString problem;
    if (!ks::platform::SaveImageFile(picture, path, ks::platform::SaveOptions{}, &problem)) {
        *error = QStringLiteral("The wallpaper picture could not be written.\n") + problem;
        return {};
    }
    return path;
}

bool SetWallpaper(const QString& path, int style, QString* error)
{
    // Any style other than centre or tiled is treated as stretch, so 5 or -1 both become 0.
    if (style != 1 && style != 2)
        style = 0;
    // The desktop values of the style: "TileWallpaper" 1 only for tiled, "WallpaperStyle" 2
    // only for stretched.
    ks::SettingsWrite(ks::app::kPixmoor, keys::kTileWallpaper,
                      QString::fromLatin1(style == 2 ? "1" : "0"));
    // Both values are written before the desktop is asked, so they stay stored even when
    // SetDesktopWallpaper returns false.
    ks::SettingsWrite(ks::app::kPixmoor, keys::kWallpaperStyle,
                      QString::fromLatin1(style == 0 ? "2" : "0"));
    const auto desktopStyle = style == 1   ? ks::platform::WallpaperStyle::Center
                              : style == 2 ? ks::platform::WallpaperStyle::Tile
                                           : ks::platform::WallpaperStyle::Stretch;
    return ks::platform::SetDesktopWallpaper(path, desktopStyle, error);
}

} // namespace pixmoor
