// Pictures in the display's colours: files tagged with a wide-gamut profile in each format
// that carries one, a PNG of gamma 1.0 and a CMYK JPEG are decoded and turned into the
// display's colours, and compared with the same conversion done by the vips tool (lcms2).
// Off, the stored values show; the document keeps them and the file's profile either way.

#include "colour_patches.h"
#include "imaging_fixtures.h"
#include "platform/image/codec.h"
#include "platform/image/display_colour.h"
#include "platform/image/document.h"
#include "platform/image/prefetch.h"

#include <QColorSpace>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace ks::platform;

namespace {

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A PNG of the patches with a gAMA chunk (gamma 1.0: linear values) and nothing else about
// colour, written chunk by chunk.
QByteArray linearPng()
{
    const QImage image = fixtures::ColourPatches();
    QByteArray rows;
    for (int y = 0; y < image.height(); ++y) {
        rows.append('\0');
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            rows.append(char(qRed(pixel))).append(char(qGreen(pixel))).append(char(qBlue(pixel)));
        }
    }
    const auto chunk = [](QByteArray& png, const char* type, const QByteArray& data) {
        fixtures::AppendBigEndian(png, quint32(data.size()));
        const QByteArray body = QByteArray(type) + data;
        png.append(body);
        fixtures::AppendBigEndian(png, fixtures::Crc32(body));
    };
    QByteArray header;
    fixtures::AppendBigEndian(header, quint32(image.width()));
    fixtures::AppendBigEndian(header, quint32(image.height()));
    header.append(char(8)).append(char(2)).append(3, '\0'); // 8 bits, RGB
    QByteArray gamma;
    fixtures::AppendBigEndian(gamma, 100000); // 1.0, as 100 000 x the encoding exponent
    QByteArray png("\x89PNG\r\n\x1a\n");
    chunk(png, "IHDR", header);
    chunk(png, "gAMA", gamma);
    chunk(png, "IDAT", qCompress(rows).mid(4)); // a zlib stream, without Qt's length prefix
    chunk(png, "IEND", {});
    return png;
}

} // namespace

class DisplayColourTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void shownColoursFollowTheFilesProfile_data();
    void shownColoursFollowTheFilesProfile();
    void displaysOwnProfileIsTheTarget();
    void offShowsStoredValuesAndTheDocumentKeepsThem();
    void decodingAheadMakesTheShownCopyToo();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    bool vips(const QStringList& arguments);
    // The vips tool's conversion of file into the profile, as a picture.
    QImage vipsTransform(const QString& file, const QString& profile,
                         const QString& inputProfile = QStringLiteral("srgb"));
    QTemporaryDir m_dir;
};

bool DisplayColourTest::vips(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("vips"), arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        qWarning() << "vips" << arguments << process.readAllStandardError();
        return false;
    }
    return true;
}

QImage DisplayColourTest::vipsTransform(const QString& file, const QString& profile,
                                        const QString& inputProfile)
{
    static int count = 0;
    const QString out = path(QStringLiteral("expected%1.png").arg(++count));
    if (!vips({QStringLiteral("icc_transform"), file, out, profile, QStringLiteral("--embedded"),
               QStringLiteral("--input-profile"), inputProfile}))
        return {};
    QImage image(out);
    image.setColorSpace(QColorSpace()); // only its values count
    return image.convertToFormat(QImage::Format_RGB32);
}

void DisplayColourTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (QStandardPaths::findExecutable(QStringLiteral("vips")).isEmpty())
        QSKIP("the vips tool is missing (Debian: libvips-tools)");
    // Profiles written by Qt from the published primaries and curves.
    QVERIFY(fixtures::WriteBytes(path(QStringLiteral("wide.icc")),
                                 QColorSpace(QColorSpace::AdobeRgb).iccProfile()));
    QVERIFY(fixtures::WriteBytes(path(QStringLiteral("p3.icc")),
                                 QColorSpace(QColorSpace::DisplayP3).iccProfile()));
    QVERIFY(fixtures::WriteBytes(
        path(QStringLiteral("linear.icc")),
        QColorSpace(QColorSpace::Primaries::SRgb, QColorSpace::TransferFunction::Linear)
            .iccProfile()));
    QVERIFY(fixtures::ColourPatches().save(path(QStringLiteral("plain.png"))));
    const QString plain = path(QStringLiteral("plain.png"));
    const QString wide = QStringLiteral("[profile=") + path(QStringLiteral("wide.icc"));
    // The stored values stay as drawn; only the profile says what they mean.
    for (const char* name : {"wide.png", "wide.tif", "wide.webp[lossless]"}) {
        QString target = path(QString::fromLatin1(name));
        target = target.contains(QLatin1Char('['))
                     ? target.replace(QLatin1Char('['), wide + QLatin1Char(','))
                     : target + wide + QLatin1Char(']');
        QVERIFY(vips({QStringLiteral("copy"), plain, target}));
    }
    QVERIFY(vips({QStringLiteral("copy"), plain,
                  path(QStringLiteral("wide.jpg")) + QStringLiteral("[Q=100,profile=") +
                      path(QStringLiteral("wide.icc")) + QLatin1Char(']')}));
    // The AVIF writer takes the profile the picture carries.
    QVERIFY(vips({QStringLiteral("copy"), path(QStringLiteral("wide.png")),
                  path(QStringLiteral("wide.avif")) + QStringLiteral("[lossless]")}));
    QVERIFY(fixtures::WriteBytes(path(QStringLiteral("linear.png")), linearPng()));
    // ImageMagick says sRGB as gAMA 1/2.2 with sRGB's primaries in cHRM.
    fixtures::WriteWithConvert(fixtures::ColourPatches(), path(QStringLiteral("magick.png")));
    // libvips' own CMYK profile, embedded in the JPEG.
    QVERIFY(
        vips({QStringLiteral("icc_transform"), plain,
              path(QStringLiteral("cmyk.jpg")) + QStringLiteral("[Q=100]"), QStringLiteral("cmyk"),
              QStringLiteral("--input-profile"), QStringLiteral("srgb")}));
}

void DisplayColourTest::cleanup()
{
    SetDisplayColourManagement(true);
    SetDisplayColourSpace(QColorSpace());
}

void DisplayColourTest::shownColoursFollowTheFilesProfile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("inputProfile"); // for vips, where the file carries none
    // The shown values against the patches as drawn: 1 differ, 0 the same, -1 not comparable
    // (CMYK went through a smaller gamut).
    QTest::addColumn<int>("changes");
    const auto row = [](const char* tag, const char* file, const char* input, int changes) {
        QTest::newRow(tag) << QString::fromLatin1(file) << QString::fromLatin1(input) << changes;
    };
    row("JPEG, ICC", "wide.jpg", "srgb", 1);
    row("PNG, iCCP", "wide.png", "srgb", 1);
    row("TIFF, ICC", "wide.tif", "srgb", 1);
    row("WebP, ICCP", "wide.webp", "srgb", 1);
    row("AVIF, colr", "wide.avif", "srgb", 1);
    row("PNG, gAMA 1.0", "linear.png", "linear.icc", 1);
    row("JPEG, CMYK", "cmyk.jpg", "cmyk", -1);
    row("PNG, untagged", "plain.png", "srgb", 0);
    row("PNG, gAMA 1/2.2 and sRGB's cHRM", "magick.png", "srgb", 0);
}

void DisplayColourTest::shownColoursFollowTheFilesProfile()
{
    QFETCH(QString, file);
    QFETCH(QString, inputProfile);
    QFETCH(int, changes);
    if (file == QLatin1String("magick.png") && !QFile::exists(path(file)))
        QSKIP("ImageMagick's convert is not installed");
    const QString input =
        inputProfile.endsWith(QLatin1String(".icc")) ? path(inputProfile) : inputProfile;
    const DecodedImage decoded = DecodeImageFile(path(file));
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    const QImage shown = ToDisplayColours(decoded.image).convertToFormat(QImage::Format_RGB32);
    const QImage expected = vipsTransform(path(file), QStringLiteral("srgb"), input);
    QVERIFY(!expected.isNull());
    const int difference = fixtures::LargestPatchDifference(shown, expected);
    QVERIFY2(difference >= 0 && difference <= 3, qPrintable(QString::number(difference)));
    // The profile kept for saving is the one the decoded pixels are in (sRGB for CMYK).
    if (!decoded.metadata.icc.isEmpty())
        QCOMPARE(QColorSpace::fromIccProfile(decoded.metadata.icc), decoded.image.colorSpace());
    // The conversion did something where there is something to do, and nothing to an sRGB
    // picture on an sRGB display.
    const int fromStored = fixtures::LargestPatchDifference(shown, fixtures::ColourPatches());
    if (changes >= 0)
        QVERIFY2(changes ? fromStored > 8 : fromStored <= 3,
                 qPrintable(QString::number(fromStored)));
}

