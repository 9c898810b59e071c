// Writing images by extension: every writable format decodes back to the picture it was
// given, formats nothing writes faithfully are refused without a file, a failed write leaves
// the old file whole, and the protected container opens only with its password.

#include "imaging_fixtures.h"
#include "platform/image/codec.h"
#include "platform/image/document.h"
#include "platform/image/pic_container.h"
#include "platform/image/saving.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>

using namespace ks::platform;

namespace {

// Checks that SaveImageFile and EncodeImage write each writable extension so that it decodes back
// within a tolerance. Unknown and unfaithful formats must be refused with a reason and no file,
// and failed writes must leave the old file byte for byte. The password-sealed container must open
// only with its password and answer any damage with the wrong-password message. JPEG output is
// checked for quality, every input layout, chroma sampling and the size limit, and the plain
// container for its twelve-byte header. main doubles as a child process: when the environment
// variable named by kChildVariable holds a path, it runs RunLimitedChild on that path instead of
// the tests.
constexpr const char* kChildVariable = "KELBRIN_WRITERS_CHILD";

// Largest difference of one channel between two images of the same size.
int LargestDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            largest = std::max({largest, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                                qAbs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Slots run in the order they are declared, and each _data slot is matched to its test by name, so
// it need not sit next to it.
class ImageWritersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyWritableFormatReadsBack_data();
    void everyWritableFormatReadsBack();
    void formatsNothingWritesAreRefused_data();
    void formatsNothingWritesAreRefused();
    void failedWriteKeepsTheOldFile();
    void fileSizeLimitKeepsTheOldFile_data();
    void fileSizeLimitKeepsTheOldFile();
    void protectedContainerOpensOnlyWithItsPassword();
    void damagedProtectedFilesNeverShowPixels_data();
    void damagedProtectedFilesNeverShowPixels();
    void jpegQualityIsTheOneAskedFor();
    void jpegTakesEveryPictureLayout_data();
    void jpegTakesEveryPictureLayout();
    void jpegKeepsChromaWholeFromQuality90_data();
    void jpegTooWideForTheFormatIsRefusedWithAReason();
    void jpegKeepsChromaWholeFromQuality90();
    void plainContainerHasTheDocumentedLayout();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void ImageWritersTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// The JPEG spellings allow 40 per channel for lossy coding, and the rest must be exact. pgm and
// pbm hold only grey, so they are checked for channel equality instead. The upper-case row checks
// that case is ignored.
void ImageWritersTest::everyWritableFormatReadsBack_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<bool>("grey");
    for (const char* name : {"jpg", "jpe", "jpeg", "jif"})
        QTest::newRow(name) << QString::fromLatin1(name) << 40 << false;
    for (const char* name :
         {"bmp", "dib", "gif", "png", "tif", "tiff", "ppm", "pcx", "tga", "dcx", "pic", "epic"})
        QTest::newRow(name) << QString::fromLatin1(name) << 0 << false;
    QTest::newRow("pgm") << QStringLiteral("pgm") << 0 << true;
    QTest::newRow("pbm") << QStringLiteral("pbm") << 0 << true;
    QTest::newRow("upper case") << QStringLiteral("PNG") << 0 << false;
}

void ImageWritersTest::everyWritableFormatReadsBack()
{
    QFETCH(QString, extension);
    QFETCH(int, tolerance);
    QFETCH(bool, grey);
    const QImage original = fixtures::TwoTone(64, 40);
    const QString file = path(QStringLiteral("round.") + extension);
    QString error;
    QVERIFY2(SaveImageFile(original, file, SaveOptions{}, &error), qPrintable(error));
    const DecodedImage decoded = DecodeImageFile(file);
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QCOMPARE(decoded.image.size(), original.size());
    if (!grey) {
        QVERIFY2(LargestDifference(decoded.image, original) <= tolerance,
                 qPrintable(QString::number(LargestDifference(decoded.image, original))));
        return;
    }
    // Converted to the format's depth: grey everywhere, the three areas still told apart.
    const QImage image = decoded.image.convertToFormat(QImage::Format_RGB32);
    // One point in each of the three areas must have equal red, green and blue. pbm's single bit
    // per pixel allows only black or white.
    for (const QPoint at : {QPoint(5, 20), QPoint(50, 20), QPoint(5, 1)}) {
        const QRgb pixel = image.pixel(at);
        QCOMPARE(qRed(pixel), qGreen(pixel));
        QCOMPARE(qGreen(pixel), qBlue(pixel));
        if (extension == QLatin1String("pbm"))
            QVERIFY(qRed(pixel) == 0 || qRed(pixel) == 255);
    }
    // pbm may fold both lower areas into one value, so only pgm must keep them apart. In both
    // formats the top area must differ from the lower right.
    if (extension == QLatin1String("pgm"))
        QVERIFY(image.pixel(5, 20) != image.pixel(50, 20));
    QVERIFY(image.pixel(5, 1) != image.pixel(50, 20));
}

void ImageWritersTest::formatsNothingWritesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("reason");
    const QString unfaithful = QStringLiteral("faithfully");
    const QString notOurs = QStringLiteral("not one of the formats");
    // The columns are the file name, the name the message must quote, and the reason it must give.
    // A name with no extension is quoted whole, and the LJP row uses an upper-case name.
    QTest::newRow("wpg") << QStringLiteral("refused.wpg") << QStringLiteral("WPG") << unfaithful;
    QTest::newRow("wmf") << QStringLiteral("refused.wmf") << QStringLiteral("WMF") << unfaithful;
    QTest::newRow("rle") << QStringLiteral("refused.rle") << QStringLiteral("RLE") << unfaithful;
    QTest::newRow("ljp") << QStringLiteral("refused.LJP") << QStringLiteral("LJP") << unfaithful;
    QTest::newRow("unknown") << QStringLiteral("refused.xyz") << QStringLiteral("XYZ") << notOurs;
    QTest::newRow("read, not written")
        << QStringLiteral("refused.ico") << QStringLiteral("ICO") << notOurs;
    QTest::newRow("no extension") << QStringLiteral("refused") << QStringLiteral("refused")
                                  << QStringLiteral("no extension");
}

void ImageWritersTest::formatsNothingWritesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, named);
    QFETCH(QString, reason);
    QString error;
    QVERIFY(!SaveImageFile(fixtures::TwoTone(), path(name), SaveOptions{}, &error));
    // Every refusal must also mention PNG, either as .png or by name.
    QVERIFY2(error.contains(named) && error.contains(reason), qPrintable(error));
    QVERIFY2(error.contains(QLatin1String(".png")) || error.contains(QLatin1String("PNG")),
             qPrintable(error));
    QVERIFY(!QFile::exists(path(name)));
    // No file beginning with refused may be left, which also rules out a temporary file beside the
    // target.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("refused*")}, QDir::Files).size(), 0);
}

