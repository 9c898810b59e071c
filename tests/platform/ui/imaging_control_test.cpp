// The imaging control: every listed format loads, broken files show a message instead of
// crashing, EXIF turns are honoured, fitted views decode small, and the control's own
// operations (undo, band, memory copy, clipboard, effect area) do what the windows expect;
// zoom and pan keep the point under the pointer, pan within the image and paint reduced
// pictures from averaged copies.

#include "imaging_fixtures.h"
#include "platform/image/codec.h"
#include "platform/ui/imaging.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImageReader>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <sys/stat.h>

using ks::platform::DecodeImageFile;
using ks::platform::ImageHistory;
using ks::platform::ImagingControl;

namespace {

// Chooses how a row of loadsEachFormat_data produces its file: Qt's own writer, ImageMagick's
// convert through the fixtures, or fixed bytes from a fixture. The data table stores it as an int,
// and loadsEachFormat casts it back for the switch.
enum class Writer { Qt, Convert, Bytes };

} // namespace

// QtTest runs each private slot as a test, and runs a slot ending in _data first to fill the rows
// of the slot of the same name. Every test writes its files into m_dir, so runs never share files.
class ImagingControlTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before any test; if the temporary directory could not be made, every path() below
    // would point nowhere, so the whole run stops here.
    void initTestCase();
    // Each row gives a file name, a writer, the writer's format, the size the control must report
    // and whether a missing encoder skips the row instead of failing it.
    void loadsEachFormat_data();
    void loadsEachFormat();
    void brokenFilesShowAMessage_data();
    void brokenFilesShowAMessage();
    void truncatedJpegShowsWhatThereIsWithAWarning();
    void pipeIsRefusedWithoutBlocking();
    void exifOrientationIsHonoured();
    void turnedImageOnlyLibvipsReadsLoads();
    void fittedViewDecodesAtScreenSizeAndFullWhenNeeded();
    void undoGoesBackSeveralStepsWithinItsLimits();
    void historyDropsOldestStepsByMemory();
    void bandRectangleAndImageInImagePixels();
    void effectAreaLimitsAnOperation();
    void memoryCopyMovesAnImageBetweenControls();
    void clipboardCopyAndPaste();
    void displayedSizeFollowsFitMode();
    void mouseEventsReportTwips();
    void wheelZoomKeepsThePointUnderThePointer_data();
    void wheelZoomKeepsThePointUnderThePointer();
    void zoomLadder();
    void dragPansWithinTheImage();
    void zoomedOutPictureIsAveraged();
    void animationPlaysWhileShown_data();
    void animationPlaysWhileShown();

private:
    // A control in a 400 x 300 parent with zoom on, showing an 800 x 600 picture fitted.
    struct Zoomable {
        // Declared before control, which is created as its child in makeZoomable, so Qt deletes
        // the control when the parent goes out of scope.
        QWidget parent;
        ImagingControl* control = nullptr;
    };
    // Sizes, parents and shows the control, then waits until the window is exposed, so the
    // viewport has its real size before zoom and mouse tests read it.
    void makeZoomable(Zoomable& view, const QString& file);
    // QTemporaryDir removes itself, and these files with it, when the test object is destroyed.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void ImagingControlTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void ImagingControlTest::loadsEachFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("writer");
    QTest::addColumn<QByteArray>("format"); // Qt format, or the convert output prefix
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<bool>("optional"); // skipped where no codec writes it here

    // Matches the TwoTone(64, 40) picture written in loadsEachFormat, so a correct decode reports
    // exactly this size.
    const QSize size(64, 40);
    // Qt-written rows are never optional: Qt's writer for these formats is expected on every
    // machine.
    auto qt = [&](const char* name, const char* format) {
        QTest::newRow(name) << QString::fromLatin1(name) << int(Writer::Qt) << QByteArray(format)
                            << size << false;
    };
    // Only heic and avif pass optional = true, since those encoders may be absent from
    // ImageMagick's build.
    auto magick = [&](const char* name, const char* prefix, bool optional = false) {
        QTest::newRow(name) << QString::fromLatin1(name) << int(Writer::Convert)
                            << QByteArray(prefix) << size << optional;
    };
    qt("a.jpg", "jpeg");
    qt("a.jpeg", "jpeg");
    qt("a.jpe", "jpeg");
    qt("a.jif", "jpeg");
    qt("a.bmp", "bmp");
    qt("a.dib", "bmp");
    qt("a.png", "png");
    qt("a.tif", "tiff");
    qt("a.tiff", "tiff");
    qt("a.pbm", "pbm");
    qt("a.pgm", "pgm");
    qt("a.ppm", "ppm");
    qt("a.ico", "ico");
    qt("a.webp", "webp");
    magick("a.gif", "gif:");
    // With the prefix, the extra arguments in loadsEachFormat (16 colours, RLE compression) make
    // ImageMagick write the run-length variant rather than a plain bitmap.
    magick("a.rle", "bmp3:"); // run-length packed bitmap, as Windows writes them
    magick("a.pcx", "pcx:");
    magick("a.dcx", "dcx:");
    magick("a.tga", "tga:");
    magick("a.heic", "heic:", true);
    magick("a.avif", "avif:", true);
    // An invalid expected size means the test only checks that some non-empty size came back; the
    // vector picture's pixel size is not pinned.
    QTest::newRow("a.wmf") << QStringLiteral("a.wmf") << int(Writer::Bytes) << QByteArray("wmf")
                           << QSize() << false;
    // The fixed bytes from TinyWpg must come back as 8 x 4, which also keeps this row out of the
    // colour checks below.
    QTest::newRow("a.wpg") << QStringLiteral("a.wpg") << int(Writer::Bytes) << QByteArray("wpg")
                           << QSize(8, 4) << false;
}

