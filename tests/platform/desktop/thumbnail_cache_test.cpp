// Thumbnails through the desktop's shared cache: a fresh entry is written with its keys and
// private modes, a stale one is made again, another program's entry serves us, broken and
// hostile files give no picture (and a remembered failure) without a crash, and a page
// scrolled away is dropped by the pool.
#include "platform/desktop/thumbnail_cache.h"
#include "platform/desktop/thumbnail_loader.h"
#include "platform/image/codec.h"
#include "platform/image/pic_container.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace ks::platform;

namespace {

// Tests thumbnail loading and ThumbnailPool against a private XDG_CACHE_HOME set in initTestCase,
// so every cache entry lands in a temporary folder. Each slot writes source files into m_files,
// mostly through photo(), and calls LoadThumbnail with 67. It then checks the result's picture,
// fromCache, locked and error fields, and the entry file named by ThumbnailCacheFile. The helpers
// build inputs: gradient pictures, a PNG with forged dimensions whose checksum comes from crc32,
// two-tone halves, and a colour match within 3 per channel. modeOf reads permission bits. The pool
// slots judge order and dropped work through the ready signal and the pool's counters.
QImage gradient(int width, int height, QRgb tint)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgb((qRed(tint) + x) & 255, (qGreen(tint) + y) & 255, qBlue(tint)));
    return image;
}

// Returns only the permission bits, for example 0600, or -1 when stat fails, so a missing path
// never matches an expected mode.
int modeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

// Bitwise CRC-32 with the reflected polynomial 0xEDB88320, an all-ones start and a final
// inversion, as PNG chunks use. 0u - (crc & 1) is all ones when the low bit is set and zero
// otherwise, so the polynomial is applied without a branch.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A real PNG whose header claims 100 000 x 100 000 pixels, with a correct checksum.
QByteArray hugePngHeader()
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A real 4x4 PNG supplies a valid signature and header chunk to patch.
    QImage(4, 4, QImage::Format_RGB32).save(&buffer, "png");
    // Stores the value big-endian, most significant byte first, as PNG stores integers.
    const auto put32 = [&png](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
    };
    // In a PNG, the header chunk's width and height sit at bytes 16 and 20, after the 8-byte
    // signature and the chunk's length and type.
    put32(16, 100000);
    put32(20, 100000);
    // The chunk CRC at byte 29 covers the type and the 13 data bytes, bytes 12 to 28. Recomputing
    // it keeps the file well-formed in everything but its claimed size.
    put32(29, crc32(png.mid(12, 17)));
    return png;
}

// Two halves: an opaque colour on the left, a half-transparent one on the right.
QImage halves(const QColor& left, const QColor& right)
{
    // 128x96 is also the thumbnail size these tests expect, so the split at x = 64 stays halfway
    // in the loaded picture.
    QImage image(128, 96, QImage::Format_ARGB32);
    image.fill(left);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 64; x < image.width(); ++x)
            image.setPixelColor(x, y, right);
    return image;
}

bool near(const QColor& seen, const QColor& wanted)
{
    // A tolerance of 3 per channel absorbs rounding from bit-depth conversion and smooth scaling.
    return std::abs(seen.red() - wanted.red()) <= 3 &&
           std::abs(seen.green() - wanted.green()) <= 3 &&
           std::abs(seen.blue() - wanted.blue()) <= 3 &&
           std::abs(seen.alpha() - wanted.alpha()) <= 3;
}

} // namespace