void ImageWritersTest::failedWriteKeepsTheOldFile()
{
    // A folder that cannot be written: root writes anyway, so this case needs a normal user.
    if (geteuid() == 0)
        QSKIP("root writes into read-only folders; the file size limit case covers this");
    const QString folder = path(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/old.png");
    QVERIFY(fixtures::TwoTone(8, 8).save(file));
    const QByteArray before = ReadAll(file);
    // With write permission removed from the folder, the save must fail and leave old.png as it
    // was.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    QString error;
    const bool saved = SaveImageFile(fixtures::TwoTone(64, 40), file, SaveOptions{}, &error);
    // Permission is restored before any check, because a failing QVERIFY returns at once and
    // QTemporaryDir could not then remove the folder.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!saved);
    // The message must name the file and run over more than one line.
    QVERIFY2(error.contains(file) && error.contains(QLatin1Char('\n')), qPrintable(error));
    QCOMPARE(ReadAll(file), before);
}

void ImageWritersTest::fileSizeLimitKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    // One row covers a format encoded whole before it is written, the other one written as it is
    // encoded. The old file must survive either way.
    QTest::newRow("encoded, then written") << "limited.png";
    QTest::newRow("written while encoded") << "limited.jpg";
}

void ImageWritersTest::fileSizeLimitKeepsTheOldFile()
{
    // A child process with a small file size limit stands in for a full disk.
    QFETCH(QString, name);
    const QString file = path(name);
    QVERIFY(fixtures::TwoTone(8, 8).save(file));
    const QByteArray before = ReadAll(file);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child is this same binary, started with the variable set to the file. main sees the
    // variable and runs RunLimitedChild.
    environment.insert(QString::fromLatin1(kChildVariable), file);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(120000));
    const QString said = QString::fromUtf8(child.readAllStandardOutput());
    // Exit code 3 means the child's save reported failure, and the message it printed must contain
    // "large".
    QCOMPARE(child.exitCode(), 3);
    QVERIFY2(said.contains(QLatin1String("large")), qPrintable(said));
    QCOMPARE(ReadAll(file), before);
    // No temporary file left behind either.
    QCOMPARE(QDir(m_dir.path()).entryList({name + QLatin1Char('*')}, QDir::Files).size(), 1);
}

