#include "thumbnail_loader.h"

#include "platform/image/codec.h"
#include "platform/image/decoder_route.h"
#include "platform/image/display_colour.h"
#include "platform/image/pic_container.h"
#include "platform/image/vips_bridge.h"
#include "thumbnail_cache.h"

#include <QFile>
#include <QFileInfo>

namespace ks::platform {
namespace {

bool shrinksOnLoad(const QString& path)
{
    static const QStringList kinds{QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                   QStringLiteral("jpe"),  QStringLiteral("jif"),
                                   QStringLiteral("png"),  QStringLiteral("tif"),
                                   QStringLiteral("tiff"), QStringLiteral("webp")};
    return kinds.contains(QFileInfo(path).suffix().toLower());
}

// libvips' thumbnailer: JPEGs are decoded at 1/2, 1/4 or 1/8 scale by the DCT itself, the
// EXIF turn is applied. A null image when it cannot read the bytes. A load from memory is
// never cached, so no later one is answered from bytes freed since.
QImage vipsThumbnail(const QByteArray& bytes, int side)
{
    if (!vipsbridge::Ready())
        return {};
    QImage picture;
    try {
        vips::VImage image = vips::VImage::thumbnail_source(
            vips::VSource::new_from_memory(bytes.constData(), size_t(bytes.size())), side,
            vips::VImage::option()
                ->set("height", side)
                ->set("size", VIPS_SIZE_DOWN)
                ->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
        // The thumbnailer keeps the stored values of RGB and their profile, which goes with
        // the picture.
        QColorSpace space;
        if (image.interpretation() == VIPS_INTERPRETATION_sRGB &&
            image.get_typeof(VIPS_META_ICC_NAME) != 0) {
            size_t length = 0;
            const auto* icc = static_cast<const char*>(image.get_blob(VIPS_META_ICC_NAME, &length));
            space = ColourSpaceFromIcc(QByteArray(icc, qsizetype(length)));
        }
        picture = vipsbridge::ToQImage(image);
        picture.setColorSpace(space);
    } catch (const vips::VError&) {
        picture = QImage();
    }
    vipsbridge::RestoreTiffHandlers();
    return picture;
}

ThumbnailResult decode(const QString& path, int side)
{
    ThumbnailResult result;
    // Read once, into memory: the file may be cut or rewritten meanwhile.
    const QByteArray bytes = ReadImageFile(path, &result.error);
    if (!result.error.isEmpty())
        return result;
    if (IsProtectedPic(bytes)) {
        result.locked = true;
        return result;
    }
    // The header first: a file that claims billions of pixels is refused before decoding.
    const QString extension = QFileInfo(path).suffix().toLower();
    const ImageProbe probe = ProbeImageBytes(bytes, extension);
    if (!probe.error.isEmpty()) {
        result.error = probe.error;
        return result;
    }
    // CMYK goes through the decoders, which take it into sRGB through its profile by lcms2;
    // the thumbnailer's own way lands blues far off.
    if (shrinksOnLoad(path) && !StoresCmyk(bytes))
        result.picture = vipsThumbnail(bytes, side);
    if (result.picture.isNull()) {
        DecodedImage decoded = DecodeImageBytes(bytes, extension, QSize(side, side));
        result.error = decoded.error;
        if (decoded.ok()) {
            // 32 bits first: Qt shrinks a 1-bit picture smoothly into dithered black and white.
            QImage image = decoded.image.convertToFormat(decoded.image.hasAlphaChannel()
                                                             ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
            result.picture =
                image.width() > side || image.height() > side
                    ? image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                    : image;
        }
    }
    if (result.picture.isNull() && result.error.isEmpty())
        result.error = QStringLiteral("The file is not an image this program can read.");
    return result;
}

// The pictures are cached with their own values and colour space (an iCCP chunk), as other
// programs expect of a picture; they are shown in the display's colours.
ThumbnailResult loadStored(const QString& path, int side)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        ThumbnailResult missing;
        missing.error = info.exists() ? QStringLiteral("The path does not name a file.")
                                      : QStringLiteral("The file does not exist.");
        return missing;
    }
    // Files inside the cache are decoded as they are, never cached again.
    if (IsInsideThumbnailCache(path))
        return decode(path, side);
    const qint64 mtime = info.lastModified().toSecsSinceEpoch();
    const ThumbnailFlavour flavour = ThumbnailFlavourFor(side);
    ThumbnailResult result;
    result.picture = ReadCachedThumbnail(path, mtime, flavour);
    if (result.picture.isNull() && flavour == ThumbnailFlavour::Normal)
        result.picture = ReadCachedThumbnail(path, mtime, ThumbnailFlavour::Large);
    if (!result.picture.isNull()) {
        result.fromCache = true;
        return result;
    }
    if (HasThumbnailFailure(path, mtime)) {
        result.error = QStringLiteral("The file could not be read before and has not changed.");
        return result;
    }
    // Decoded at the flavour's size so that the entry serves every program.
    result = decode(path, ThumbnailFlavourSide(flavour));
    if (!result.picture.isNull())
        WriteCachedThumbnail(path, mtime, result.picture, flavour);
    else if (!result.locked)
        WriteThumbnailFailure(path, mtime);
    return result;
}

} // namespace

ThumbnailResult LoadThumbnail(const QString& path, int side)
{
    ThumbnailResult result = loadStored(path, side);
    result.picture = ToDisplayColours(result.picture);
    return result;
}

ThumbnailPool::ThumbnailPool(QObject* parent, int threads)
    : QObject(parent), m_liveFill(std::make_shared<std::atomic<quint64>>(0)),
      m_filled(std::make_shared<std::atomic<int>>(0)),
      m_livePage(std::make_shared<std::atomic<quint64>>(0)),
      m_started(std::make_shared<std::atomic<int>>(0))
{
    qRegisterMetaType<ks::platform::ThumbnailResult>();
    m_pool.setMaxThreadCount(threads > 0 ? threads : QThread::idealThreadCount());
    m_pool.setExpiryTimeout(30'000);
    // Idle priority is SCHED_IDLE on Linux: the page's workers and the window always go first.
    m_background.setMaxThreadCount(m_pool.maxThreadCount());
    m_background.setThreadPriority(QThread::IdlePriority);
    m_background.setExpiryTimeout(5'000);
    // libvips takes a while to start (it loads its modules): begun now, while the window is
    // built, it is ready for the first page.
    m_pool.start([] { vipsbridge::Ready(); });
}

ThumbnailPool::~ThumbnailPool()
{
    m_livePage->store(~quint64(0));
    m_liveFill->store(~quint64(0));
    m_pool.clear();
    m_background.clear();
    m_pool.waitForDone();
    m_background.waitForDone();
}

void ThumbnailPool::fillCache(const QStringList& paths, int side)
{
    const quint64 fill = ++*m_liveFill;
    m_background.clear();
    m_filled->store(0);
    if (paths.isEmpty())
        return;
    // One lane a thread, each taking the next file: the queue holds lanes, not a folder's
    // worth of tasks.
    auto next = std::make_shared<std::atomic<qsizetype>>(0);
    auto live = m_liveFill;
    auto filled = m_filled;
    for (int lane = 0; lane < m_background.maxThreadCount(); ++lane) {
        m_background.start([paths, side, fill, next, live, filled] {
            for (qsizetype i = (*next)++; i < paths.size() && live->load() == fill; i = (*next)++) {
                loadStored(paths.at(i), side);
                if (live->load() == fill)
                    ++*filled;
            }
        });
    }
}

quint64 ThumbnailPool::newPage()
{
    m_pool.clear();
    m_livePage->store(++m_page);
    return m_page;
}

void ThumbnailPool::request(quint64 page, int slot, const QString& path, int side)
{
    if (page != m_page)
        return;
    // The destructor waits for running requests, so the pool outlives every one of them.
    ThumbnailPool* self = this;
    auto live = m_livePage;
    auto started = m_started;
    m_pool.start([self, live, started, page, slot, path, side] {
        if (live->load() != page)
            return;
        ++*started;
        ThumbnailResult result = LoadThumbnail(path, side);
        if (live->load() != page)
            return;
        QMetaObject::invokeMethod(
            self,
            [self, page, slot, path, result = std::move(result)] {
                if (self->m_page == page)
                    Q_EMIT self->ready(slot, path, result);
            },
            Qt::QueuedConnection);
    });
}

} // namespace ks::platform