void ImagingControlTest::loadsEachFormat()
{
    QFETCH(QString, name);
    QFETCH(int, writer);
    QFETCH(QByteArray, format);
    QFETCH(QSize, expected);
    QFETCH(bool, optional);

    const QString file = path(name);
    const QImage source = fixtures::TwoTone(64, 40);
    bool written = false;
    switch (Writer(writer)) {
    case Writer::Qt:
        written = fixtures::WriteWithQt(source, file, format);
        break;
    case Writer::Convert: {
        // Stays empty for every format except rle and tga; a name can end in only one of them, so
        // the second assignment never overwrites the first.
        QStringList extra;
        if (name.endsWith(QLatin1String(".rle")))
            extra = {QStringLiteral("-colors"), QStringLiteral("16"), QStringLiteral("-compress"),
                     QStringLiteral("RLE")};
        // ImageMagick writes rows in memory order and, unless told, labels them bottom-up.
        if (name.endsWith(QLatin1String(".tga")))
            extra = {QStringLiteral("-orient"), QStringLiteral("TopLeft")};
        written = fixtures::WriteWithConvert(source, file, extra, QString::fromLatin1(format));
        break;
    }
    case Writer::Bytes:
        // Any Bytes row whose format is not "wmf" gets the WPG fixture.
        written =
            fixtures::WriteBytes(file, format == "wmf" ? fixtures::TinyWmf() : fixtures::TinyWpg());
        break;
    }
    // A row that is not optional and failed to write falls through to QVERIFY2, which fails with
    // the file path as its message.
    if (!written && optional)
        QSKIP("No encoder for this format on this machine");
    QVERIFY2(written, qPrintable(file));

    ImagingControl control;
    control.resize(400, 300);
    // The control decodes synchronously on setFileName: hasImage, message and imageSize are read
    // straight after it with no waiting.
    control.setFileName(file);
    QVERIFY2(control.hasImage(), qPrintable(control.message()));
    QVERIFY(control.message().isEmpty());
    QCOMPARE(control.fileName(), file);
    // For the 64 x 40 rows this catches a codec that pads or crops; for the wmf row only emptiness
    // is checked.
    if (expected.isValid())
        QCOMPARE(control.imageSize(), expected);
    else
        QVERIFY(!control.imageSize().isEmpty());
    const QImage picture = control.picture();
    QVERIFY(!picture.isNull());
    // PBM holds only black and white and PGM only grey, so neither can carry the red, blue and
    // green the checks look for; wmf and wpg are excluded by their size.
    if (expected == QSize(64, 40) && !name.endsWith(QLatin1String(".pbm")) &&
        !name.endsWith(QLatin1String(".pgm"))) {
        // Left red, right blue, whatever the codec's depth.
        const QColor left = picture.pixelColor(8, 20);
        const QColor right = picture.pixelColor(56, 20);
        QVERIFY2(left.red() > 150 && left.blue() < 100, qPrintable(name));
        QVERIFY2(right.blue() > 150 && right.red() < 100, qPrintable(name));
        // Right way up: the green band is at the top.
        const QColor top = picture.pixelColor(8, 2);
        const QColor bottom = picture.pixelColor(8, 37);
        QVERIFY2(top.green() > 150 && top.red() < 100, qPrintable(name));
        QVERIFY2(bottom.red() > 150 && bottom.green() < 100, qPrintable(name));
    }
}

void ImagingControlTest::brokenFilesShowAMessage_data()
{
    // Each row names a file, the bytes to put in it and a piece of text the control's message must
    // contain.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expectedText");

    // The empty bytes are never written: brokenFilesShowAMessage skips writing any name that
    // starts with "gone".
    QTest::newRow("missing") << QStringLiteral("gone.png") << QByteArray()
                             << QStringLiteral("does not exist");
    // Written as a zero-byte file, which must be told apart from a missing one.
    QTest::newRow("empty") << QStringLiteral("empty.jpg") << QByteArray("")
                           << QStringLiteral("empty");
    QTest::newRow("text as jpg") << QStringLiteral("words.jpg")
                                 << QByteArray("These are words, not pixels.\n")
                                 << QStringLiteral("not an image");
    QTest::newRow("text as tga") << QStringLiteral("words.tga") << QByteArray("plain text\n")
                                 << QStringLiteral("not an image");
    // The same claimed size must give different messages from the PNG and BMP paths: PNG names the
    // dimensions, BMP only says it cannot show it.
    QTest::newRow("png header 100000 square")
        << QStringLiteral("huge.png") << fixtures::PngClaiming(100000, 100000)
        << QStringLiteral("100000 x 100000");
    QTest::newRow("bmp header 100000 square")
        << QStringLiteral("huge.bmp") << fixtures::BmpClaiming(100000, 100000)
        << QStringLiteral("Cannot show");
    // 20000 x 20000 is 400 million pixels; the message is expected to speak of megapixels rather
    // than of a side that is too long.
    QTest::newRow("png header 20000 x 20000")
        << QStringLiteral("big.png") << fixtures::PngClaiming(20000, 20000)
        << QStringLiteral("megapixels");
    // A header that lies is called damaged, not too large.
    QTest::newRow("gif header 0 x 32")
        << QStringLiteral("narrow.gif") << fixtures::GifClaiming(0, 32)
        << QStringLiteral("The image is empty or damaged: its header declares 0 x 32 pixels.");
    // Damaged beyond libtiff: libvips hands it on to ImageMagick, which refuses it too.
    QTest::newRow("tiff header 0 x 900")
        << QStringLiteral("empty.tif") << fixtures::TiffClaiming(0, 900)
        << QStringLiteral("not an image");
    // 65535 is over the 65000-pixel side limit named in the message, while 900 is within it, so
    // only the width is at fault.
    QTest::newRow("tiff header 65535 x 900")
        << QStringLiteral("long.tif") << fixtures::TiffClaiming(65535, 900)
        << QStringLiteral("The image is damaged or too large: its header declares 65535 x 900 "
                          "pixels, and a side may have at most 65000 pixels.");

    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage noisy(300, 200, QImage::Format_RGB32);
        for (int y = 0; y < noisy.height(); ++y)
            for (int x = 0; x < noisy.width(); ++x)
                noisy.setPixel(x, y, qRgb((x * 7 + y * 13) % 256, (x * y) % 256, (x ^ y) % 256));
        noisy.save(&buffer, "PNG");
    }
    QTest::newRow("truncated png")
        << QStringLiteral("cut.png") << png.left(png.size() / 2) << QStringLiteral("not an image");
}

