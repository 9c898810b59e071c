// Files that decoders are known to read differently: one of each kind is made with ImageMagick
// or libvips, decoded by the suite and by a reference decoder (ImageMagick's convert or the
// vips tool, which agree on all of them), and the pixels compared. Grey TGA with alpha, which
// ImageMagick misreads, is written byte by byte and compared with what its format defines.
// A file another program cuts as it is read is a damaged file, for every decoder.

#include "imaging_fixtures.h"
#include "platform/files/folder_stat.h"
#include "platform/image/codec.h"
#include "platform/image/pic_container.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <unistd.h>

using ks::platform::DecodeImageFile;

namespace {

// 64 x 48: red grows to the right, green downwards, blue marks two opposite quarters, and a
// black block sits low on the right; every turn, flip, shift and scale shows.
QImage TestCard()
{
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(
                x, y, qRgb(40 + x * 200 / 63, 30 + y * 200 / 47, (x < 32) == (y < 24) ? 220 : 60));
    for (int y = 32; y < 42; ++y)
        for (int x = 44; x < 56; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

// What most TGA writers append; without it Qt's reader leaves the file to the others.
QByteArray TgaFooter()
{
    return QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.", 18);
}

bool Run(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ok = process.waitForFinished(120000) &&
                    process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    *output = QString::fromLocal8Bit(process.readAll());
    return ok;
}

// Largest difference in any channel, premultiplied, and where it is.
int LargestDifference(const QImage& a, const QImage& b, QPoint* where)
{
    const QImage left = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            const int difference =
                std::max({qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                          qAbs(qBlue(p) - qBlue(q)), qAbs(qAlpha(p) - qAlpha(q))});
            if (difference > worst) {
                worst = difference;
                *where = QPoint(x, y);
            }
        }
    }
    return worst;
}

// Noise compresses badly: a file of many pages, so a cut leaves most of it past the end.
QImage Noise(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    return image;
}

// 5 x 3 grey with alpha: the grey climbs to the right and down, the alpha runs through
// opaque, clear and between; the middle row is one pixel repeated (a run in a packed file).
QRgb GreyAlphaPixel(int x, int y)
{
    if (y == 1)
        return qRgba(99, 99, 99, 180);
    const int grey = 20 + 50 * x + 9 * y;
    const int alpha = (x + y) % 3 == 0 ? 255 : (x + y) % 3 == 1 ? 0 : 60 + 30 * x + y;
    return qRgba(grey, grey, grey, alpha);
}

// A TGA of image type 3 (raw) or 11 (run-length) with 16-bit pixels (grey byte, alpha byte),
// as the format defines it: an 18-byte header, an image-ID field, then the rows from the
// bottom (or from the top when bit 5 of the descriptor is set).
QByteArray GreyAlphaTga(int type, bool topFirst)
{
    const int width = 5, height = 3;
    const QByteArray id("grey");
    QByteArray tga(18, '\0');
    tga[0] = char(id.size());
    tga[2] = char(type);
    tga[12] = char(width);
    tga[14] = char(height);
    tga[16] = 16;
    tga[17] = char(8 | (topFirst ? 0x20 : 0)); // 8 alpha bits
    tga += id;
    for (int row = 0; row < height; ++row) {
        const int y = topFirst ? row : height - 1 - row;
        QByteArray pixels;
        for (int x = 0; x < width; ++x)
            pixels.append(char(qRed(GreyAlphaPixel(x, y))))
                .append(char(qAlpha(GreyAlphaPixel(x, y))));
        if (type == 3)
            tga += pixels;
        else if (y == 1) // a run packet: the count less one, top bit set, and one pixel
            tga.append(char(0x80 | (width - 1))).append(pixels.left(2));
        else // a raw packet: the count less one, and the pixels
            tga.append(char(width - 1)).append(pixels);
    }
    return tga;
}

} // namespace

class DecodingConformanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void libtiffWarningsAfterImageMagickAreHarmless();
    void matchesReferenceDecoder_data();
    void matchesReferenceDecoder();
    void commonFilesStayWithQtsReader_data();
    void commonFilesStayWithQtsReader();
    void greyTgaWithAlphaFollowsTheFormat_data();
    void greyTgaWithAlphaFollowsTheFormat();
    void aFileCutAsItIsReadIsDamaged_data();
    void aFileCutAsItIsReadIsDamaged();
    void aNameThatIsNotUtf8Decodes();

private:
    QTemporaryDir m_dir;
    QString m_card;
};

void DecodingConformanceTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty(),
             "ImageMagick's convert is needed");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("vips")).isEmpty(),
             "the vips tool is needed");
    m_card = m_dir.filePath(QStringLiteral("card.png"));
    QVERIFY(TestCard().save(m_card));
}

void DecodingConformanceTest::libtiffWarningsAfterImageMagickAreHarmless()
{
    // Runs before any other decode of this process: ImageMagick's TIFF coder takes over
    // libtiff's message handlers when it first reads a TIFF, here the damaged one libvips
    // passes on to it; they report into that read's long-freed state.
    const QString empty = m_dir.filePath(QStringLiteral("empty.tif"));
    const QString tooLong = m_dir.filePath(QStringLiteral("long.tif"));
    QVERIFY(fixtures::WriteBytes(empty, fixtures::TiffClaiming(0, 900)));
    QVERIFY(fixtures::WriteBytes(tooLong, fixtures::TiffClaiming(65535, 900)));
    QVERIFY(!DecodeImageFile(empty).ok());
    // Qt's reader makes libtiff warn about this file's strip sizes.
    const ks::platform::DecodedImage refused = DecodeImageFile(tooLong);
    QVERIFY2(refused.error.contains(QLatin1String("damaged or too large")),
             qPrintable(refused.error));
    QVERIFY(!DecodeImageFile(empty).ok());
}

void DecodingConformanceTest::matchesReferenceDecoder_data()
{
    // Steps are command lines run in order: %card is the test card, %file the fixture and
    // %step a scratch file. Rows with bytes write those instead. The reference is "convert"
    // (ImageMagick, turned by its orientation) or "vips" (the vips tool's autorot).
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<QStringList>>("steps");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("tgaFooter");
    QTest::addColumn<QString>("reference");

    auto convert = [](const QString& arguments) {
        return QList<QStringList>{QStringList{QStringLiteral("convert")} +
                                  arguments.split(QLatin1Char(' '))};
    };
    auto row = [](const char* name, const char* file, const QList<QStringList>& steps,
                  const char* reference, bool tgaFooter = false) {
        QTest::newRow(name) << QString::fromLatin1(file) << steps << QByteArray() << tgaFooter
                            << QString::fromLatin1(reference);
    };
    // ImageMagick writes rows top first and labels them bottom-up, as TGA stores by default.
    row("tga grey, bottom-up", "grey.tga", convert("%card -type Grayscale tga:%file"), "vips");
    row("tga palette, bottom-up", "palette.tga",
        convert("%card -colors 16 -type Palette tga:%file"), "vips");
    row("tga run-length, bottom-up", "packed.tga",
        convert("%card -type TrueColor -compress RLE tga:%file"), "vips");
    row("tga 16-bit 5-5-5-1", "sixteen.tga", convert("%card -type TrueColor -depth 5 tga:%file"),
        "vips", true);
    QTest::newRow("tga with an image-ID field")
        << QStringLiteral("named.tga")
        << QList<QStringList>{{QStringLiteral("convert"), QStringLiteral("%card"),
                               QStringLiteral("-type"), QStringLiteral("TrueColor"),
                               QStringLiteral("-set"), QStringLiteral("comment"),
                               QStringLiteral("Kelbrin test card"), QStringLiteral("tga:%file")}}
        << QByteArray() << true << QStringLiteral("vips");
    row("png 16-bit rgb, transparent colour and background", "keyed-bkgd.png",
        convert("%card -depth 16 -transparent black PNG48:%file"), "convert");
    row("png 16-bit rgb, transparent colour", "keyed.png",
        convert("%card -depth 16 -transparent black -define png:exclude-chunk=bKGD "
                "PNG48:%file"),
        "convert");
    row("tiff 16-bit rgb, planes in strips", "planes.tif",
        convert("%card -depth 16 -interlace plane %file"), "convert");
    row("tiff 16-bit rgb, planes in tiles", "planes-tiled.tif",
        convert("%card -depth 16 -interlace plane -define tiff:tile-geometry=16x16 %file"),
        "convert");
    row("tiff 12-bit", "twelve.tif", convert("%card -depth 12 %file"), "convert");
    QTest::newRow("bmp 32-bit fields 11-11-10")
        << QStringLiteral("fields.bmp") << QList<QStringList>()
        << fixtures::BmpWithBitFields(TestCard(), 0xFFE00000, 0x001FFC00, 0x000003FF) << false
        << QStringLiteral("convert");
    row("bmp 16-bit 5-5-5", "fifteen.bmp", convert("%card -define bmp:subtype=RGB555 %file"),
        "convert");
    row("webp with exif orientation", "turned.webp",
        convert("%card -orient RightTop %step.tif") +
            QList<QStringList>{{QStringLiteral("vips"), QStringLiteral("copy"),
                                QStringLiteral("%step.tif"), QStringLiteral("%file")}},
        "convert");
}