void ImageWritersTest::protectedContainerOpensOnlyWithItsPassword()
{
    const QImage original = fixtures::TwoTone(64, 40);
    const QString file = path(QStringLiteral("photo.ief"));
    QString error;
    // With default options there is no password, so the .ief extension is refused and no file is
    // made.
    QVERIFY(!SaveImageFile(original, file, SaveOptions{}, &error));
    QVERIFY(!QFile::exists(file));
    // The first member of SaveOptions is the password. The second is the quality that the JPEG
    // tests also set this way.
    QVERIFY2(SaveImageFile(original, file, SaveOptions{QStringLiteral("secret"), 90}, &error),
             qPrintable(error));
    QVERIFY(IsProtectedImageFile(file));
    QVERIFY(!ReadAll(file).contains("IHDR")); // the PNG inside is sealed

    const DecodedImage opened = DecodeImageFile(file, QSize(), QStringLiteral("secret"));
    QVERIFY2(opened.ok(), qPrintable(opened.error));
    QCOMPARE(LargestDifference(opened.image, original), 0);

    const DecodedImage noPassword = DecodeImageFile(file);
    // No password and a password differing only in case both report locked, not just a failed
    // decode.
    QVERIFY(!noPassword.ok() && noPassword.locked);
    const DecodedImage wrong = DecodeImageFile(file, QSize(), QStringLiteral("Secret"));
    QVERIFY(!wrong.ok() && wrong.locked);
    QCOMPARE(wrong.error, kWrongPasswordMessage);

    // Two saves of one image never share salt and nonce.
    const QString again = path(QStringLiteral("again.ief"));
    QVERIFY(SaveImageFile(original, again, SaveOptions{QStringLiteral("secret"), 90}, &error));
    // Same image and same password, yet the 40 bytes from offset 20 must differ between the two
    // files.
    QVERIFY(ReadAll(again).mid(20, 40) != ReadAll(file).mid(20, 40));

    // The document carries the password into the one load that follows.
    ImageDocument document;
    document.setOpenPassword(QStringLiteral("secret"));
    document.setFileName(file);
    QVERIFY(document.hasImage() && !document.locked());
    // The second load has no password, because the first load used it up, so the same file now
    // opens locked.
    document.setFileName(file);
    QVERIFY(!document.hasImage() && document.locked());
}

void ImageWritersTest::damagedProtectedFilesNeverShowPixels_data()
{
    // Any other value is a byte offset whose lowest bit is flipped, and -2 flips the last byte.
    QTest::addColumn<int>("flipAt"); // -1: cut instead
    QTest::newRow("header byte") << 30;
    QTest::newRow("sealed byte") << 100;
    QTest::newRow("last byte") << -2;
    QTest::newRow("truncated") << -1;
}

void ImageWritersTest::damagedProtectedFilesNeverShowPixels()
{
    QFETCH(int, flipAt);
    const QString file = path(QStringLiteral("damaged.ief"));
    QString error;
    QVERIFY(
        SaveImageFile(fixtures::TwoTone(), file, SaveOptions{QStringLiteral("pw"), 90}, &error));
    QByteArray bytes = ReadAll(file);
    // Removing half rounded down leaves the first half or slightly more of the file.
    if (flipAt == -1)
        bytes.chop(bytes.size() / 2);
    else {
        const qsizetype at = flipAt == -2 ? bytes.size() - 1 : flipAt;
        bytes[at] = char(bytes[at] ^ 0x01);
    }
    QVERIFY(fixtures::WriteBytes(file, bytes));
    const DecodedImage decoded = DecodeImageFile(file, QSize(), QStringLiteral("pw"));
    QVERIFY(!decoded.ok());
    // Damage to the header, the sealed body, the final byte or the length gives the same message
    // as a wrong password, and no pixels.
    QCOMPARE(decoded.error, kWrongPasswordMessage);
}