void ImagingControlTest::brokenFilesShowAMessage()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expectedText);

    const QString file = path(name);
    // Only the "missing" row's name starts with "gone", so it alone is left unwritten.
    if (!name.startsWith(QLatin1String("gone")))
        QVERIFY(fixtures::WriteBytes(file, bytes));
    ImagingControl control;
    control.resize(400, 300);
    control.setFileName(file);
    QVERIFY(!control.hasImage());
    QVERIFY2(control.message().contains(expectedText), qPrintable(control.message()));
    // The message must name the file as well as the fault, whichever row produced it.
    QVERIFY(control.message().contains(file));
    QCOMPARE(control.fileName(), file);
    // The message takes room, so a window laid out around it can show it.
    QVERIFY(control.displayedWidth() > 0);
    QVERIFY(control.picture().isNull());
    // grab() paints the control off screen; this makes paint run on the message path with no
    // picture held.
    control.grab(); // paints without an image
}

void ImagingControlTest::truncatedJpegShowsWhatThereIsWithAWarning()
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Quality 95 keeps the JPEG large enough that cutting it at two thirds leaves part of the scan
    // missing rather than only trailing markers.
    fixtures::TwoTone(320, 200).save(&buffer, "JPEG", 95);
    const QString file = path("cut.jpg");
    // jpeg.size() * 2 / 3 keeps the header and the first two thirds of the data, so the full 320 x
    // 200 size is still declared.
    QVERIFY(fixtures::WriteBytes(file, jpeg.left(jpeg.size() * 2 / 3)));

    ImagingControl control;
    control.setFileName(file);
    QVERIFY(control.hasImage());
    QCOMPARE(control.imageSize(), QSize(320, 200));
    // The control keeps the partial picture and reports the cut through warning(), not message().
    QVERIFY(control.warning().contains(QLatin1String("ends early")));

    // Whole, with data appended after its end marker (as phones append a motion clip).
    const QString whole = path("appended.jpg");
    // 8192 bytes of filler follow the JPEG's own end marker, which a decoder stops at.
    QVERIFY(fixtures::WriteBytes(whole, jpeg + QByteArray(8192, '\x11')));
    control.setFileName(whole);
    QVERIFY(control.hasImage());
    // The same control loaded the cut file before, so this also shows that loading a new file
    // clears the earlier warning.
    QCOMPARE(control.warning(), QString());
}

void ImagingControlTest::pipeIsRefusedWithoutBlocking()
{
    const QString file = path("pipe.png");
    // mkfifo makes a named pipe; opening one for reading blocks until a writer appears, so the
    // control must refuse it before opening or this test would hang.
    QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    ImagingControl control;
    control.setFileName(file);
    QVERIFY(!control.hasImage());
    QVERIFY2(control.message().contains(QLatin1String("not name a file")),
             qPrintable(control.message()));
}

void ImagingControlTest::exifOrientationIsHonoured()
{
    const QString file = path("turned.jpg");
    // The fixture is given Qt's 90-degree transformation for the saved file, so the stored pixels
    // stay 64 x 40 and only the orientation tag says to turn them.
    QVERIFY(fixtures::WriteWithQt(fixtures::TwoTone(64, 40), file, "jpeg",
                                  QImageIOHandler::TransformationRotate90));
    ImagingControl control;
    control.setFileName(file);
    // Honouring the turn swaps the sides: 64 x 40 becomes 40 x 64.
    QCOMPARE(control.imageSize(), QSize(40, 64));
    const QImage picture = control.picture();
    QCOMPARE(picture.size(), QSize(40, 64));
    // Turned clockwise: the red left half is now on top.
    QVERIFY(picture.pixelColor(20, 8).red() > 150);
    QVERIFY(picture.pixelColor(20, 56).blue() > 150);

    // The same holds for a reduced decode.
    const ks::platform::DecodedImage small = DecodeImageFile(file, QSize(20, 20));
    QVERIFY(small.ok());
    QCOMPARE(small.fullSize, QSize(40, 64));
    QVERIFY(small.image.height() > small.image.width());
}