void DecodingConformanceTest::matchesReferenceDecoder()
{
    QFETCH(QString, file);
    QFETCH(QList<QStringList>, steps);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, tgaFooter);
    QFETCH(QString, reference);

    const QString path = m_dir.filePath(file);
    const QString step = m_dir.filePath(QStringLiteral("step-") + file);
    if (!bytes.isEmpty())
        QVERIFY(fixtures::WriteBytes(path, bytes));
    for (QStringList command : steps) {
        command.replaceInStrings(QStringLiteral("%card"), m_card);
        command.replaceInStrings(QStringLiteral("%file"), path);
        command.replaceInStrings(QStringLiteral("%step"), step);
        QString output;
        QVERIFY2(Run(command.takeFirst(), command, &output), qPrintable(output));
    }
    if (tgaFooter) {
        QFile tga(path);
        QVERIFY(tga.open(QIODevice::Append));
        QVERIFY(tga.write(TgaFooter()) == TgaFooter().size());
    }

    // The reference writes an 8-bit PNG (16-bit from the vips tool) that Qt reads right.
    const QString expectedFile = m_dir.filePath(QStringLiteral("expected-") + file + ".png");
    QString output;
    if (reference == QLatin1String("vips"))
        QVERIFY2(
            Run(QStringLiteral("vips"), {QStringLiteral("autorot"), path, expectedFile}, &output),
            qPrintable(output));
    else
        QVERIFY2(Run(QStringLiteral("convert"),
                     {path, QStringLiteral("-auto-orient"), QStringLiteral("-depth"),
                      QStringLiteral("8"), expectedFile},
                     &output),
                 qPrintable(output));
    const QImage expected(expectedFile);
    QVERIFY(!expected.isNull());

    const ks::platform::DecodedImage decoded = DecodeImageFile(path);
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QCOMPARE(decoded.image.size(), expected.size());
    QCOMPARE(decoded.fullSize, expected.size());
    QPoint where;
    const int difference = LargestDifference(decoded.image, expected, &where);
    QVERIFY2(
        difference <= 3,
        qPrintable(
            QStringLiteral("off by %1 at (%2, %3)").arg(difference).arg(where.x()).arg(where.y())));
    QVERIFY(!ks::platform::ProbeImageFile(path).viaQt);
}