void ImageWritersTest::jpegQualityIsTheOneAskedFor()
{
    // The pattern changes at every pixel, so the JPEG size follows the quality. Quality 20 must
    // come out under half the size of quality 95.
    QImage noisy(200, 200, QImage::Format_RGB32);
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x)
            noisy.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) % 256));
    QString error;
    const QByteArray low = EncodeImage(noisy, QStringLiteral("jpg"), SaveOptions{{}, 20}, &error);
    const QByteArray high = EncodeImage(noisy, QStringLiteral("jpg"), SaveOptions{{}, 95}, &error);
    QVERIFY(!low.isEmpty() && !high.isEmpty());
    QVERIFY(low.size() < high.size() / 2);
}

void ImageWritersTest::jpegTakesEveryPictureLayout_data()
{
    // Each row is an input layout and the picture the decoded JPEG must match within 40. A grey
    // input is compared with itself.
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QImage>("expected");
    const QImage scene = fixtures::TwoTone(64, 40);
    QTest::newRow("RGB32") << scene << scene;
    QTest::newRow("opaque premultiplied")
        << scene.convertToFormat(QImage::Format_ARGB32_Premultiplied) << scene;
    QTest::newRow("opaque ARGB32") << scene.convertToFormat(QImage::Format_ARGB32) << scene;
    QTest::newRow("RGB888") << scene.convertToFormat(QImage::Format_RGB888) << scene;
    QTest::newRow("palette") << scene.convertToFormat(QImage::Format_Indexed8) << scene;
    QImage grey = scene.convertToFormat(QImage::Format_Grayscale8);
    QTest::newRow("grey") << grey << grey;
    // Transparency is laid on white: a clear half turns white, not black.
    QImage half = scene.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&half);
        // Clear mode writes fully transparent pixels over the lower half instead of blending into
        // it.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(0, 20, 64, 20, Qt::transparent);
    }
    QImage onWhite = scene;
    // The temporary painter fills the lower half of the expected picture white and ends with the
    // statement.
    QPainter(&onWhite).fillRect(0, 20, 64, 20, Qt::white);
    QTest::newRow("transparent") << half << onWhite;
}

void ImageWritersTest::jpegTakesEveryPictureLayout()
{
    QFETCH(QImage, picture);
    QFETCH(QImage, expected);
    QString error;
    const QByteArray bytes = EncodeImage(picture, QStringLiteral("jpg"), SaveOptions{}, &error);
    QVERIFY2(!bytes.isEmpty(), qPrintable(error));
    const QImage decoded = QImage::fromData(bytes, "JPEG");
    QCOMPARE(decoded.size(), expected.size());
    QVERIFY2(LargestDifference(decoded, expected) <= 40,
             qPrintable(QString::number(LargestDifference(decoded, expected))));
    // Written straight to a file, the same bytes.
    const QString file = path(QStringLiteral("layout.jpg"));
    QVERIFY2(SaveImageFile(picture, file, SaveOptions{}, &error), qPrintable(error));
    // Saving to a file must give exactly the bytes EncodeImage returned for the same picture and
    // options.
    QCOMPARE(ReadAll(file), bytes);
}

void ImageWritersTest::jpegKeepsChromaWholeFromQuality90_data()
{
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("lumaSampling"); // horizontal and vertical factor of the Y component
    // 0x22 is two by two luma sampling, so chroma is halved both ways, and 0x11 keeps chroma
    // whole. The switch falls between quality 89 and 90.
    QTest::newRow("75") << 75 << 0x22;
    QTest::newRow("89") << 89 << 0x22;
    QTest::newRow("90") << 90 << 0x11;
    QTest::newRow("100") << 100 << 0x11;
}