void ImagingControlTest::turnedImageOnlyLibvipsReadsLoads()
{
    // A float Lab TIFF is past Qt's reader; turned, libvips must read its lines out of order.
    const QStringList lab{
        QStringLiteral("-colorspace"), QStringLiteral("Lab"),
        QStringLiteral("-depth"),      QStringLiteral("32"),
        QStringLiteral("-define"),     QStringLiteral("quantum:format=floating-point")};
    const QString plainFile = path("plain-lab.tif");
    const QString turnedFile = path("turned-lab.tif");
    const QImage source = fixtures::TwoTone(1200, 800);
    // Either write failing skips the test, since the comparison needs both files.
    if (!fixtures::WriteWithConvert(source, plainFile, lab) ||
        !fixtures::WriteWithConvert(
            source, turnedFile,
            lab + QStringList{QStringLiteral("-orient"), QStringLiteral("RightTop")}))
        QSKIP("ImageMagick cannot write a float Lab TIFF here");

    const ks::platform::DecodedImage plain = DecodeImageFile(plainFile);
    QVERIFY2(plain.ok(), qPrintable(plain.error));
    const ks::platform::DecodedImage turned = DecodeImageFile(turnedFile);
    QVERIFY2(turned.ok(), qPrintable(turned.error));
    // The 1200 x 800 source tagged RightTop comes back 800 x 1200.
    QCOMPARE(turned.fullSize, QSize(800, 1200));
    // Turned clockwise, pixel for pixel.
    QCOMPARE(turned.image, plain.image.transformed(QTransform().rotate(90)));

    // A 200 x 200 target against the 800 x 1200 image forces the reduced path, which must turn the
    // picture as the full decode does.
    const ks::platform::DecodedImage small = DecodeImageFile(turnedFile, QSize(200, 200));
    QVERIFY2(small.ok(), qPrintable(small.error));
    QCOMPARE(small.fullSize, QSize(800, 1200));
    QVERIFY(small.reduced);
    QVERIFY(small.image.height() > small.image.width());
}

void ImagingControlTest::fittedViewDecodesAtScreenSizeAndFullWhenNeeded()
{
    const QString file = path("large.jpg");
    QVERIFY(fixtures::WriteWithQt(fixtures::TwoTone(4000, 3000), file, "jpeg"));
    // The decoder may reduce by any factor that keeps the width at least 800 and below the full
    // 4000, so only that range is checked.
    const ks::platform::DecodedImage reduced = DecodeImageFile(file, QSize(800, 600));
    QVERIFY(reduced.ok());
    QVERIFY(reduced.reduced);
    QCOMPARE(reduced.fullSize, QSize(4000, 3000));
    QVERIFY(reduced.image.width() >= 800 && reduced.image.width() < 4000);

    ImagingControl control;
    control.resize(400, 300);
    // The fit mode is set before the file so the load already knows it only needs a screen-sized
    // copy.
    control.setFitMode(ImagingControl::FitAspectRatio);
    control.setFileName(file);
    QCOMPARE(control.imageSize(), QSize(4000, 3000));
    QVERIFY(control.holdsReducedCopy());
    // 4000 x 3000 fitted into 400 x 300 is a scale of 1/10, exactly filling the control.
    QCOMPARE(control.displayedSize(), QSize(400, 300));
    // Changing or reading the picture needs every pixel.
    QCOMPARE(control.picture().size(), QSize(4000, 3000));
    QVERIFY(!control.holdsReducedCopy());

    ImagingControl actual;
    // At actual size every pixel is shown, so the control decodes the whole image from the start.
    actual.setFitMode(ImagingControl::ActualSize);
    actual.setFileName(file);
    QVERIFY(!actual.holdsReducedCopy());
}

void ImagingControlTest::undoGoesBackSeveralStepsWithinItsLimits()
{
    const QString file = path("undo.png");
    QVERIFY(fixtures::TwoTone(64, 40).save(file));
    ImagingControl control;
    control.setFileName(file);
    QVERIFY(!control.canUndo());
    // Builds an operation that returns a copy filled with one colour; applyOperation stores the
    // picture it replaces so undo can bring it back.
    const auto fillWith = [](QColor colour) {
        return [colour](const QImage& pixels) {
            QImage out = pixels;
            out.fill(colour);
            return out;
        };
    };
    // Three steps: green, yellow, black; each undo below goes back one, ending at the file's own
    // colour.
    QVERIFY(control.applyOperation(fillWith(Qt::green)));
    QVERIFY(control.applyOperation(fillWith(Qt::yellow)));
    QVERIFY(control.applyOperation(fillWith(Qt::black)));
    QCOMPARE(control.picture().pixelColor(1, 20), QColor(Qt::black));
    QVERIFY(control.undo());
    QCOMPARE(control.picture().pixelColor(1, 20), QColor(Qt::yellow));
    QVERIFY(control.undo());
    QCOMPARE(control.picture().pixelColor(1, 20), QColor(Qt::green));
    QVERIFY(control.undo());
    // (1, 20) lies in the red left half of the original 64 x 40 picture.
    QCOMPARE(control.picture().pixelColor(1, 20), QColor(Qt::red));
    // A fourth undo has nothing left to restore and returns false.
    QVERIFY(!control.undo());

    // The first limit is a step count of 2, the second keeps the default byte budget.
    control.history().setLimits(2, ImageHistory::kDefaultBytes);
    for (int i = 0; i < 5; ++i)
        control.applyOperation(fillWith(QColor(i * 40, 0, 0)));
    // Five operations were applied, but only the two most recent earlier pictures are kept.
    QCOMPARE(control.history().count(), 2);
    // A new file starts a new history.
    control.setFileName(file);
    QVERIFY(!control.canUndo());
}

