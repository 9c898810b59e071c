// The metadata of an opened camera picture through an effect and a save: kept in every format
// that carries it, orientation 1 and the picture's own size after a turn, flip or crop,
// nothing when stripped, nothing in clear in a protected file. And the modern formats: each
// reads back when its encoder is installed, and is refused by name when not.

#include "metadata_fixtures.h"
#include "platform/image/codec.h"
#include "platform/image/document.h"
#include "platform/image/saving.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>

using namespace ks::platform;

namespace {

// Checks that a camera JPEG made by the fixtures keeps its EXIF, XMP, IPTC and colour profile when
// it is opened in an ImageDocument, changed and saved to each format. After a turn, flip or crop,
// the saved orientation must be 1 and the stored dimensions must match the changed picture.
// initTestCase writes that camera file once into the temporary folder, and the document tests read
// it from m_camera, so it must run first. Other tests strip metadata, seal it under a password,
// round-trip the modern formats, compare encoded sizes at two qualities, force an encoder to count
// as missing, and turn EXIF blobs into summary texts. ReadAll gives a file's whole contents, or an
// empty array when it cannot be opened.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Both images go to RGB32 first, so palette, grey and alpha layouts compare channel by channel.
// The loops run over a's size, so b must be at least as large. The result is 0 for identical
// pixels and at most 255.
int LargestDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            largest = std::max({largest, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                                qAbs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// The largest difference at the middle of TwoTone's three areas, away from the edges a
// lossy coder blurs.
int AreaDifference(const QImage& a, const QImage& b)
{
    // The three points sit one in each area of a 64 by 40 TwoTone picture, so both images must be
    // at least 49 wide and 25 high. Each of red, green and blue is compared at each point.
    int largest = 0;
    for (const QPoint at : {QPoint(16, 24), QPoint(48, 24), QPoint(32, 2)}) {
        const QRgb p = a.pixel(at);
        const QRgb q = b.pixel(at);
        largest = std::max({largest, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                            qAbs(qBlue(p) - qBlue(q))});
    }
    return largest;
}

// The pattern changes from pixel to pixel, so a lossy coder cannot flatten it and the encoded size
// follows the quality. The modulo keeps each channel within 0 to 255.
QImage Noisy(int side)
{
    QImage noisy(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            noisy.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) % 256));
    return noisy;
}

// EXIF made of the given tags (key, value as exiv2 reads it from text).
QByteArray MadeExif(const QList<std::pair<const char*, const char*>>& tags)
{
    // Assigning through operator[] creates each tag, and setValue parses its text for that tag's
    // type, so "28/10" becomes a rational. The data is then encoded little-endian into the raw
    // EXIF block that ReadExifSummary takes.
    Exiv2::ExifData data;
    for (const auto& [key, value] : tags)
        data[key].setValue(value);
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, data);
    return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
}

} // namespace

// Each _data slot fills a table that the slot of the same name reads row by row with QFETCH. m_dir
// lives for the whole run, so the camera file written in initTestCase stays available to every
// later test.
class ImageMetadataTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Orientation 6 means the camera file is stored turned, so the document shows it upright at 40
    // by 64. Its profile is the fixtures' one that every later save must carry unchanged.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_camera = m_dir.filePath(QStringLiteral("camera.jpg"));
        QVERIFY(fixtures::WriteCameraJpeg(m_camera));
        const fixtures::SavedFields source = fixtures::ReadSavedFields(m_camera);
        QCOMPARE(source.orientation, 6L);
        QCOMPARE(source.icc, fixtures::CameraIcc());
    }

    void keptThroughAnEffect_data();
    void keptThroughAnEffect();
    void cropSetsTheDimensionsAndStripLeavesNothing();
    void protectedFileHoldsMetadataOnlyUnderItsSeal();
    void modernFormatsReadBackOrAreRefusedByName_data();
    void modernFormatsReadBackOrAreRefusedByName();
    void modernQualityIsTheOneAskedFor_data();
    void modernQualityIsTheOneAskedFor();
    void missingEncoderIsRefusedWithoutAFile();
    void exifSummaryTexts_data();
    void exifSummaryTexts();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    QString m_camera;
};

