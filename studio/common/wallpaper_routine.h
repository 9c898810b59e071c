#pragma once
// The wallpaper routine of the image windows and the thumbnail cells: the picture written as
// the wallpaper bitmap, then shown by the running desktop in one of three styles, the style
// remembered as the two desktop values in the settings store.

#include <QImage>
#include <QString>

namespace pixmoor {

// $XDG_DATA_HOME/kelbrin-studio/Pixmoor.bmp: one file, overwritten each time.
QString WallpaperBitmapPath();

// Writes the whole picture as a BMP to WallpaperBitmapPath(); the path, or empty with a
// sentence for the user in error.
QString SaveWallpaperCopy(const QImage& picture, QString* error);

// style: 0 stretch, 1 centre, 2 tiled; anything else stretches. False with a sentence for
// the user in error when no supported desktop is found or its tool fails.
bool SetWallpaper(const QString& path, int style, QString* error);

} // namespace pixmoor