void ImagingControlTest::historyDropsOldestStepsByMemory()
{
    QImage step(100, 100, QImage::Format_ARGB32); // 40 000 bytes
    // Built with a step limit of 20 and a budget of 100 000 bytes, so here memory, not the count,
    // decides.
    ImageHistory history(20, 100'000);
    for (int i = 0; i < 5; ++i) {
        step.fill(QColor(i, 0, 0));
        // copy() gives each push its own pixels, so the next fill does not change what the history
        // already holds.
        history.push(step.copy());
    }
    // Two steps use 80 000 bytes; a third would make 120 000, over budget, so each push beyond two
    // drops the oldest.
    QCOMPARE(history.count(), 2);
    QVERIFY(history.bytes() <= 100'000);
    // takeLast returns the newest first: the fill with red 4, then red 3.
    QCOMPARE(history.takeLast().pixelColor(0, 0).red(), 4);
    QCOMPARE(history.takeLast().pixelColor(0, 0).red(), 3);
    QVERIFY(history.isEmpty());

    // A picture larger than the whole budget is not kept, nor anything before it.
    history.push(step.copy());
    // 400 x 400 x 4 bytes is 640 000, over the whole 100 000 budget, so it is refused and the step
    // pushed before it is dropped as well.
    history.push(QImage(400, 400, QImage::Format_ARGB32));
    QVERIFY(history.isEmpty());
}

void ImagingControlTest::bandRectangleAndImageInImagePixels()
{
    const QString file = path("band.png");
    // A 200 x 100 picture fitted into a 200 x 100 control shows at scale 1, so control pixels and
    // image pixels coincide.
    QVERIFY(fixtures::TwoTone(200, 100).save(file));
    ImagingControl control;
    control.resize(200, 100);
    control.setFitMode(ImagingControl::FitAspectRatio);
    control.setFileName(file);
    QVERIFY(!control.hasBand());
    control.startBand(150, 80);
    control.dragBandTo(90, 20); // dragged up and left
    QVERIFY(control.hasBand());
    // The rectangle is normalised whatever the drag direction; its far corner is (149, 79), one
    // short of the start point, giving 60 x 60.
    QCOMPARE(control.bandRect(), QRect(QPoint(90, 20), QPoint(149, 79)));
    const QImage band = control.bandImage();
    QCOMPARE(band.size(), QSize(60, 60));
    // Band pixel (2, 2) is image x = 92 and (55, 2) is image x = 145, on either side of the middle
    // at x = 100.
    QVERIFY(band.pixelColor(2, 2).red() > 150);   // left of the middle
    QVERIFY(band.pixelColor(55, 2).blue() > 150); // right of it
    control.removeBand();
    QVERIFY(!control.hasBand());
    QVERIFY(control.bandRect().isNull());

    // Dragged past the image, the band stops at its edge.
    control.startBand(10, 10);
    control.dragBandTo(500, 500);
    QCOMPARE(control.bandRect(), QRect(10, 10, 190, 90));
}

void ImagingControlTest::effectAreaLimitsAnOperation()
{
    const QString file = path("area.png");
    QVERIFY(fixtures::TwoTone(64, 40).save(file));
    ImagingControl control;
    control.setFileName(file);
    // Only the 10 x 10 area at the top-left corner may change; the operation fills its whole
    // input, but the rest must be kept.
    control.setEffectArea(true, QRect(0, 0, 10, 10));
    QVERIFY(control.applyOperation([](const QImage& pixels) {
        QImage out = pixels;
        out.fill(Qt::green);
        return out;
    }));
    const QImage picture = control.picture();
    // The picture keeps its full size; only the pixels inside the area are replaced.
    QCOMPARE(picture.size(), QSize(64, 40));
    QCOMPARE(picture.pixelColor(5, 5), QColor(Qt::green));
    // (20, 20) is outside the area, so it keeps the original red of the left half.
    QCOMPARE(picture.pixelColor(20, 20), QColor(Qt::red));
    // Turned off, the area is cleared, so later operations act on the whole picture.
    control.setEffectArea(false);
    QVERIFY(control.effectArea().isNull());
}

void ImagingControlTest::memoryCopyMovesAnImageBetweenControls()
{
    const QString file = path("copy.png");
    QVERIFY(fixtures::TwoTone(64, 40).save(file));
    ImagingControl first;
    first.setFileName(file);
    // Saving to memory with the memory-copy type produces a handle instead of a file.
    first.setSaveToMemory(true);
    first.setSaveType(ImagingControl::SaveMemoryCopy);
    QVERIFY(first.save());
    const qintptr handle = first.memoryHandle();
    QVERIFY(handle != 0);

    ImagingControl second;
    // The handle is all the second control needs; the picture loaded through it carries no file
    // name.
    QVERIFY(second.loadFromMemory(handle));
    QCOMPARE(second.picture(), first.picture());
    QVERIFY(second.fileName().isEmpty());
    // After freeMemory the handle reads as 0, and the old value no longer loads anything.
    first.freeMemory();
    QCOMPARE(first.memoryHandle(), qintptr(0));
    ImagingControl third;
    QVERIFY(!third.loadFromMemory(handle));
    QVERIFY(!third.hasImage());
}

void ImagingControlTest::clipboardCopyAndPaste()
{
    const QString file = path("clip.png");
    QVERIFY(fixtures::TwoTone(64, 40).save(file));
    ImagingControl source;
    source.setFileName(file);
    // Puts the whole picture on the system clipboard, which Qt's clipboard then reads back as an
    // image.
    source.copyToClipboard();
    QCOMPARE(QApplication::clipboard()->image().size(), QSize(64, 40));

    ImagingControl target;
    // Pasting loads the clipboard picture without a file name.
    QVERIFY(target.pasteFromClipboard());
    QCOMPARE(target.imageSize(), QSize(64, 40));
    QVERIFY(target.fileName().isEmpty());

    QApplication::clipboard()->setText(QStringLiteral("no picture here"));
    // Text is no picture, so pasting fails and the control keeps the image it already had.
    QVERIFY(!target.pasteFromClipboard());
    QCOMPARE(target.imageSize(), QSize(64, 40));
}

void ImagingControlTest::displayedSizeFollowsFitMode()
{
    const QString file = path("fit.png");
    // An 800 x 400 picture in a 400 x 400 control fits at scale 1/2, giving 400 x 200.
    QVERIFY(fixtures::TwoTone(800, 400).save(file));
    ImagingControl control;
    control.resize(400, 400);
    control.setFileName(file);
    control.setFitMode(ImagingControl::FitAspectRatio);
    QCOMPARE(control.displayedSize(), QSize(400, 200));
    const double twips = ImagingControl::twipsPerPixel();
    // displayedWidth reports the same 400 pixels in twips, rounded to a whole number.
    QCOMPARE(control.displayedWidth(), qRound(400 * twips));
    control.setFitMode(ImagingControl::Crop);
    // Crop shows the picture at its own size and cuts what does not fit.
    QCOMPARE(control.displayedSize(), QSize(800, 400));
    // A small image is not blown up.
    const QString small = path("small.png");
    QVERIFY(fixtures::TwoTone(40, 20).save(small));
    control.setFitMode(ImagingControl::FitAspectRatio);
    control.setFileName(small);
    // 40 x 20 already fits in 400 x 400, so fitting leaves it at its own size.
    QCOMPARE(control.displayedSize(), QSize(40, 20));
    control.grab();
}

void ImagingControlTest::mouseEventsReportTwips()
{
    ImagingControl control;
    control.resize(200, 100);
    control.show();
    // Mouse events need a shown, exposed window so the viewport has a position on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    QList<QList<int>> downs;
    connect(&control, &ImagingControl::mouseDown, this,
            [&downs](int button, int shift, int x, int y) {
                downs.append({button, shift, x, y});
            });
    int doubleClicks = 0;
    connect(&control, &ImagingControl::doubleClicked, this, [&doubleClicks] { ++doubleClicks; });
    // A right press with Shift at pixel (10, 20) must give one mouseDown carrying the control's
    // own button and shift codes and the point in twips.
    QTest::mousePress(control.viewport(), Qt::RightButton, Qt::ShiftModifier, QPoint(10, 20));
    QTest::mouseRelease(control.viewport(), Qt::RightButton, Qt::ShiftModifier, QPoint(10, 20));
    QCOMPARE(downs.size(), 1);
    const double twips = ImagingControl::twipsPerPixel();
    QCOMPARE(downs[0], (QList<int>{ImagingControl::RightButton, ImagingControl::ShiftKey,
                                   qRound(10 * twips), qRound(20 * twips)}));
    // The double click is counted once, through doubleClicked.
    QTest::mouseDClick(control.viewport(), Qt::LeftButton, {}, QPoint(30, 30));
    QCOMPARE(doubleClicks, 1);
}

void ImagingControlTest::makeZoomable(Zoomable& view, const QString& file)
{
    view.parent.resize(400, 300);
    // The parent owns the control, so the Zoomable needs no explicit delete.
    view.control = new ImagingControl(&view.parent);
    view.control->setZoomEnabled(true);
    // Filling the 400 x 300 parent makes an 800 x 600 picture fit at exactly 1/2.
    view.control->setGeometry(0, 0, 400, 300);
    view.control->setFileName(file);
    view.parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view.parent));
}