void ImageWritersTest::jpegKeepsChromaWholeFromQuality90()
{
    QFETCH(int, quality);
    QFETCH(int, lumaSampling);
    QString error;
    const QByteArray bytes = EncodeImage(fixtures::TwoTone(64, 40), QStringLiteral("jpg"),
                                         SaveOptions{{}, quality}, &error);
    // The baseline frame header: marker, length, precision, height, width, three components
    // of id, sampling factors and table.
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    QVERIFY(frame > 0 && bytes.size() > frame + 19);
    // After the two marker bytes come length (2), precision (1), height (2) and width (2), so the
    // component count is at +9. The three sampling bytes are then at +11, +14 and +17, and the
    // size check covers the last table byte at +18.
    QCOMPARE(int(uchar(bytes.at(frame + 9))), 3);
    QCOMPARE(int(uchar(bytes.at(frame + 11))), lumaSampling);
    QCOMPARE(int(uchar(bytes.at(frame + 14))), 0x11);
    QCOMPARE(int(uchar(bytes.at(frame + 17))), 0x11);
}

void ImageWritersTest::jpegTooWideForTheFormatIsRefusedWithAReason()
{
    // JPEG holds at most 65500 pixels a side: the encoder's own complaint, no file left.
    QImage wide(70000, 2, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    const QString file = path(QStringLiteral("wide.jpg"));
    QString error;
    // 70000 pixels is past the format's limit, so the encoder's own error must come back naming
    // the file and JPEG, and no wide* file may remain.
    QVERIFY(!SaveImageFile(wide, file, SaveOptions{}, &error));
    QVERIFY2(error.contains(file) && error.contains(QLatin1String("JPEG")), qPrintable(error));
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("wide*")}, QDir::Files).size(), 0);
}

void ImageWritersTest::plainContainerHasTheDocumentedLayout()
{
    // Written by hand from docs/pic-format.md, read by the suite; and the suite's own file
    // starts with the same twelve bytes and holds a PNG after them.
    const QImage original = fixtures::TwoTone(64, 40);
    QByteArray png;
    QBuffer buffer(&png);
    // The PNG is made in memory with Qt's writer, to follow the hand-written header.
    QVERIFY(buffer.open(QIODevice::WriteOnly) && original.save(&buffer, "PNG"));
    // Nine given bytes followed by three zero bytes make the twelve-byte header that the suite
    // must both read and write.
    const QByteArray header = QByteArray("KSPIC\r\n\x1a\x01", 9) + QByteArray(3, '\0');
    const QString byHand = path(QStringLiteral("by-hand.epic"));
    QVERIFY(fixtures::WriteBytes(byHand, header + png));
    const DecodedImage decoded = DecodeImageFile(byHand);
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QCOMPARE(LargestDifference(decoded.image, original), 0);
    // The probe must also report the PNG's 64 by 40 size through the container.
    QCOMPARE(ProbeImageFile(byHand).size, original.size());

    const QString ours = path(QStringLiteral("ours.pic"));
    QString error;
    QVERIFY(SaveImageFile(original, ours, SaveOptions{}, &error));
    const QByteArray written = ReadAll(ours);
    QCOMPARE(written.left(12), header);
    // The eight bytes right after the header must be the standard PNG signature.
    QVERIFY(written.mid(12, 8) == QByteArray("\x89PNG\r\n\x1a\n", 8));
}

// In the child: save under a 4 KB file size limit and say what came of it.
static int RunLimitedChild(const QString& file)
{
    // Ignoring SIGXFSZ stops the process from being killed when it passes the limit. The write
    // then fails with an error the save can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limits of 4096 bytes for any file this process writes.
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    QImage big = fixtures::TwoTone(600, 600);
    // A pattern taken modulo primes barely compresses, so 600 by 600 pixels encodes far past 4 KB
    // as PNG or JPEG.
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            big.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 251, (x * y) % 253, (x ^ y) % 256));
    QString error;
    const bool saved = SaveImageFile(big, file, SaveOptions{}, &error);
    // The message goes to standard output for the parent to search. The exit code is 3 on failure
    // and 0 on success.
    std::fputs(error.toUtf8().constData(), stdout);
    return saved ? 0 : 3;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Only the child started by fileSizeLimitKeepsTheOldFile has the variable set, so a normal run
    // goes straight to the tests.
    const QString child = qEnvironmentVariable(kChildVariable);
    if (!child.isEmpty())
        return RunLimitedChild(child);
    ImageWritersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "image_writers_test.moc"
