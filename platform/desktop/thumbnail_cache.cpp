#include "thumbnail_cache.h"

#include "platform/files/folder_stat.h"
#include "platform/image/codec.h"
#include "platform/image/decoder_route.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryFile>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace ks::platform {
namespace {

const char* kUriKey = "Thumb::URI";
const char* kMTimeKey = "Thumb::MTime";
// Our own folder under fail/, named as the desktop's convention asks: program and version.
const char* kFailFolder = "fail/kelbrin-studio-1.0";

QString flavourFolder(ThumbnailFlavour flavour)
{
    return flavour == ThumbnailFlavour::Large ? QStringLiteral("large") : QStringLiteral("normal");
}

QString hashedName(const QString& path)
{
    return QString::fromLatin1(
               QCryptographicHash::hash(ThumbnailUri(path).toUtf8(), QCryptographicHash::Md5)
                   .toHex()) +
           QStringLiteral(".png");
}

// Makes each missing level below the cache root private (0700); the root's own parents are
// the user's cache folder and keep their modes.
bool makePrivateFolder(const QString& relative)
{
    const QString root = ThumbnailCacheRoot();
    if (!QDir().mkpath(QFileInfo(root).path()))
        return false;
    QString at = root;
    const QStringList levels = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = -1; i < levels.size(); ++i) {
        if (i >= 0)
            at += QLatin1Char('/') + levels[i];
        if (::mkdir(QFile::encodeName(at).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool writeKeyed(const QString& target, const QImage& picture, const QString& path, qint64 mtime,
                bool withSize)
{
    const QFileInfo where(target);
    if (!makePrivateFolder(QDir(ThumbnailCacheRoot()).relativeFilePath(where.path())))
        return false;
    // QTemporaryFile makes its file 0600; the rename puts it in place whole.
    QTemporaryFile temporary(where.path() + QStringLiteral("/.kelbrin-XXXXXX.png"));
    if (!temporary.open())
        return false;
    // The keys go on the image: the writer's own text option splits keys at their colons.
    QImage keyed = picture;
    keyed.setText(QString::fromLatin1(kUriKey), ThumbnailUri(path));
    keyed.setText(QString::fromLatin1(kMTimeKey), QString::number(mtime));
    if (withSize) {
        struct stat info {};
        const qint64 size =
            ::stat(NativePath(path).constData(), &info) == 0 ? qint64(info.st_size) : 0;
        keyed.setText(QStringLiteral("Thumb::Size"), QString::number(size));
        keyed.setText(QStringLiteral("Software"), QStringLiteral("Kelbrin Studio"));
    }
    QImageWriter writer(&temporary, "png");
    // zlib's fastest level (Qt maps quality 80 to it): the default level costs several times
    // the time for a few per cent of a small file.
    writer.setQuality(80);
    if (!writer.write(keyed) || !temporary.flush())
        return false;
    temporary.close();
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0)
        return false;
    temporary.setAutoRemove(false);
    return true;
}

bool keysMatch(const QImage& image, const QString& path, qint64 mtime)
{
    return image.text(QString::fromLatin1(kUriKey)) == ThumbnailUri(path) &&
           image.text(QString::fromLatin1(kMTimeKey)) == QString::number(mtime);
}

// The largest entry a 256-pixel picture makes is well under this; a larger file in the cache
// is damaged, and reading it would cost far more than decoding the picture again.
constexpr qint64 kMaxEntryBytes = 4 * 1024 * 1024;

// Opens an entry for its header: null when the file is missing, too large to be an entry, or
// claims more than side pixels a side.
std::unique_ptr<QImageReader> entryReader(const QString& entry, int side)
{
    struct stat info {};
    if (::stat(QFile::encodeName(entry).constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > kMaxEntryBytes)
        return {};
    auto reader = std::make_unique<QImageReader>(entry, "png");
    const QSize size = reader->size();
    if (!size.isValid() || size.width() > side || size.height() > side)
        return {};
    return reader;
}

// Other programs write entries in any PNG form. Qt's reader hands 1-bit palettes back as
// 1-bit images, which its smooth shrinking (a cell's) dithers to black and white, and it
// scrambles 16-bit RGB with a transparent colour: the pixels come from the decoders' own
// route and always as 32 bits.
QImage displayable(const QString& entry, QImage image)
{
    QFile file(entry);
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(1 << 20) : QByteArray();
    if (DecodersFor(head, QStringLiteral("png")).value(0) != Decoder::QtReader)
        image = DecodeImageFile(entry).image;
    if (image.isNull())
        return {};
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

} // namespace

int ThumbnailFlavourSide(ThumbnailFlavour flavour)
{
    return flavour == ThumbnailFlavour::Large ? 256 : 128;
}

ThumbnailFlavour ThumbnailFlavourFor(int side)
{
    return side > 128 ? ThumbnailFlavour::Large : ThumbnailFlavour::Normal;
}

QString ThumbnailCacheRoot()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(base + QStringLiteral("/thumbnails"));
}

QString ThumbnailUri(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QByteArray native = NativePath(absolute);
    if (native == QFile::encodeName(absolute))
        return QString::fromLatin1(QUrl::fromLocalFile(absolute).toEncoded(QUrl::FullyEncoded));
    // A name that is not UTF-8: its own bytes, escaped as a URI's path allows.
    return QString::fromLatin1("file://" + native.toPercentEncoding("/!$&'()*+,;=:@"));
}

QString ThumbnailCacheFile(const QString& path, ThumbnailFlavour flavour)
{
    return ThumbnailCacheRoot() + QLatin1Char('/') + flavourFolder(flavour) + QLatin1Char('/') +
           hashedName(path);
}

QString ThumbnailFailFile(const QString& path)
{
    return ThumbnailCacheRoot() + QLatin1Char('/') + QString::fromLatin1(kFailFolder) +
           QLatin1Char('/') + hashedName(path);
}

bool IsInsideThumbnailCache(const QString& path)
{
    const QString root = QFileInfo(ThumbnailCacheRoot()).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    if (root.isEmpty() || file.isEmpty())
        return false;
    return file.startsWith(root + QLatin1Char('/'));
}

QImage ReadCachedThumbnail(const QString& path, qint64 mtime, ThumbnailFlavour flavour)
{
    const QString entry = ThumbnailCacheFile(path, flavour);
    // A cache entry is small; anything else in its place is not ours to decode.
    const std::unique_ptr<QImageReader> reader = entryReader(entry, ThumbnailFlavourSide(flavour));
    if (!reader)
        return {};
    QImage image = reader->read();
    if (image.isNull() || !keysMatch(image, path, mtime))
        return {};
    return displayable(entry, std::move(image));
}

bool WriteCachedThumbnail(const QString& path, qint64 mtime, const QImage& picture,
                          ThumbnailFlavour flavour)
{
    if (picture.isNull() || IsInsideThumbnailCache(path))
        return false;
    return writeKeyed(ThumbnailCacheFile(path, flavour), picture, path, mtime, true);
}

bool WriteThumbnailFailure(const QString& path, qint64 mtime)
{
    if (IsInsideThumbnailCache(path))
        return false;
    QImage dot(1, 1, QImage::Format_ARGB32);
    dot.fill(Qt::transparent);
    return writeKeyed(ThumbnailFailFile(path), dot, path, mtime, false);
}

bool HasThumbnailFailure(const QString& path, qint64 mtime)
{
    // A failure is a tiny picture: a large one there is damage, not a verdict on the file.
    const std::unique_ptr<QImageReader> reader =
        entryReader(ThumbnailFailFile(path), ThumbnailFlavourSide(ThumbnailFlavour::Normal));
    if (!reader)
        return false;
    const QImage image = reader->read();
    return !image.isNull() && keysMatch(image, path, mtime);
}

} // namespace ks::platform