void ImagingControlTest::wheelZoomKeepsThePointUnderThePointer_data()
{
    QTest::addColumn<QPoint>("pointer");
    // Each value is one wheel event's vertical angle delta; 120 is one standard notch of 15
    // degrees.
    QTest::addColumn<QList<int>>("wheel"); // eighths of a degree, one event each
    QTest::addColumn<int>("modifiers");
    // Starting from the fitted 1/2, one notch in gives 2/3; three give 2/3, 1, 1.5; in, in, out
    // gives 2/3, 1, 2/3; three 40s add up to one notch.
    QTest::addColumn<double>("zoom");
    // Fitted, the picture shows at 1/2.
    QTest::newRow("a notch in") << QPoint(100, 80) << QList<int>{120} << 0 << 2.0 / 3;
    QTest::newRow("three in, at a corner")
        << QPoint(390, 290) << QList<int>{120, 120, 120} << 0 << 1.5;
    QTest::newRow("in twice, out once")
        << QPoint(250, 60) << QList<int>{120, 120, -120} << 0 << 2.0 / 3;
    QTest::newRow("fine wheel adds up")
        << QPoint(200, 150) << QList<int>{40, 40, 40} << 0 << 2.0 / 3;
    // With Control held, a single delta of 240 counts as two notches: 1/2, then 2/3, then 1.
    QTest::newRow("ctrl, two notches at once")
        << QPoint(300, 200) << QList<int>{240} << int(Qt::ControlModifier) << 1.0;
}

