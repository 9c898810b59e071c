#include "thumbnail_loader.h"

#include "platform/image/codec.h"
#include "platform/image/decoder_route.h"
#include "platform/image/display_colour.h"
#include "platform/image/file_convert.h"
#include "platform/image/pic_container.h"
#include "platform/image/vips_bridge.h"
#include "thumbnail_cache.h"

#include <QFile>
#include <QFileInfo>

namespace ks::platform {
namespace {

// A page's requests go before the fill's files in the workers' queue.
constexpr int kPagePriority = 1;
constexpr int kFillPriority = 0;

// JPEGs are not among them: Qt's reader shrinks them in the DCT as libvips does, in a sixth
// less processor time on camera photos.
bool shrinksOnLoad(const QString& extension)
{
    static const QStringList kinds{QStringLiteral("png"), QStringLiteral("tif"),
                                   QStringLiteral("tiff"), QStringLiteral("webp")};
    return kinds.contains(extension);
}

// libvips' thumbnailer: the EXIF turn is applied. A null image when it cannot read the bytes. A
// load from memory is never cached, so no later one is answered from bytes freed since.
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
        // Without alpha it is kept as 24-bit RGB: a smaller cache entry, written faster.
        if (!image.has_alpha())
            picture.convertTo(QImage::Format_RGB32);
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
    if (shrinksOnLoad(extension) && !StoresCmyk(bytes))
        result.picture = vipsThumbnail(bytes, side);
    if (result.picture.isNull()) {
        // The decoder shrinks to no less than twice the side (a JPEG in its DCT, a plain block
        // average) and smooth scaling does the rest, as libvips' thumbnailer does.
        DecodedImage decoded = DecodeImageBytes(bytes, extension, QSize(2 * side, 2 * side));
        result.error = decoded.error;
        if (decoded.ok()) {
            // 32 bits first: Qt shrinks a 1-bit picture smoothly into dithered black and white.
            QImage image = decoded.image.convertToFormat(decoded.image.hasAlphaChannel()
                                                             ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
            // Fitted in the side, never enlarged, and rounded as libvips rounds: 100 x 300 in
            // 128 is 43 x 128.
            result.picture = image.scaled(ConvertedSize(image.size(), 0, {side, side}),
                                          Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
    // libvips takes a while to start (it loads its modules): begun now, while the window is
    // built, it is ready for the first page.
    m_pool.start([] { vipsbridge::Ready(); });
}

ThumbnailPool::~ThumbnailPool()
{
    m_livePage->store(~quint64(0));
    m_liveFill->store(~quint64(0));
    m_pool.clear();
    m_pool.waitForDone();
}

namespace {

// A fill's lanes share one counter of the next file. A lane makes one file and queues itself
// again behind any page request that came meanwhile.
struct FillLane {
    QThreadPool* pool;
    std::shared_ptr<const QStringList> paths;
    int side;
    quint64 fill;
    std::shared_ptr<std::atomic<qsizetype>> next;
    std::shared_ptr<std::atomic<quint64>> live;
    std::shared_ptr<std::atomic<int>> filled;

    void operator()() const
    {
        if (live->load() != fill)
            return;
        const qsizetype i = (*next)++;
        if (i >= paths->size())
            return;
        loadStored(paths->at(i), side);
        if (live->load() != fill)
            return;
        ++*filled;
        pool->start(*this, kFillPriority);
    }
};

} // namespace

void ThumbnailPool::fillCache(const QStringList& paths, int side)
{
    const quint64 fill = ++*m_liveFill;
    m_filled->store(0);
    if (paths.isEmpty())
        return;
    // One lane a worker: the queue holds lanes, not a folder's worth of tasks. The lanes share
    // the page's workers at a lower priority, so a page request waits for no fill file but the
    // one its worker is making.
    const FillLane lane{.pool = &m_pool,
                        .paths = std::make_shared<const QStringList>(paths),
                        .side = side,
                        .fill = fill,
                        .next = std::make_shared<std::atomic<qsizetype>>(0),
                        .live = m_liveFill,
                        .filled = m_filled};
    for (int i = 0; i < m_pool.maxThreadCount(); ++i)
        m_pool.start(lane, kFillPriority);
}

quint64 ThumbnailPool::newPage()
{
    // Requests of the old page still queued find it gone and return at once; clearing the
    // queue would drop the fill's lanes too.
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
    m_pool.start(
        [self, live, started, page, slot, path, side] {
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
        },
        kPagePriority);
}

} // namespace ks::platform
