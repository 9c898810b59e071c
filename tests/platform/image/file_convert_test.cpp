// One picture file made into another for the batch work: the sizes it picks, a camera JPEG
// shrunk upright with its metadata, the other decoders' way with an effect, and the files it
// never writes over or leaves half made.
#include "imaging_fixtures.h"
#include "metadata_fixtures.h"
#include "platform/image/file_convert.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ks::platform;

namespace {

// Opens the file through libvips and returns its stored width and height, or an empty QSize if it
// will not open; the vips error buffer is cleared so a failed read leaves no message behind for
// later vips calls.
QSize sizeOf(const QString& path)
{
    VipsImage* image = vips_image_new_from_file(path.toUtf8().constData(), nullptr);
    if (!image) {
        vips_error_clear();
        return {};
    }
    const QSize size(vips_image_get_width(image), vips_image_get_height(image));
    // The image from vips_image_new_from_file is unreffed before returning, so each call frees
    // what it opened.
    g_object_unref(image);
    return size;
}

// A file that cannot be opened gives an empty array, the same as an empty file; the checks below
// only compare against non-empty contents.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Within a few levels: the resize's filter rings a little at an edge.
bool near(QRgb pixel, QColor wanted)
{
    // Red, green and blue are each compared on their own; alpha is not compared.
    const QColor got(pixel);
    return std::abs(got.red() - wanted.red()) <= 12 &&
           std::abs(got.green() - wanted.green()) <= 12 &&
           std::abs(got.blue() - wanted.blue()) <= 12;
}

} // namespace

class FileConvertTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_folder;

    QString path(const QString& name) const { return m_folder.filePath(name); }
    // Hidden files named ".batch-*" in the test folder; every test that writes ends by requiring
    // none, so any such file counts as something a call left half made.
    QStringList leftovers() const
    {
        return QDir(m_folder.path())
            .entryList({QStringLiteral(".batch-*")}, QDir::Files | QDir::Hidden);
    }