void ImagingControlTest::wheelZoomKeepsThePointUnderThePointer()
{
    QFETCH(QPoint, pointer);
    QFETCH(QList<int>, wheel);
    QFETCH(int, modifiers);
    QFETCH(double, zoom);
    const QString file = path("wheel.png");
    QVERIFY(fixtures::TwoTone(800, 600).save(file));
    Zoomable view;
    makeZoomable(view, file);
    ImagingControl& control = *view.control;
    // Confirms the fitted starting scale the expected zooms are counted from.
    QCOMPARE(control.zoom(), 0.5);
    QSignalSpy changes(&control, &ImagingControl::zoomChanged);
    // Reads the image point under the pointer before zooming; it must still be under the pointer
    // afterwards, within 0.01 image pixels.
    const QPointF before = control.imagePointAt(pointer);
    for (const int delta : wheel) {
        // The angle delta is vertical, with no pixel delta and no scroll phase; each event is sent
        // straight to the viewport, so it works without a real mouse.
        QWheelEvent event(pointer, control.viewport()->mapToGlobal(pointer), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::KeyboardModifiers(modifiers),
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(control.viewport(), &event);
    }
    QVERIFY(control.userZoomed());
    QCOMPARE(control.zoom(), zoom);
    QVERIFY(!changes.isEmpty());
    const QPointF after = control.imagePointAt(pointer);
    QVERIFY2((after - before).manhattanLength() < 0.01,
             qPrintable(QStringLiteral("(%1, %2) moved to (%3, %4)")
                            .arg(before.x())
                            .arg(before.y())
                            .arg(after.x())
                            .arg(after.y())));
    // A fit mode hands the view back.
    control.setFitMode(ImagingControl::FitAspectRatio);
    // Setting a fit mode clears the user zoom and brings the scale back to the fitted 1/2.
    QVERIFY(!control.userZoomed());
    QCOMPARE(control.zoom(), 0.5);
}

void ImagingControlTest::zoomLadder()
{
    // One case for zoomStep: starting scale, number of rungs up (negative down) and the expected
    // result.
    struct Step {
        double from;
        int steps;
        double to;
    };
    // Rungs run 1, 1.5, 2, 3, 4 up and 2/3, 1/2, 1/3 down; a value between rungs such as 0.4 moves
    // to the next rung each way, and moving past either end stays at the end, or climbs to 1/16
    // from below it.
    const Step steps[] = {
        {1, 1, 1.5},      {1, -1, 2.0 / 3},   {0.4, 1, 0.5}, {0.4, -1, 1.0 / 3},
        {1, 4, 4},        {1, -8, 1.0 / 16},  {32, 1, 32},   {1.0 / 16, -1, 1.0 / 16},
        {0.05, -1, 0.05}, {0.05, 1, 1.0 / 16}};
    for (const Step& step : steps)
        QCOMPARE(ImagingControl::zoomStep(step.from, step.steps), step.to);

    // No further than 32x in, nor below 1/16 or the fitted scale out.
    const QString file = path("ladder.png");
    QVERIFY(fixtures::TwoTone(800, 600).save(file));
    Zoomable view;
    makeZoomable(view, file);
    // An out-of-range request is clamped, not refused: 1000 gives kMaxZoom and 0.001 gives
    // kMinZoom.
    view.control->zoomAt(1000);
    QCOMPARE(view.control->zoom(), ImagingControl::kMaxZoom);
    view.control->zoomAt(0.001);
    QCOMPARE(view.control->zoom(), ImagingControl::kMinZoom);
}

void ImagingControlTest::dragPansWithinTheImage()
{
    const QString file = path("pan.png");
    QVERIFY(fixtures::TwoTone(800, 600).save(file));
    Zoomable view;
    makeZoomable(view, file);
    ImagingControl& control = *view.control;
    QWidget* surface = control.viewport();
    QSignalSpy downs(&control, &ImagingControl::mouseDown);

    // Not zoomed by the user, the left button is the band's.
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(200, 150));
    QCOMPARE(downs.size(), 1);
    QCOMPARE(surface->cursor().shape(), Qt::ArrowCursor);

    // At scale 1 the 800 x 600 picture is centred in the 400 x 300 view: (800 - 400) / 2 = 200 and
    // (600 - 300) / 2 = 150.
    control.zoomAt(1.0);
    QCOMPARE(control.visibleImageRect(), QRectF(200, 150, 400, 300));
    QCOMPARE(surface->cursor().shape(), Qt::OpenHandCursor);
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(200, 150));
    QCOMPARE(surface->cursor().shape(), Qt::ClosedHandCursor);
    // The pointer moved by (-50, -40), so the view moves by (+50, +40) to (250, 190): the picture
    // follows the hand.
    QTest::mouseMove(surface, QPoint(150, 110));
    QCOMPARE(control.visibleImageRect(), QRectF(250, 190, 400, 300));
    // Past the edge the view stops at it.
    QTest::mouseMove(surface, QPoint(-900, -900));
    QCOMPARE(control.visibleImageRect(), QRectF(400, 300, 400, 300));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(-900, -900));
    QCOMPARE(surface->cursor().shape(), Qt::OpenHandCursor);
    // The middle button pans too, the other way.
    QTest::mousePress(surface, Qt::MiddleButton, {}, QPoint(10, 10));
    // A drag of (+1490, +1490) would move the view far past the near edge; it stops at (0, 0).
    QTest::mouseMove(surface, QPoint(1500, 1500));
    QTest::mouseRelease(surface, Qt::MiddleButton, {}, QPoint(1500, 1500));
    QCOMPARE(control.visibleImageRect(), QRectF(0, 0, 400, 300));
    // Neither pan emitted mouseDown: the count is still the one from the first press.
    QCOMPARE(downs.size(), 1); // panning is no band
    // Shift and the left button still draw the band.
    QTest::mousePress(surface, Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 20));
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 20));
    QCOMPARE(downs.size(), 2);

    // Zoomed out so that all of it shows, there is nothing to pan.
    control.zoomAt(0.25);
    QCOMPARE(surface->cursor().shape(), Qt::ArrowCursor);
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(200, 150));
    QCOMPARE(downs.size(), 3);
}