void DecodingConformanceTest::commonFilesStayWithQtsReader_data()
{
    // Qt's reader is the fast one (scaled JPEG decoding); only the kinds above leave it.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("arguments"); // for convert, between the card and the file
    QTest::addColumn<QString>("prefix");        // convert's output format
    auto row = [](const char* name, const char* file, const char* arguments, const char* prefix) {
        QTest::newRow(name) << QString::fromLatin1(file)
                            << QString::fromLatin1(arguments).split(QLatin1Char(' '),
                                                                    Qt::SkipEmptyParts)
                            << QString::fromLatin1(prefix);
    };
    row("jpeg", "photo.jpg", "", "");
    row("png 8-bit rgb, transparent colour", "keyed8.png", "-transparent black", "PNG24:");
    row("png 16-bit rgba", "alpha16.png", "-alpha set -depth 16", "PNG64:");
    row("tiff 8-bit rgb, planes in strips", "planes8.tif", "-depth 8 -interlace plane", "");
    row("tiff 16-bit rgb", "contig16.tif", "-depth 16", "");
    row("bmp 24-bit", "plain.bmp", "-type TrueColor", "");
    row("webp without exif", "plain.webp", "", "");
}

void DecodingConformanceTest::commonFilesStayWithQtsReader()
{
    QFETCH(QString, file);
    QFETCH(QStringList, arguments);
    QFETCH(QString, prefix);
    const QString path = m_dir.filePath(file);
    QString output;
    QVERIFY2(Run(QStringLiteral("convert"),
                 QStringList{m_card} + arguments + QStringList{prefix + path}, &output),
             qPrintable(output));
    const ks::platform::ImageProbe probe = ks::platform::ProbeImageFile(path);
    QVERIFY(probe.viaQt);
    QCOMPARE(probe.size, QSize(64, 48));
    QVERIFY(DecodeImageFile(path).ok());
}

void DecodingConformanceTest::greyTgaWithAlphaFollowsTheFormat_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("topFirst");
    QTest::newRow("raw, bottom-left") << 3 << false;
    QTest::newRow("raw, top-left") << 3 << true;
    QTest::newRow("run-length, bottom-left") << 11 << false;
    QTest::newRow("run-length, top-left") << 11 << true;
}