void DisplayColourTest::displaysOwnProfileIsTheTarget()
{
    SetDisplayColourSpace(ColourSpaceFromIcc(readBytes(path(QStringLiteral("p3.icc")))));
    QCOMPARE(DisplayColourSpace(), QColorSpace(QColorSpace::DisplayP3));
    const QString target = path(QStringLiteral("p3.icc"));
    // A tagged picture and an untagged one, taken as sRGB.
    for (const char* name : {"wide.jpg", "plain.png"}) {
        const QString file = path(QString::fromLatin1(name));
        ImageDocument document;
        document.setFileName(file);
        const QImage shown = document.displayImage().convertToFormat(QImage::Format_RGB32);
        const int difference = fixtures::LargestPatchDifference(shown, vipsTransform(file, target));
        QVERIFY2(difference >= 0 && difference <= 3,
                 qPrintable(QStringLiteral("%1: %2").arg(name).arg(difference)));
    }
}

void DisplayColourTest::offShowsStoredValuesAndTheDocumentKeepsThem()
{
    ImageDocument document;
    document.setFileName(path(QStringLiteral("wide.jpg")), QSize(32, 32)); // a reduced copy
    QVERIFY(document.holdsReducedCopy());
    QVERIFY(fixtures::LargestPatchDifference(document.displayImage().scaled(64, 64),
                                             document.heldImage().scaled(64, 64)) > 8);
    SetDisplayColourManagement(false);
    QCOMPARE(document.displayImage().cacheKey(), document.heldImage().cacheKey());
    SetDisplayColourManagement(true);

    // Effects and saves see the stored values, with the file's profile byte for byte.
    const QImage picture = document.picture();
    QVERIFY(fixtures::LargestPatchDifference(picture.convertToFormat(QImage::Format_RGB32),
                                             fixtures::ColourPatches()) <= 1);
    const QByteArray profile = readBytes(path(QStringLiteral("wide.icc")));
    QCOMPARE(document.colourSpace().iccProfile(), profile);
    QCOMPARE(picture.colorSpace().iccProfile(), profile);
    // An effect whose result carries no colour space still shows in the picture's colours.
    QVERIFY(document.applyOperation([](const QImage& pixels) {
        QImage copy = pixels.copy();
        copy.setColorSpace(QColorSpace());
        return copy;
    }));
    QCOMPARE(document.colourSpace().iccProfile(), profile);
    QVERIFY(fixtures::LargestPatchDifference(
                document.displayImage().convertToFormat(QImage::Format_RGB32),
                fixtures::ColourPatches()) > 8);
}

void DisplayColourTest::decodingAheadMakesTheShownCopyToo()
{
    const QString file = path(QStringLiteral("wide.jpg"));
    const QSize box(32, 32);
    ImagePrefetch& prefetch = ImagePrefetch::shared();
    prefetch.setFolder(m_dir.path());
    prefetch.ahead({file}, box);
    QTRY_VERIFY_WITH_TIMEOUT(prefetch.holds(file, box), 60000);
    const std::optional<DecodedImage> ahead = prefetch.find(file, box);
    QVERIFY(ahead && !ahead->display.isNull());
    QVERIFY(fixtures::LargestPatchDifference(ahead->display.scaled(64, 64),
                                             ahead->image.scaled(64, 64)) > 8);
    ImageDocument document;
    document.setFileName(file, box);
    QCOMPARE(document.displayImage().cacheKey(), ahead->display.cacheKey());

    // Made for colours that no longer hold: made again.
    SetDisplayColourManagement(false);
    document.setFileName(file, box);
    QCOMPARE(document.displayImage().cacheKey(), document.heldImage().cacheKey());
    prefetch.setFolder(QString());
}

QTEST_MAIN(DisplayColourTest)
#include "display_colour_test.moc"