void ImagingControlTest::zoomedOutPictureIsAveraged()
{
    // Columns alternate red and blue: drawn at 1/8 each shown pixel is their mean, purple,
    // once the halved copies are made (meanwhile a pixel may be either colour).
    QImage stripes(2048, 1536, QImage::Format_RGB32);
    for (int x = 0; x < stripes.width(); ++x) {
        const QRgb colour = x % 2 ? qRgb(0, 0, 255) : qRgb(255, 0, 0);
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixel(x, y, colour);
    }
    Zoomable view;
    // An empty file name leaves the control with no image until setPicture below gives it one.
    makeZoomable(view, QString());
    ImagingControl& control = *view.control;
    control.setPicture(stripes); // every pixel held, as after an effect
    // At 1/8 the picture shows at 2048 / 8 = 256 by 1536 / 8 = 192.
    control.zoomAt(1.0 / 8);
    QCOMPARE(control.displayedSize(), QSize(256, 192));
    // The 256 x 192 picture is centred in 400 x 300, spanning x 72..327 and y 54..245, so (200,
    // 150) lies inside it; 12 allows for rounding.
    const auto purple = [&control] {
        const QColor shown = control.grab().toImage().pixelColor(200, 150);
        return qAbs(shown.red() - 128) <= 12 && qAbs(shown.blue() - 128) <= 12 &&
               shown.green() < 12;
    };
    // Polls for up to 20 seconds, since the averaged copies are made after the first paint.
    QTRY_VERIFY_WITH_TIMEOUT(purple(), 20000);
    // Outside the picture, the background.
    QCOMPARE(control.grab().toImage().pixelColor(20, 20), QColor(Qt::white));
}

void ImagingControlTest::animationPlaysWhileShown_data()
{
    QTest::addColumn<QString>("extension");
    QTest::newRow("gif") << QStringLiteral("gif");
    QTest::newRow("webp") << QStringLiteral("webp");
}

void ImagingControlTest::animationPlaysWhileShown()
{
    QFETCH(QString, extension);
    // Three frames in distinct colours let each frame be told apart by one sampled pixel.
    const QColor red(Qt::red), green(Qt::green), blue(Qt::blue);
    const QString file = path(QStringLiteral("anim.") + extension);
    if (!fixtures::WriteAnimation(file, {red, green, blue}))
        QSKIP("ImageMagick cannot write this animation here");
    {
        // The reader lives in its own block, so it has closed the file before the control opens
        // it.
        QImageReader reader(file);
        if (reader.imageCount() < 3 || !reader.supportsAnimation())
            QSKIP("Qt's reader does not animate this format here");
    }
    const QString still = path(QStringLiteral("still.png"));
    QVERIFY(fixtures::WriteWithQt(fixtures::TwoTone(), still, "PNG"));

    QWidget window;
    window.resize(200, 150);
    auto* control = new ImagingControl(&window);
    control->setGeometry(0, 0, 200, 150);
    // Animation is turned on before the file loads, since a control that did not ask shows the
    // first frame only.
    control->setAnimationEnabled(true);
    control->setFileName(file);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(control->animating());
    // Samples the middle of the 200 x 150 control, which each single-colour frame fills.
    const auto shown = [control] { return control->grab().toImage().pixelColor(100, 75); };
    // Every frame comes round, and the document holds the first.
    for (const QColor& colour : {red, green, blue})
        QTRY_COMPARE_WITH_TIMEOUT(shown(), colour, 20000);
    // While frames play, picture() still gives the first frame, red.
    QCOMPARE(control->picture().pixelColor(10, 10), red);

    // Hidden, it stands still: a second control playing the same file is the clock.
    window.hide();
    // Notes how many frames the hidden control had shown; that count must not grow while it is
    // hidden.
    const qint64 atHide = control->animationFramesShown();
    QWidget clockWindow;
    auto* clock = new ImagingControl(&clockWindow);
    clock->setAnimationEnabled(true);
    clock->setFileName(file);
    clockWindow.show();
    // The second control showing five frames proves time has passed, so an unchanged count for the
    // hidden one means it stood still.
    QTRY_VERIFY_WITH_TIMEOUT(clock->animationFramesShown() >= 5, 20000);
    QCOMPARE(control->animationFramesShown(), atHide);
    window.show();
    // Shown again, the first control starts counting frames once more.
    QTRY_VERIFY_WITH_TIMEOUT(control->animationFramesShown() > atHide, 20000);

    // An effect stops it for good, showing the changed picture.
    QVERIFY(control->applyOperation([](const QImage& pixels) {
        // The result is a single white RGB32 picture, which replaces the frames.
        QImage out = pixels.convertToFormat(QImage::Format_RGB32);
        out.fill(Qt::white);
        return out;
    }));
    QVERIFY(!control->animating());
    // -1 means no frame is current once the animation has stopped.
    QCOMPARE(control->animationFrame(), -1);
    QCOMPARE(shown(), QColor(Qt::white));
    // Undone, the first frame shows, still.
    QVERIFY(control->undo());
    QVERIFY(!control->animating());
    QCOMPARE(shown(), red);

    // Another file replaces the animation; controls that did not ask (cells, merge boxes) show
    // the first frame only.
    control->setFileName(file);
    QVERIFY(control->animating());
    control->setFileName(still);
    QVERIFY(!control->animating());
    // cell never called setAnimationEnabled, so it does not animate the same file.
    ImagingControl cell;
    cell.setFileName(file);
    QVERIFY(!cell.animating());
}

// Creates the QApplication the widgets and clipboard need, then runs every test slot; the moc
// include supplies the Q_OBJECT code for a class declared in this file.
QTEST_MAIN(ImagingControlTest)
#include "imaging_control_test.moc"