void DecodingConformanceTest::greyTgaWithAlphaFollowsTheFormat()
{
    QFETCH(int, type);
    QFETCH(bool, topFirst);
    const QString path =
        m_dir.filePath(QStringLiteral("grey-alpha-%1-%2.tga").arg(type).arg(topFirst));
    QVERIFY(fixtures::WriteBytes(path, GreyAlphaTga(type, topFirst)));
    QImage expected(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            expected.setPixel(x, y, GreyAlphaPixel(x, y));

    QCOMPARE(ks::platform::ProbeImageFile(path).size, QSize(5, 3));
    const ks::platform::DecodedImage decoded = DecodeImageFile(path);
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QCOMPARE(decoded.image.size(), QSize(5, 3));
    QCOMPARE(decoded.fullSize, QSize(5, 3));
    QPoint where;
    const int difference = LargestDifference(decoded.image, expected, &where);
    QVERIFY2(
        difference <= 1,
        qPrintable(
            QStringLiteral("off by %1 at (%2, %3)").arg(difference).arg(where.x()).arg(where.y())));

    // Cut inside its pixels: damaged, not a picture.
    QVERIFY(fixtures::WriteBytes(path, GreyAlphaTga(type, topFirst).chopped(3)));
    QVERIFY(!DecodeImageFile(path).ok());
}

void DecodingConformanceTest::aFileCutAsItIsReadIsDamaged_data()
{
    // Another program cuts the file once it is open for decoding: each decoder's way, and a
    // protected picture cut past its header, as if during its key derivation.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("prefix"); // convert's output format; empty: Qt writes it
    QTest::addColumn<qint64>("cutTo");
    QTest::addColumn<QString>("password");
    QTest::newRow("jpeg, Qt's reader") << "cut.jpg" << QString() << qint64(0) << QString();
    QTest::newRow("jpeg cut after its first page")
        << "cut-late.jpg" << QString() << qint64(4096) << QString();
    QTest::newRow("png 16-bit keyed, libvips")
        << "cut.png" << QStringLiteral("PNG48:") << qint64(0) << QString();
    QTest::newRow("tga, ImageMagick")
        << "cut.tga" << QStringLiteral("tga:") << qint64(0) << QString();
    QTest::newRow("plain picture") << "cut.pic" << QString() << qint64(4096) << QString();
    QTest::newRow("protected picture, past its header")
        << "cut.ief" << QString() << qint64(64) << QStringLiteral("pw");
}

void DecodingConformanceTest::aFileCutAsItIsReadIsDamaged()
{
    QFETCH(QString, file);
    QFETCH(QString, prefix);
    QFETCH(qint64, cutTo);
    QFETCH(QString, password);
    const QString path = m_dir.filePath(file);
    const QImage noise = Noise(300);
    if (file.endsWith(QLatin1String(".pic")) || file.endsWith(QLatin1String(".ief"))) {
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && noise.save(&buffer, "png"));
        QString error;
        const QByteArray pic = password.isEmpty() ? ks::platform::WrapPic(png)
                                                  : ks::platform::SealPic(png, password, &error);
        QVERIFY2(fixtures::WriteBytes(path, pic), qPrintable(error));
    } else if (prefix.isEmpty()) {
        QVERIFY(noise.save(path, nullptr, 95));
    } else {
        QStringList extra;
        if (prefix == QLatin1String("PNG48:"))
            extra = {QStringLiteral("-depth"),       QStringLiteral("16"),
                     QStringLiteral("-transparent"), QStringLiteral("black"),
                     QStringLiteral("-define"),      QStringLiteral("png:exclude-chunk=bKGD")};
        QVERIFY(fixtures::WriteWithConvert(noise, path, extra, prefix));
    }
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray whole = written.readAll();
    written.close();
    QVERIFY(whole.size() > cutTo + 3 * 4096);
    const ks::platform::DecodedImage intact = DecodeImageFile(path, QSize(), password);
    QVERIFY2(intact.ok(), qPrintable(intact.error));

    int cuts = 0;
    ks::platform::SetImageFileOpenedHook([&](const QString& opened) {
        if (opened == path && ::truncate(QFile::encodeName(path).constData(), cutTo) == 0)
            ++cuts;
    });
    const ks::platform::DecodedImage decoded = DecodeImageFile(path, QSize(), password);
    QVERIFY(fixtures::WriteBytes(path, whole));
    const ks::platform::ImageProbe probe = ks::platform::ProbeImageFile(path);
    ks::platform::SetImageFileOpenedHook(nullptr);
    QCOMPARE(cuts, 2);
    QVERIFY(!decoded.ok());
    QCOMPARE(decoded.error,
             QStringLiteral("The file is not an image this program can read, or it is damaged."));
    QVERIFY(!probe.error.isEmpty());
}

void DecodingConformanceTest::aNameThatIsNotUtf8Decodes()
{
    // The name holds a Latin-1 byte; the file viewer hands the path on in its kept form.
    const QByteArray native = QFile::encodeName(m_dir.path()) + "/caf\xE9.png";
    const QString path = ks::platform::PathFromNative(native);
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer png;
    QVERIFY(png.open(QIODevice::WriteOnly) && image.save(&png, "PNG"));
    FILE* file = std::fopen(native.constData(), "wb");
    QVERIFY(file);
    std::fwrite(png.data().constData(), 1, size_t(png.data().size()), file);
    std::fclose(file);
    const ks::platform::DecodedImage decoded = ks::platform::DecodeImageFile(path);
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QCOMPARE(decoded.image.pixelColor(1, 1), QColor(Qt::darkCyan));
}

QTEST_GUILESS_MAIN(DecodingConformanceTest)
#include "decoding_conformance_test.moc"