// m_cacheHome becomes XDG_CACHE_HOME for the whole run, and m_files holds the source pictures.
// Both folders are removed along with the test object.
class ThumbnailCacheTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_cacheHome;
    QTemporaryDir m_files;

    // Saves a gradient at quality 85, with the format chosen from the suffix, and returns the
    // path. QVERIFY sits in a lambda called at once because QVERIFY returns from its function, and
    // this function must return a QString.
    QString photo(const QString& name, QRgb tint = qRgb(200, 40, 40), QSize size = {800, 600})
    {
        const QString path = m_files.filePath(name);
        [&] { QVERIFY(gradient(size.width(), size.height(), tint).save(path, nullptr, 85)); }();
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_cacheHome.isValid() && m_files.isValid());
        // Set before any thumbnail call, so cache paths resolve into the temporary folder.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cacheHome.path()));
    }

    void freshThumbnailIsWrittenWithItsKeysAndModes()
    {
        const QString path = photo(QStringLiteral("my photo #1.jpg"));
        // An 800x600 photo fitted to 128 wide keeps its 4:3 shape, giving 128x96.
        const ThumbnailResult made = LoadThumbnail(path, 67);
        QVERIFY2(!made.picture.isNull(), qPrintable(made.error));
        QVERIFY(!made.fromCache);
        QCOMPARE(made.picture.size(), QSize(128, 96));

        // The space and # are percent-encoded, so "my photo #1.jpg" becomes my%20photo%20%231.jpg.
        const QString uri =
            QStringLiteral("file://") + m_files.path() + QStringLiteral("/my%20photo%20%231.jpg");
        QCOMPARE(ThumbnailUri(path), uri);
        // The entry name is the hex MD5 of the URI's UTF-8 bytes plus .png, placed under
        // thumbnails/normal.
        const QString entry =
            m_cacheHome.path() + QStringLiteral("/thumbnails/normal/") +
            QString::fromLatin1(
                QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex()) +
            QStringLiteral(".png");
        QCOMPARE(ThumbnailCacheFile(path, ThumbnailFlavour::Normal), entry);
        QImageReader reader(entry);
        const QImage stored = reader.read();
        QCOMPARE(stored.size(), QSize(128, 96));
        QCOMPARE(stored.text(QStringLiteral("Thumb::URI")), uri);
        // The modification time is stored in whole seconds and the size in bytes; together with
        // the URI they tie the entry to its source.
        QCOMPARE(stored.text(QStringLiteral("Thumb::MTime")),
                 QString::number(QFileInfo(path).lastModified().toSecsSinceEpoch()));
        QCOMPARE(stored.text(QStringLiteral("Thumb::Size")),
                 QString::number(QFileInfo(path).size()));
        // The entry is private to the user at 0600, and both folders above it are 0700.
        QCOMPARE(modeOf(entry), 0600);
        QCOMPARE(modeOf(m_cacheHome.path() + QStringLiteral("/thumbnails")), 0700);
        QCOMPARE(modeOf(m_cacheHome.path() + QStringLiteral("/thumbnails/normal")), 0700);
        // No temporary file is left beside it.
        QCOMPARE(QDir(QFileInfo(entry).path())
                     .entryList(QDir::Files | QDir::Hidden)
                     .filter(QStringLiteral("kelbrin")),
                 QStringList());

        // A second call on the unchanged file is served from the entry.
        QVERIFY(LoadThumbnail(path, 67).fromCache);
    }

    void staleModificationTimeIsMadeAgain()
    {
        const QString path = photo(QStringLiteral("changing.jpg"), qRgb(10, 10, 200));
        QVERIFY(!LoadThumbnail(path, 67).fromCache);
        // The file is replaced by another picture, with another time.
        photo(QStringLiteral("changing.jpg"), qRgb(10, 200, 10));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QDateTime later = QDateTime::currentDateTime().addSecs(120);
        // Moved two minutes ahead, so the time differs in whole seconds from the first save even
        // when both saves fall within one second.
        QVERIFY(file.setFileTime(later, QFileDevice::FileModificationTime));
        file.close();
        const ThumbnailResult again = LoadThumbnail(path, 67);
        QVERIFY(!again.fromCache);
        // At (2,2) the new gradient's green is 200 + 2 = 202 before scaling, against 10 + 2 = 12
        // in the old one.
        QVERIFY(qGreen(again.picture.pixel(2, 2)) > 150); // the new picture
        const QImage stored(ThumbnailCacheFile(path, ThumbnailFlavour::Normal));
        QCOMPARE(stored.text(QStringLiteral("Thumb::MTime")),
                 QString::number(later.toSecsSinceEpoch()));
    }

    void aCameraTurnIsApplied()
    {
        // A wide picture that the camera marked as held upright (EXIF orientation 6): its
        // thumbnail stands.
        const QString path = photo(QStringLiteral("upright.jpg"), qRgb(50, 50, 50), {300, 100});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        const QByteArray exif = QByteArray::fromHex("ffe10022"
                                                    "457869660000"
                                                    "4d4d002a00000008"
                                                    "0001"
                                                    "011200030000000100060000"
                                                    "00000000");
        // Inserted after the first two bytes, the JPEG start marker, so the added bytes come ahead
        // of the rest of the file.
        bytes.insert(2, exif);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const ThumbnailResult result = LoadThumbnail(path, 67);
        // 300x100 turned upright becomes 100x300. Scaled to 128 tall, that is 128 × 100 ÷ 300 ≈ 43
        // wide.
        QCOMPARE(result.picture.size(), QSize(43, 128));
    }

    void anotherProgramsEntryIsUsed_data()
    {
        QTest::addColumn<QString>("uri"); // empty: the right one
        QTest::addColumn<qint64>("mtimeShift");
        QTest::addColumn<bool>("used");
        QTest::newRow("matching keys") << QString() << qint64(0) << true;
        QTest::newRow("another file's URI")
            << QStringLiteral("file:///elsewhere.jpg") << qint64(0) << false;
        QTest::newRow("older time") << QString() << qint64(-5) << false;
    }

    void anotherProgramsEntryIsUsed()
    {
        QFETCH(QString, uri);
        QFETCH(qint64, mtimeShift);
        const QString path =
            photo(QStringLiteral("shared %1.jpg").arg(QTest::currentDataTag()), qRgb(0, 0, 255));
        const qint64 mtime = QFileInfo(path).lastModified().toSecsSinceEpoch();
        const QString entry = ThumbnailCacheFile(path, ThumbnailFlavour::Normal);
        QDir().mkpath(QFileInfo(entry).path());
        QImage theirs(100, 75, QImage::Format_RGB32);
        theirs.fill(Qt::yellow);
        theirs.setText(QStringLiteral("Thumb::URI"), uri.isEmpty() ? ThumbnailUri(path) : uri);
        // A shift of -5 makes the entry claim an older time than the file, and such an entry must
        // not be used.
        theirs.setText(QStringLiteral("Thumb::MTime"), QString::number(mtime + mtimeShift));
        QVERIFY(theirs.save(entry, "png"));
        const ThumbnailResult result = LoadThumbnail(path, 67);
        QTEST(result.fromCache, "used");
        // Yellow at (5,5) must appear exactly when the entry was used. Otherwise a fresh picture
        // is made from the blue photo.
        QCOMPARE(result.picture.pixel(5, 5) == QColor(Qt::yellow).rgb(), result.fromCache);
    }

    // Entries another program wrote in every PNG form show in their own colours, in the
    // picture and once shrunk smoothly into a small cell.
    void everyFormOfEntryShowsItsColours_data()
    {
        QTest::addColumn<bool>("grey");
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("colourType");
        QTest::addColumn<QColor>("right"); // the left half is opaque
        const QColor blue(30, 60, 200), halfBlue(30, 60, 200, 128);
        const QColor dark(50, 50, 50), halfDark(50, 50, 50, 128);
        QTest::newRow("1-bit palette") << false << 1 << 3 << blue;
        QTest::newRow("2-bit palette") << false << 2 << 3 << blue;
        QTest::newRow("4-bit palette") << false << 4 << 3 << blue;
        QTest::newRow("8-bit palette") << false << 8 << 3 << blue;
        QTest::newRow("grey") << true << 8 << 0 << dark;
        QTest::newRow("grey and alpha") << true << 8 << 4 << halfDark;
        QTest::newRow("RGB") << false << 8 << 2 << blue;
        QTest::newRow("RGBA") << false << 8 << 6 << halfBlue;
        QTest::newRow("16-bit grey") << true << 16 << 0 << dark;
        QTest::newRow("16-bit grey and alpha") << true << 16 << 4 << halfDark;
        // ImageMagick keeps black as a transparent colour (tRNS) here.
        QTest::newRow("16-bit RGB") << false << 16 << 2 << blue;
        QTest::newRow("16-bit RGBA") << false << 16 << 6 << halfBlue;
    }

    void everyFormOfEntryShowsItsColours()
    {
        QFETCH(bool, grey);
        QFETCH(int, depth);
        QFETCH(int, colourType);
        QFETCH(QColor, right);
        const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
        // Skipped rather than failed, since these entries must come from another program.
        if (convert.isEmpty())
            QSKIP("ImageMagick's convert is not installed");
        // Spaces in the row name become dashes, so "16-bit RGB" gives form-16-bit-RGB.jpg.
        const QString path = photo(QStringLiteral("form-%1.jpg")
                                       .arg(QString::fromLatin1(QTest::currentDataTag())
                                                .replace(QLatin1Char(' '), QLatin1Char('-'))));
        const qint64 mtime = QFileInfo(path).lastModified().toSecsSinceEpoch();
        const QString entry = ThumbnailCacheFile(path, ThumbnailFlavour::Normal);
        QVERIFY(QDir().mkpath(QFileInfo(entry).path()));
        const QColor left = grey ? QColor(200, 200, 200) : QColor(220, 40, 30);
        const QString source = m_files.filePath(QStringLiteral("form-source.png"));
        QVERIFY(
            halves(left, grey ? QColor(50, 50, 50, 128) : QColor(30, 60, 200, 128)).save(source));
        QProcess magick;
        // bKGD is left out while bit depth and colour type are forced. The URI and time keys are
        // set to the file's values, so LoadThumbnail takes the entry as current.
        magick.start(convert,
                     {source, QStringLiteral("-define"), QStringLiteral("png:exclude-chunk=bKGD"),
                      QStringLiteral("-define"), QStringLiteral("png:bit-depth=%1").arg(depth),
                      QStringLiteral("-define"),
                      QStringLiteral("png:color-type=%1").arg(colourType), QStringLiteral("-set"),
                      QStringLiteral("Thumb::URI"), ThumbnailUri(path), QStringLiteral("-set"),
                      QStringLiteral("Thumb::MTime"), QString::number(mtime), entry});
        QVERIFY(magick.waitForFinished(60000));
        QCOMPARE(magick.exitCode(), 0);
        QFile written(entry);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray header = written.read(26);
        // Bit depth is byte 24 and colour type byte 25 in any PNG, so these checks confirm what
        // convert wrote before the loader is judged.
        QCOMPARE(int(quint8(header.at(24))), depth); // the form asked for, from the IHDR
        QCOMPARE(int(quint8(header.at(25))), colourType);

        const ThumbnailResult result = LoadThumbnail(path, 67);
        QVERIFY(result.fromCache);
        const QImage picture = result.picture;
        QCOMPARE(picture.size(), QSize(128, 96));
        // Fitting 128x96 into a 40x40 cell while keeping aspect gives 40x30.
        const QImage cell = picture.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        for (const QImage& shown : {picture, cell}) {
            const int y = shown.height() / 2;
            // The quarter points sit well inside each half: x = 32 and x = 96 in a 128-wide
            // picture.
            const QColor seenLeft = shown.pixelColor(shown.width() / 4, y);
            const QColor seenRight = shown.pixelColor(shown.width() * 3 / 4, y);
            QVERIFY2(near(seenLeft, left) && near(seenRight, right),
                     qPrintable(QStringLiteral("%1 wide: %2 and %3")
                                    .arg(shown.width())
                                    .arg(seenLeft.name(QColor::HexArgb),
                                         seenRight.name(QColor::HexArgb))));
        }
    }

    // A photo's entry is RGB, a picture with transparency keeps its alpha.
    void anEntryHasAlphaOnlyWhenItsPictureHasIt()
    {
        const QString opaque = photo(QStringLiteral("opaque.jpg"));
        const QString clear = m_files.filePath(QStringLiteral("clear.png"));
        QVERIFY(halves(QColor(220, 40, 30), QColor(30, 60, 200, 128)).save(clear));
        // In PNG, colour type 2 is RGB and 6 is RGBA. The JPEG photo must give 2, and the
        // half-transparent PNG must give 6.
        for (const auto& [path, colourType] : {std::pair{opaque, 2}, std::pair{clear, 6}}) {
            QVERIFY(!LoadThumbnail(path, 67).picture.isNull());
            QFile entry(ThumbnailCacheFile(path, ThumbnailFlavour::Normal));
            QVERIFY(entry.open(QIODevice::ReadOnly));
            QCOMPARE(int(quint8(entry.read(26).at(25))), colourType);
            const ThumbnailResult again = LoadThumbnail(path, 67);
            QVERIFY(again.fromCache);
            // (96,48) lies in the right half, which has alpha 128 in the transparent picture and
            // 255 in the photo.
            QCOMPARE(again.picture.pixelColor(96, 48).alpha(), colourType == 6 ? 128 : 255);
        }
    }

    void brokenAndHostileFilesGiveNoPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("locked");
        QTest::newRow("garbage") << QStringLiteral("garbage.jpg") << QByteArray("not a picture")
                                 << false;
        QTest::newRow("empty") << QStringLiteral("empty.png") << QByteArray() << false;
        QTest::newRow("cut header")
            << QStringLiteral("cut.jpg") << QByteArray::fromHex("ffd8ffe000104a464946") << false;
        QTest::newRow("billions of pixels")
            << QStringLiteral("huge.png") << hugePngHeader() << false;
        // A small valid PNG sealed by SealPic with the password "pw". The row expects it to be
        // reported as locked rather than as a failure.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        gradient(40, 30, qRgb(1, 2, 3)).save(&buffer, "png");
        QString error;
        QTest::newRow("protected")
            << QStringLiteral("secret.ief") << SealPic(png, QStringLiteral("pw"), &error) << true;
    }

    void brokenAndHostileFilesGiveNoPicture()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, locked);
        const QString path = m_files.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const ThumbnailResult result = LoadThumbnail(path, 67);
        QVERIFY(result.picture.isNull());
        QCOMPARE(result.locked, locked);
        // A locked result carries no error text, and every other row must carry one.
        QCOMPARE(result.error.isEmpty(), locked);
        const qint64 mtime = QFileInfo(path).lastModified().toSecsSinceEpoch();
        // A failure is remembered, so the file is not decoded again until it changes; a
        // protected file is no failure.
        QCOMPARE(HasThumbnailFailure(path, mtime), !locked);
        // A remembered failure is keyed on the modification time, so one second later it no longer
        // applies.
        QCOMPARE(HasThumbnailFailure(path, mtime + 1), false);
        // No entry is written for any of these files, and a second load still gives no picture.
        QVERIFY(!QFile::exists(ThumbnailCacheFile(path, ThumbnailFlavour::Normal)));
        QCOMPARE(LoadThumbnail(path, 67).picture.isNull(), true);
    }

    void aFileCutAsItIsReadGivesNoPicture()
    {
        // Another program cuts the file once it is open for its thumbnail.
        const QString path =
            photo(QStringLiteral("cut-as-read.jpg"), qRgb(90, 90, 20), {1600, 1200});
        int cuts = 0;
        // The hook receives each opened path. For this file it empties the file once it is open,
        // so decoding reads from a file cut under it.
        SetImageFileOpenedHook([&](const QString& opened) {
            if (opened == path && QFile::resize(path, 0))
                ++cuts;
        });
        const ThumbnailResult result = LoadThumbnail(path, 67);
        // Cleared before the checks, so a failing check does not leave the hook set for later
        // slots.
        SetImageFileOpenedHook(nullptr);
        QCOMPARE(cuts, 1);
        QVERIFY(result.picture.isNull());
        QVERIFY(!result.error.isEmpty());
    }

    void aPipeNamedLikeAPictureDoesNotBlock()
    {
        const QString pipe = m_files.filePath(QStringLiteral("pipe.jpg"));
        // A FIFO with no writer would block a plain open for reading, so the loader must refuse it
        // by its type.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const ThumbnailResult result = LoadThumbnail(pipe, 67);
        QVERIFY(result.picture.isNull());
        QCOMPARE(result.error, QStringLiteral("The path does not name a file."));
        // A path that is not a file is not a decode failure, so nothing is remembered for it.
        QVERIFY(!HasThumbnailFailure(pipe, QFileInfo(pipe).lastModified().toSecsSinceEpoch()));
    }

    void filesInsideTheCacheAreNotCachedAgain()
    {
        const QString entryFolder = m_cacheHome.path() + QStringLiteral("/thumbnails/normal");
        QDir().mkpath(entryFolder);
        const QString inside = entryFolder + QStringLiteral("/plain.png");
        QVERIFY(gradient(300, 200, qRgb(9, 9, 9)).save(inside));
        const QStringList before = QDir(entryFolder).entryList(QDir::Files);
        QVERIFY(IsInsideThumbnailCache(inside));
        const ThumbnailResult result = LoadThumbnail(inside, 67);
        QVERIFY(!result.picture.isNull());
        QCOMPARE(QDir(entryFolder).entryList(QDir::Files), before);
        // Writing an entry for a file that is itself inside the cache is refused, so entries never
        // give rise to entries.
        QVERIFY(!WriteCachedThumbnail(inside, 1, result.picture, ThumbnailFlavour::Normal));
    }

    void aScrolledAwayPageIsDropped()
    {
        QStringList first, second;
        for (int i = 0; i < 30; ++i)
            first << photo(QStringLiteral("page1-%1.jpg").arg(i), qRgb(i * 8, 0, 0), {1600, 1200});
        for (int i = 0; i < 3; ++i)
            second << photo(QStringLiteral("page2-%1.jpg").arg(i), qRgb(0, i * 8, 0));
        // One worker, so requests run one at a time and the started() count tells exactly how many
        // were decoded.
        ThumbnailPool pool(nullptr, 1);
        QSignalSpy ready(&pool, &ThumbnailPool::ready);
        const quint64 page1 = pool.newPage();
        for (int i = 0; i < first.size(); ++i)
            pool.request(page1, i, first[i], 67);
        // Making a new page leaves page1 stale, and its queued requests are expected to be
        // dropped.
        const quint64 page2 = pool.newPage();
        for (int i = 0; i < second.size(); ++i)
            pool.request(page2, i, second[i], 67);
        pool.request(page1, 99, first.first(), 67); // a late request for the old page: refused
        QTRY_COMPARE_WITH_TIMEOUT(ready.size(), second.size(), 60000);
        QStringList delivered;
        // Argument 1 of ready is the path. Only page2's three paths may arrive, in the order they
        // were requested.
        for (const QList<QVariant>& signal : std::as_const(ready))
            delivered << signal.at(1).toString();
        QCOMPARE(delivered, second);
        // At most the one request already running when the page changed was decoded.
        QVERIFY2(pool.started() <= second.size() + 1, qPrintable(QString::number(pool.started())));
        int cached = 0;
        for (const QString& path : std::as_const(first))
            cached += QFile::exists(ThumbnailCacheFile(path, ThumbnailFlavour::Normal)) ? 1 : 0;
        // At most one page1 entry may exist: the one whose decode was already running.
        QVERIFY(cached <= 1);
    }

    // The fill shares the page's worker: a page asked for meanwhile waits for the one fill
    // file being made, not for the rest of the folder.
    void aPageGoesBeforeTheCacheFill()
    {
        QStringList folder, page;
        for (int i = 0; i < 12; ++i)
            folder << photo(QStringLiteral("fill-%1.jpg").arg(i), qRgb(0, 0, i * 8), {1600, 1200});
        for (int i = 0; i < 4; ++i)
            page << photo(QStringLiteral("asked-%1.jpg").arg(i), qRgb(i * 8, 80, 0), {1600, 1200});
        ThumbnailPool pool(nullptr, 1);
        QSignalSpy ready(&pool, &ThumbnailPool::ready);
        // The fill of twelve files is queued first, then the page's four requests.
        pool.fillCache(folder, 67);
        const quint64 asked = pool.newPage();
        for (int i = 0; i < page.size(); ++i)
            pool.request(asked, i, page[i], 67);
        // Recorded right after the page request: fill files already done by then may come before
        // the page.
        const int filledBefore = pool.cacheFilled();
        QTRY_COMPARE_WITH_TIMEOUT(ready.size(), page.size(), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(pool.cacheFilled(), folder.size(), 60000);
        // The entries' times give the order the one worker made them in.
        const auto madeAt = [](const QString& path) {
            return QFileInfo(ThumbnailCacheFile(path, ThumbnailFlavour::Normal))
                .fileTime(QFileDevice::FileModificationTime);
        };
        QDateTime pageDone;
        for (const QString& path : std::as_const(page))
            pageDone = std::max(pageDone, madeAt(path));
        int fillFirst = 0;
        for (const QString& path : std::as_const(folder))
            fillFirst += madeAt(path) < pageDone ? 1 : 0;
        // Fill entries made before the page's last entry may be at most those done when it was
        // asked plus the one in progress. For example, 2 done then allows 3.
        QVERIFY2(fillFirst <= filledBefore + 1,
                 qPrintable(QStringLiteral("%1 fill files before the page, %2 when it was asked")
                                .arg(fillFirst)
                                .arg(filledBefore)));
    }
};

QTEST_GUILESS_MAIN(ThumbnailCacheTest)
#include "thumbnail_cache_test.moc"