// Each row gives a format, whether the effect turns or flips, and which of the EXIF, XMP and IPTC
// blocks that format must bring back. JPEG is covered both turned and flipped.
void ImageMetadataTest::keptThroughAnEffect_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("turn"); // else a flip
    QTest::addColumn<bool>("exif");
    QTest::addColumn<bool>("xmp");
    QTest::addColumn<bool>("iptc");
    QTest::newRow("jpg, flipped") << "jpg" << false << true << true << true;
    QTest::newRow("jpg, turned") << "jpg" << true << true << true << true;
    QTest::newRow("png") << "png" << false << true << true << true;
    QTest::newRow("tif") << "tif" << true << true << true << true;
    QTest::newRow("webp") << "webp" << false << true << true << false;
    QTest::newRow("heic") << "heic" << false << true << false << false;
    QTest::newRow("avif") << "avif" << true << true << false << false;
    // libvips writes only the profile into JPEG XL.
    QTest::newRow("jxl") << "jxl" << false << false << false << false;
    QTest::newRow("pic") << "pic" << false << true << true << true;
}

void ImageMetadataTest::keptThroughAnEffect()
{
    QFETCH(QString, extension);
    QFETCH(bool, turn);
    QFETCH(bool, exif);
    QFETCH(bool, xmp);
    QFETCH(bool, iptc);
    // A format whose encoder is absent is skipped here, because
    // modernFormatsReadBackOrAreRefusedByName checks its refusal instead.
    if (!EncoderInstalled(extension))
        QSKIP("no encoder for this format here; its refusal is tested below");
    ImageDocument document;
    document.setFileName(m_camera);
    QCOMPARE(document.imageSize(), QSize(40, 64)); // shown upright
    // A 90 degree turn swaps the sides to 64 by 40, while a mirror keeps 40 by 64. The size read
    // right after this is what the decode and the saved EXIF dimensions must match.
    QVERIFY(document.applyOperation([turn](const QImage& image) {
        return turn ? image.transformed(QTransform().rotate(90)) : image.mirrored(true, false);
    }));
    const QSize size = document.imageSize();
    const QString file = path(QStringLiteral("kept.") + extension);
    document.setSaveFileName(file);
    QVERIFY2(document.save(), qPrintable(document.lastSaveError()));

    const DecodedImage decoded = DecodeImageFile(file);
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QCOMPARE(decoded.image.size(), size); // orientation 1: not turned again on open

    // ReadSavedFields reads the metadata from the written file itself, apart from the decode, so
    // these checks see the blocks as they are stored.
    const fixtures::SavedFields saved = fixtures::ReadSavedFields(file);
    QVERIFY(saved.opened);
    // libjxl stores the profile in its own terms and hands back its own description of it.
    if (extension == QLatin1String("jxl"))
        QVERIFY(!saved.icc.isEmpty());
    else
        QCOMPARE(saved.icc, fixtures::CameraIcc());
    // EXIF must keep the camera's make, date and GPS latitude. Its orientation must drop to 1
    // because the pixels are now upright, its dimensions must give the new size, and it must carry
    // no embedded thumbnail.
    if (exif) {
        QCOMPARE(saved.make, QStringLiteral("TestCam"));
        QCOMPARE(saved.date, QStringLiteral("2024:05:06 07:08:09"));
        QVERIFY2(saved.latitude.startsWith(QLatin1String("48")), qPrintable(saved.latitude));
        QCOMPARE(saved.orientation, 1L);
        QCOMPARE(QSize(int(saved.width), int(saved.height)), size);
        QVERIFY(!saved.thumbnail);
    }
    // The XMP copy of the orientation is reset as well, so a reader that takes XMP first does not
    // turn the picture again.
    if (xmp) {
        QVERIFY2(saved.title.contains(QLatin1String("Harbour")), qPrintable(saved.title));
        QCOMPARE(saved.xmpOrientation, 1L);
    }
    if (iptc)
        QCOMPARE(saved.caption, QStringLiteral("Harbour at dawn"));
    // libvips' HEIF reader hands no XMP back; the packet is in the file all the same.
    if (extension == QLatin1String("heic") || extension == QLatin1String("avif"))
        QVERIFY(ReadAll(file).contains("Harbour"));
}