private Q_SLOTS:
    // Must succeed before sizeOf or any conversion touches vips; vips_init returns 0 on success.
    void initTestCase() { QVERIFY(vips_init("file-convert-test") == 0); }

    // A scale of 0 means no scale was asked; with a box the picture is fitted into it, and with
    // neither the size stays as it is.
    void sizes_data()
    {
        QTest::addColumn<QSize>("full");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("made");

        QTest::newRow("half") << QSize(4000, 3000) << 0.5 << QSize() << QSize(2000, 1500);
        // Half of 301 x 201 is 150.5 x 100.5, and the expected 151 x 101 shows halves round up.
        QTest::newRow("half of odd sides rounds")
            << QSize(301, 201) << 0.5 << QSize() << QSize(151, 101);
        // 3 x 0.1 is 0.3 and 1 x 0.1 is 0.1, both under a pixel, yet 1 x 1 is expected: each side
        // is held to at least one.
        QTest::newRow("never below a pixel") << QSize(3, 1) << 0.1 << QSize() << QSize(1, 1);
        QTest::newRow("enlarged") << QSize(100, 50) << 2.0 << QSize() << QSize(200, 100);
        // In a 100 x 100 box, width allows 0.25 and height 0.5; the smaller, 0.25, turns 400 x 200
        // into 100 x 50.
        QTest::newRow("fit: width decides")
            << QSize(400, 200) << 0.0 << QSize(100, 100) << QSize(100, 50);
        // Height allows 300 / 600 = 0.5 while width would allow about 3.3, so 0.5 gives 150 x 300.
        QTest::newRow("fit: height decides")
            << QSize(300, 600) << 0.0 << QSize(1000, 300) << QSize(150, 300);
        // The box would allow ten times the size, but the fit keeps 80 x 60.
        QTest::newRow("fit never enlarges")
            << QSize(80, 60) << 0.0 << QSize(800, 600) << QSize(80, 60);
        QTest::newRow("nothing asked") << QSize(80, 60) << 0.0 << QSize() << QSize(80, 60);
    }
    void sizes()
    {
        QFETCH(QSize, full);
        QFETCH(double, scale);
        QFETCH(QSize, box);
        QFETCH(QSize, made);
        QCOMPARE(ConvertedSize(full, scale, box), made);
    }

    void cameraJpegHalvedUprightWithItsMetadata()
    {
        QVERIFY(fixtures::WriteCameraJpeg(path(QStringLiteral("camera.jpg"))));
        ConvertRequest request;
        request.source = path(QStringLiteral("camera.jpg"));
        request.target = path(QStringLiteral("small.jpg"));
        request.scale = 0.5;
        const ConvertResult made = ConvertImageFile(request);
        QVERIFY2(made.ok, qPrintable(made.error));
        // 64 x 40 stored, shown 40 x 64: half of what is shown, stored upright.
        QCOMPARE(made.size, QSize(20, 32));
        QCOMPARE(sizeOf(request.target), QSize(20, 32));
        const fixtures::SavedFields fields = fixtures::ReadSavedFields(request.target);
        QVERIFY(fields.opened);
        QCOMPARE(fields.make, QStringLiteral("TestCam"));
        QCOMPARE(fields.date, QStringLiteral("2024:05:06 07:08:09"));
        // Orientation 1 with width 20 and height 32 means the pixels themselves were turned, and
        // the saved fields describe the new pixels rather than the camera's.
        QCOMPARE(fields.orientation, 1L);
        QCOMPARE(fields.width, 20L);
        QCOMPARE(fields.height, 32L);
        QCOMPARE(fields.caption, QStringLiteral("Harbour at dawn"));
        QCOMPARE(fields.icc, fixtures::CameraIcc());
        QVERIFY(leftovers().isEmpty());
    }

    void otherDecodersResizeAndTheEffectRuns()
    {
        // BMP goes through the studio's decoders, then a resize; flip turns the green band
        // from the top to the bottom.
        QVERIFY(fixtures::TwoTone(64, 40).save(path(QStringLiteral("tones.bmp")), "BMP"));
        ConvertRequest request;
        request.source = path(QStringLiteral("tones.bmp"));
        request.target = path(QStringLiteral("tones.png"));
        request.scale = 0.5;
        request.effect = ImageOp::Flip;
        const ConvertResult made = ConvertImageFile(request);
        QVERIFY2(made.ok, qPrintable(made.error));
        const QImage written(request.target);
        // 64 x 40 halved is 32 x 20.
        QCOMPARE(written.size(), QSize(32, 20));
        // Row 19 is the last of the 20 rows, so green here and red at row 0 show the band moved to
        // the bottom.
        QVERIFY(near(written.pixel(4, 19), Qt::green));
        QVERIFY(near(written.pixel(4, 8), Qt::red));
        QVERIFY(near(written.pixel(28, 8), Qt::blue));
        QVERIFY(near(written.pixel(4, 0), Qt::red)); // the green band left the top
    }

    void nothingIsWrittenOverOrLeftHalfMade()
    {
        QVERIFY(fixtures::TwoTone().save(path(QStringLiteral("a.jpg")), "JPEG"));
        QVERIFY(fixtures::WriteBytes(path(QStringLiteral("taken.png")), "keep me"));
        ConvertRequest request;
        request.source = path(QStringLiteral("a.jpg"));
        request.target = path(QStringLiteral("taken.png"));
        ConvertResult made = ConvertImageFile(request);
        QVERIFY(!made.ok);
        // The existing target must be refused, not overwritten, and the error must say why.
        QVERIFY2(made.error.contains(QLatin1String("already exists")), qPrintable(made.error));
        QCOMPARE(contents(request.target), QByteArray("keep me"));

        // The source itself only when allowed.
        const QByteArray original = contents(request.source);
        // Without replaceSource, a target equal to the source is refused and its bytes stay the
        // same.
        request.target = request.source;
        request.scale = 0.5;
        made = ConvertImageFile(request);
        QVERIFY(!made.ok);
        QCOMPARE(contents(request.source), original);
        request.replaceSource = true;
        made = ConvertImageFile(request);
        QVERIFY2(made.ok, qPrintable(made.error));
        // 32 x 20 shows the source file now holds the halved picture.
        QCOMPARE(sizeOf(request.source), QSize(32, 20));

        // A cut file fails with a reason and makes nothing.
        QVERIFY(fixtures::WriteBytes(path(QStringLiteral("cut.jpg")), original.left(300)));
        // Resetting the request drops replaceSource and the scale set above, so this case asks
        // only for a plain conversion.
        request = ConvertRequest{};
        request.source = path(QStringLiteral("cut.jpg"));
        request.target = path(QStringLiteral("cut.png"));
        made = ConvertImageFile(request);
        QVERIFY(!made.ok);
        QVERIFY(!made.error.isEmpty());
        QVERIFY(!QFile::exists(request.target));

        // So does a format nothing writes.
        request.source = path(QStringLiteral("a.jpg"));
        // No writer takes ".wmf"; the error is expected to name the format in upper case.
        request.target = path(QStringLiteral("a.wmf"));
        made = ConvertImageFile(request);
        QVERIFY(!made.ok);
        QVERIFY(made.error.contains(QLatin1String("WMF")));
        // None of the failed conversions above may leave a ".batch-*" file behind.
        QVERIFY(leftovers().isEmpty());
    }

    void movesAndCopiesNeverReplace()
    {
        QVERIFY(fixtures::WriteBytes(path(QStringLiteral("one")), "one"));
        QVERIFY(fixtures::WriteBytes(path(QStringLiteral("two")), "two"));
        // Receives the reason for a refusal; its text is not checked here.
        QString why;
        QVERIFY(
            !MoveWithoutReplacing(path(QStringLiteral("one")), path(QStringLiteral("two")), &why));
        QVERIFY(
            !CopyWithoutReplacing(path(QStringLiteral("one")), path(QStringLiteral("two")), &why));
        // Both refused calls leave "two" and "one" as they were.
        QCOMPARE(contents(path(QStringLiteral("two"))), QByteArray("two"));
        QCOMPARE(contents(path(QStringLiteral("one"))), QByteArray("one"));
        QVERIFY(
            CopyWithoutReplacing(path(QStringLiteral("one")), path(QStringLiteral("three")), &why));
        QVERIFY(
            MoveWithoutReplacing(path(QStringLiteral("one")), path(QStringLiteral("four")), &why));
        QCOMPARE(contents(path(QStringLiteral("three"))), QByteArray("one"));
        QCOMPARE(contents(path(QStringLiteral("four"))), QByteArray("one"));
        // The move to the free name removes "one", while the earlier copy left it in place.
        QVERIFY(!QFile::exists(path(QStringLiteral("one"))));
        QVERIFY(leftovers().isEmpty());
    }
};

// Runs the tests under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(FileConvertTest)
#include "file_convert_test.moc"
