#pragma once
// The desktop's shared thumbnail cache ($XDG_CACHE_HOME/thumbnails): PNG files named by the
// MD5 of the file's URI, carrying the URI and the file's modification time. What another
// program made there serves us, and what we write serves it. Failures are remembered under
// fail/ so a broken file is not decoded again until it changes.

#include <QImage>
#include <QString>

namespace ks::platform {

enum class ThumbnailFlavour { Normal, Large };

// Longest side of a flavour's pictures: 128 or 256 pixels.
int ThumbnailFlavourSide(ThumbnailFlavour flavour);
// The flavour that serves a picture of this many pixels without enlarging.
ThumbnailFlavour ThumbnailFlavourFor(int side);

QString ThumbnailCacheRoot();
// file:// URI of an absolute path, as the cache's keys and names use it.
QString ThumbnailUri(const QString& path);
QString ThumbnailCacheFile(const QString& path, ThumbnailFlavour flavour);
QString ThumbnailFailFile(const QString& path);
// True for files inside the cache itself, which are never thumbnailed.
bool IsInsideThumbnailCache(const QString& path);

// The cached picture when its URI and modification time match the file; a null image
// otherwise (missing, stale, damaged).
QImage ReadCachedThumbnail(const QString& path, qint64 mtime, ThumbnailFlavour flavour);
// Writes the picture with its keys: folders 0700, the file 0600, through a temporary file.
bool WriteCachedThumbnail(const QString& path, qint64 mtime, const QImage& picture,
                          ThumbnailFlavour flavour);
bool WriteThumbnailFailure(const QString& path, qint64 mtime);
bool HasThumbnailFailure(const QString& path, qint64 mtime);

} // namespace ks::platform