// Handing the document a 30 by 20 copy must rewrite the EXIF dimensions while keeping the make.
// Then, with stripMetadata set, each of four formats must carry no make, title, caption or
// profile.
void ImageMetadataTest::cropSetsTheDimensionsAndStripLeavesNothing()
{
    ImageDocument document;
    document.setFileName(m_camera);
    document.setImageHandle(document.picture().copy(5, 10, 30, 20));
    const QString cropped = path(QStringLiteral("cropped.jpg"));
    document.setSaveFileName(cropped);
    QVERIFY2(document.save(), qPrintable(document.lastSaveError()));
    const fixtures::SavedFields kept = fixtures::ReadSavedFields(cropped);
    QCOMPARE(kept.make, QStringLiteral("TestCam"));
    QCOMPARE(QSize(int(kept.width), int(kept.height)), QSize(30, 20));

    SaveOptions strip;
    strip.stripMetadata = true;
    // The options stay on the document, so every save in the loop below strips.
    document.setSaveOptions(strip);
    for (const char* extension : {"jpg", "png", "tif", "webp"}) {
        const QString file = path(QStringLiteral("stripped.") + QLatin1String(extension));
        document.setSaveFileName(file);
        QVERIFY2(document.save(), qPrintable(document.lastSaveError()));
        const fixtures::SavedFields saved = fixtures::ReadSavedFields(file);
        QVERIFY(saved.opened);
        QVERIFY2(saved.make.isEmpty() && saved.title.isEmpty() && saved.caption.isEmpty() &&
                     saved.icc.isEmpty(),
                 extension);
        // A raw byte search also catches a copy of the make left in a block that ReadSavedFields
        // does not parse.
        QVERIFY(!ReadAll(file).contains("TestCam"));
    }
}

// Saving with a password must leave none of the metadata in clear. Each of these is searched for
// in the raw file: the make, the title text, the EXIF and XMP markers, and a 64-byte slice of the
// ICC profile taken past its 128-byte header.
void ImageMetadataTest::protectedFileHoldsMetadataOnlyUnderItsSeal()
{
    ImageDocument document;
    document.setFileName(m_camera);
    const QString file = path(QStringLiteral("sealed.ief"));
    document.setSaveFileName(file);
    document.setSavePassword(QStringLiteral("secret"));
    QVERIFY2(document.save(), qPrintable(document.lastSaveError()));
    const QByteArray bytes = ReadAll(file);
    for (const QByteArray& clear :
         {QByteArray("TestCam"), QByteArray("Harbour"), QByteArray("Exif"), QByteArray("xmpmeta"),
          fixtures::CameraIcc().mid(128, 64)})
        QVERIFY2(!bytes.contains(clear), clear.constData());

    // Opened with its password, the picture has its metadata again.
    ImageDocument reopened;
    // The password is set before the file name, because setFileName does the load and uses
    // whatever password is set at that moment.
    reopened.setOpenPassword(QStringLiteral("secret"));
    reopened.setFileName(file);
    QVERIFY(reopened.hasImage());
    // Saving the opened picture again as a plain JPEG shows that the metadata came back out of the
    // seal whole.
    const QString copy = path(QStringLiteral("unsealed.jpg"));
    reopened.setSaveFileName(copy);
    QVERIFY2(reopened.save(), qPrintable(reopened.lastSaveError()));
    const fixtures::SavedFields saved = fixtures::ReadSavedFields(copy);
    QCOMPARE(saved.make, QStringLiteral("TestCam"));
    QCOMPARE(saved.caption, QStringLiteral("Harbour at dawn"));
    QCOMPARE(saved.icc, fixtures::CameraIcc());
}

// named is the format's name as a refusal must quote it. The upper-case row checks that the
// extension is matched regardless of case.
void ImageMetadataTest::modernFormatsReadBackOrAreRefusedByName_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("lossless");
    QTest::addColumn<QString>("named");
    QTest::newRow("webp") << "webp" << false << "WebP";
    QTest::newRow("webp lossless") << "webp" << true << "WebP";
    QTest::newRow("heic") << "heic" << false << "HEIC";
    QTest::newRow("avif") << "avif" << false << "AVIF";
    QTest::newRow("jxl") << "jxl" << false << "JPEG XL";
    QTest::newRow("jxl lossless") << "jxl" << true << "JPEG XL";
    QTest::newRow("upper case") << "WEBP" << false << "WebP";
}

void ImageMetadataTest::modernFormatsReadBackOrAreRefusedByName()
{
    QFETCH(QString, extension);
    QFETCH(bool, lossless);
    QFETCH(QString, named);
    const QImage original = fixtures::TwoTone(64, 40);
    const QString file = path(QStringLiteral("modern.") + extension);
    // Removed first so that the check for no file on refusal cannot see a file left by an earlier
    // row with the same name.
    QFile::remove(file);
    SaveOptions options;
    // Setting both lossless flags lets one option set cover the webp and jxl rows.
    options.webpLossless = lossless;
    options.jxlLossless = lossless;
    QString error;
    const bool saved = SaveImageFile(original, file, options, &error);
    // Without an encoder, the save must fail, name the format's encoder, and make no file. An
    // installed encoder goes on to the round trip below.
    if (!EncoderInstalled(extension)) {
        QVERIFY(!saved);
        QVERIFY2(error.contains(named + QLatin1String(" encoder")), qPrintable(error));
        QVERIFY(!QFile::exists(file));
        return;
    }
    QVERIFY2(saved, qPrintable(error));
    const DecodedImage decoded = DecodeImageFile(file);
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QCOMPARE(decoded.image.size(), original.size());
    // Lossless output must match exactly on every pixel. Lossy output is checked only at the three
    // area points, within 40 per channel.
    const int difference = lossless ? LargestDifference(decoded.image, original)
                                    : AreaDifference(decoded.image, original);
    QVERIFY2(difference <= (lossless ? 0 : 40), qPrintable(QString::number(difference)));
}

void ImageMetadataTest::modernQualityIsTheOneAskedFor_data()
{
    QTest::addColumn<QString>("extension");
    for (const char* extension : {"webp", "heic", "avif", "jxl"})
        QTest::newRow(extension) << QString::fromLatin1(extension);
}

void ImageMetadataTest::modernQualityIsTheOneAskedFor()
{
    QFETCH(QString, extension);
    if (!EncoderInstalled(extension))
        QSKIP("no encoder for this format here");
    // The same value goes into all four quality fields, so whichever one this format reads is set.
    // An empty encode becomes -1, which fails the check that both sizes are positive rather than
    // the ratio check.
    const auto encoded = [&](int quality) {
        SaveOptions options;
        options.webpQuality = options.heicQuality = options.avifQuality = options.jxlQuality =
            quality;
        QString error;
        const QByteArray bytes = EncodeImage(Noisy(128), extension, options, &error);
        return bytes.isEmpty() ? qsizetype(-1) : bytes.size();
    };
    const qsizetype low = encoded(10);
    const qsizetype high = encoded(95);
    QVERIFY(low > 0 && high > 0);
    // Quality 10 must come out under half the size of quality 95 on the 128 by 128 noise picture.
    QVERIFY2(low * 2 < high, qPrintable(QStringLiteral("%1 %2").arg(low).arg(high)));
}

void ImageMetadataTest::missingEncoderIsRefusedWithoutAFile()
{
    // An old file of that name stays as it was.
    const QString file = path(QStringLiteral("old.avif"));
    QVERIFY(fixtures::WriteBytes(file, "old bytes"));
    // This makes avif count as having no encoder. It is cleared again before any QVERIFY, because
    // a failing check returns at once and would otherwise leave later tests with the encoder
    // missing.
    SetMissingEncodersForTests({QStringLiteral("avif")});
    QString error;
    const bool saved = SaveImageFile(fixtures::TwoTone(), file, SaveOptions{}, &error);
    // Taken while the encoder still counts as missing, this message must equal the text the save
    // reported.
    const QString refusal = RefusedFormatMessage(file);
    SetMissingEncodersForTests({});
    QVERIFY(!saved);
    QCOMPARE(error, refusal);
    QVERIFY2(error.contains(QLatin1String("AVIF encoder")) &&
                 error.contains(QLatin1String("Nothing was saved")),
             qPrintable(error));
    QCOMPARE(ReadAll(file), QByteArray("old bytes"));
    // With the real encoders back, the message is empty exactly when an AVIF encoder is installed.
    QVERIFY(RefusedFormatMessage(file).isEmpty() == EncoderInstalled(QStringLiteral("avif")));
}

void ImageMetadataTest::exifSummaryTexts_data()
{
    QTest::addColumn<QByteArray>("exif");
    // camera, lens, exposure, aperture, ISO, focal length, date, GPS
    QTest::addColumn<QStringList>("texts");
    // The camera row takes its EXIF from the fixture file, through ReadImageMetadata.
    const QByteArray camera = ReadImageMetadata(ReadAll(m_camera)).exif;
    // Its GPS has a latitude only: no position.
    QTest::newRow("camera file") << camera << QStringList{"TestCam Model 9",     "", "", "", "", "",
                                                          "2024-05-06 07:08:09", ""};
    // The make is not repeated because the model already begins with it. FNumber 28/10 shows as
    // f/2.8. Latitude 48 + 51/60 + 30.24/3600 gives 48.8584, and longitude 2 + 17/60 + 40.2/3600
    // gives 2.2945. Each is shown to four places with its reference letter.
    QTest::newRow("every field, north east")
        << MadeExif({{"Exif.Image.Make", "Canon"},
                     {"Exif.Image.Model", "Canon EOS 5D"},
                     {"Exif.Photo.LensModel", "EF50mm f/1.8"},
                     {"Exif.Photo.ExposureTime", "1/250"},
                     {"Exif.Photo.FNumber", "28/10"},
                     {"Exif.Photo.ISOSpeedRatings", "200"},
                     {"Exif.Photo.FocalLength", "50/1"},
                     {"Exif.Image.DateTime", "2023:01:02 03:04:05"},
                     {"Exif.GPSInfo.GPSLatitudeRef", "N"},
                     {"Exif.GPSInfo.GPSLatitude", "48/1 51/1 3024/100"},
                     {"Exif.GPSInfo.GPSLongitudeRef", "E"},
                     {"Exif.GPSInfo.GPSLongitude", "2/1 17/1 402/10"}})
        << QStringList{"Canon EOS 5D",
                       "EF50mm f/1.8",
                       "1/250 s",
                       "f/2.8",
                       "ISO 200",
                       "50 mm",
                       "2023-01-02 03:04:05",
                       "48.8584\u00b0 N, 2.2945\u00b0 E"};
    // With no model, camera falls back to the make. An exposure of 2/1 reads "2 s", and FNumber
    // 0/0 gives no aperture. 33 + 52/60 = 33.8667 with S, and 70 + 30/60 = 70.5000 with W.
    QTest::newRow("south west, long exposure, no model")
        << MadeExif({{"Exif.Image.Make", "Nikon"},
                     {"Exif.Photo.ExposureTime", "2/1"},
                     {"Exif.Photo.FNumber", "0/0"},
                     {"Exif.GPSInfo.GPSLatitudeRef", "S"},
                     {"Exif.GPSInfo.GPSLatitude", "33/1 52/1 0/1"},
                     {"Exif.GPSInfo.GPSLongitudeRef", "W"},
                     {"Exif.GPSInfo.GPSLongitude", "70/1 30/1 0/1"}})
        << QStringList{"Nikon", "", "2 s", "", "", "", "", "33.8667\u00b0 S, 70.5000\u00b0 W"};
    QTest::newRow("none") << QByteArray() << QStringList(8, QString());
    // The damaged blob starts with a little-endian TIFF marker followed by garbage. It must give
    // eight empty texts, the same as no EXIF at all.
    QTest::newRow("damaged") << QByteArray("II*\0garbage", 12) << QStringList(8, QString());
}

void ImageMetadataTest::exifSummaryTexts()
{
    QFETCH(QByteArray, exif);
    QFETCH(QStringList, texts);
    const ExifSummary s = ReadExifSummary(exif);
    // All eight summary fields go into one list, so a failing row shows every mismatch in a single
    // comparison.
    QCOMPARE((QStringList{s.camera, s.lens, s.exposure, s.aperture, s.iso, s.focalLength,
                          s.dateTaken, s.gps}),
             texts);
}

QTEST_GUILESS_MAIN(ImageMetadataTest)
#include "image_metadata_test.moc"
