// The image document on its own: this program has no GUI application, so no widget can
// exist. Loading, operations, undo, saving, memory copies, merging and thumbnail decoding
// must all work here, as effects, merge, saving and thumbnails use them.

#include "imaging_fixtures.h"
#include "platform/image/document.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using ks::platform::ImageDocument;

namespace {

QImage Inverted(const QImage& pixels)
{
    QImage out = pixels.convertToFormat(QImage::Format_RGB32);
    out.invertPixels();
    return out;
}

QImage AsRgb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

class ImageDocumentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void loadChangeUndoAndSaveWithoutAWidget();
    void undoAndRedoWalkTheSameTwentySteps();
    void unreadableFileLeavesAMessageAndNothingToChange();
    void mergeBlendsTheIncomingPictureUndoably();
    void thumbnailDecodesSmallUntilThePictureIsAsked();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void ImageDocumentTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(!qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
}

void ImageDocumentTest::cleanup()
{
    ImageDocument::setBlender({});
}

void ImageDocumentTest::loadChangeUndoAndSaveWithoutAWidget()
{
    const QString file = path("doc.png");
    QVERIFY(fixtures::TwoTone(64, 40).save(file));
    ImageDocument document;
    QSignalSpy changed(&document, &ImageDocument::changed);
    document.setFileName(file);
    QVERIFY2(document.hasImage(), qPrintable(document.message()));
    QCOMPARE(document.imageSize(), QSize(64, 40));
    QVERIFY(!document.canUndo());
    QCOMPARE(changed.size(), 1);
    const QImage original = AsRgb(document.picture());

    // One operation, one undo step; an effect area limits the next one.
    QVERIFY(document.applyOperation(Inverted));
    QCOMPARE(document.history().count(), 1);
    QCOMPARE(document.picture().pixelColor(8, 20), QColor(Qt::cyan));
    document.setEffectArea(true, QRect(0, 10, 10, 10));
    QVERIFY(document.applyOperation([](const QImage& pixels) {
        QImage out = pixels;
        out.fill(Qt::green);
        return out;
    }));
    document.setEffectArea(false);
    QCOMPARE(document.history().count(), 2);
    QCOMPARE(document.picture().size(), QSize(64, 40));
    QCOMPARE(document.picture().pixelColor(5, 15), QColor(Qt::green));
    QCOMPARE(document.picture().pixelColor(20, 30), QColor(Qt::cyan));
    QCOMPARE(changed.size(), 3);

    QVERIFY(document.undo());
    QCOMPARE(document.picture().pixelColor(5, 15), QColor(Qt::cyan));
    QVERIFY(document.undo());
    QCOMPARE(AsRgb(document.picture()), original);
    QVERIFY(!document.undo());
    QCOMPARE(changed.size(), 5);

    // Saved by its extension, it reads back the same.
    QVERIFY(document.applyOperation(Inverted));
    document.setSaveFileName(path("saved.png"));
    QVERIFY2(document.save(), qPrintable(document.lastSaveError()));
    ImageDocument reread;
    reread.setFileName(path("saved.png"));
    QCOMPARE(AsRgb(reread.picture()), AsRgb(document.picture()));

    // The memory copy moves the picture to another document, with no file and no history.
    document.setSaveToMemory(true);
    document.setSaveType(ImageDocument::SaveMemoryCopy);
    QVERIFY(document.save());
    const qintptr handle = document.memoryHandle();
    QVERIFY(handle != 0);
    ImageDocument copy;
    QVERIFY(copy.loadFromMemory(handle));
    QCOMPARE(copy.picture(), document.picture());
    QVERIFY(copy.fileName().isEmpty());
    QVERIFY(!copy.canUndo());
    document.freeMemory();
    ImageDocument late;
    QVERIFY(!late.loadFromMemory(handle));

    // No window system here, so no clipboard: both calls do nothing.
    document.copyToClipboard();
    QVERIFY(!copy.pasteFromClipboard());
    QCOMPARE(copy.picture(), document.picture());
}

void ImageDocumentTest::undoAndRedoWalkTheSameTwentySteps()
{
    const QString file = path("steps.png");
    QVERIFY(fixtures::TwoTone(8, 6).save(file));
    ImageDocument document;
    document.setFileName(file);
    QVERIFY(document.hasImage());
    // Step n leaves a picture n + 1 pixels wide filled with level n: size and pixels both tell
    // which step shows.
    auto step = [&](int n) {
        return document.applyOperation([n](const QImage&) {
            QImage out(n + 1, 3, QImage::Format_RGB32);
            out.fill(qRgb(n, 0, 0));
            return out;
        });
    };
    auto shows = [&](int n) {
        const QImage now = document.picture();
        return now.width() == n + 1 && qRed(now.pixel(0, 0)) == n;
    };
    for (int n = 1; n <= 25; ++n)
        QVERIFY(step(n));
    QCOMPARE(document.history().count(), 20);
    QVERIFY(!document.canRedo());
    QVERIFY(!document.redo());

    // Back over all twenty, then forward over all twenty again.
    for (int n = 24; n >= 5; --n) {
        QVERIFY(document.undo());
        QVERIFY2(shows(n), qPrintable(QString::number(n)));
    }
    QVERIFY(!document.undo());
    QCOMPARE(document.history().redoCount(), 20);
    for (int n = 6; n <= 25; ++n) {
        QVERIFY(document.redo());
        QVERIFY2(shows(n), qPrintable(QString::number(n)));
    }
    QVERIFY(!document.redo());
    QCOMPARE(document.history().count(), 20);

    // A new change after undo drops the steps to redo, and is itself undone as usual.
    QVERIFY(document.undo());
    QVERIFY(document.undo());
    QVERIFY(shows(23));
    QVERIFY(step(99));
    QVERIFY(!document.canRedo());
    QVERIFY(!document.redo());
    QVERIFY(shows(99));
    QVERIFY(document.undo());
    QVERIFY(shows(23));

    // Another file starts a new history: nothing to undo or redo.
    QVERIFY(document.canRedo());
    document.setFileName(file);
    QVERIFY(!document.canUndo());
    QVERIFY(!document.canRedo());
}

void ImageDocumentTest::unreadableFileLeavesAMessageAndNothingToChange()
{
    const QString file = path("words.png");
    QVERIFY(fixtures::WriteBytes(file, "These are words, not pixels.\n"));
    ImageDocument document;
    document.setFileName(file);
    QVERIFY(!document.hasImage());
    QVERIFY2(document.message().contains(file), qPrintable(document.message()));
    QVERIFY(!document.applyOperation(Inverted));
    QVERIFY(!document.canUndo());
    document.setSaveFileName(path("nothing.png"));
    QVERIFY(!document.save());
    QCOMPARE(document.lastSaveError(), QStringLiteral("There is no image to save."));
    QVERIFY(!QFile::exists(path("nothing.png")));
}

void ImageDocumentTest::mergeBlendsTheIncomingPictureUndoably()
{
    const QString file = path("base.png");
    QVERIFY(fixtures::TwoTone(64, 40).save(file));
    ImageDocument document;
    document.setFileName(file);
    const QImage base = AsRgb(document.picture());

    ImageDocument::MergeSettings seen;
    ImageDocument::setBlender([&seen](const QImage& under, const QImage& incoming,
                                      const ImageDocument::MergeSettings& settings) {
        seen = settings;
        QImage out = AsRgb(under);
        out.setPixelColor(0, 0, incoming.pixelColor(0, 0));
        return out;
    });
    QImage incoming(64, 40, QImage::Format_RGB32);
    incoming.fill(Qt::yellow);

    document.setMerge(true, 3, 80, 20);
    document.setPicture(incoming);
    QCOMPARE(seen.style, 3);
    QCOMPARE(seen.maxPercent, 80);
    QCOMPARE(seen.minPercent, 20);
    QCOMPARE(document.picture().pixelColor(0, 0), QColor(Qt::yellow));
    QCOMPARE(document.picture().pixelColor(8, 20), QColor(Qt::red));
    QVERIFY(document.undo());
    QCOMPARE(AsRgb(document.picture()), base);

    // Disarmed, a picture replaces the image outright.
    document.setMerge(false);
    document.setPicture(incoming);
    QCOMPARE(document.picture().pixelColor(8, 20), QColor(Qt::yellow));
    QVERIFY(document.canUndo());
}

void ImageDocumentTest::thumbnailDecodesSmallUntilThePictureIsAsked()
{
    const QString file = path("large.jpg");
    QVERIFY(fixtures::WriteWithQt(fixtures::TwoTone(2400, 1600), file, "jpeg"));
    ImageDocument document;
    document.setFileName(file, QSize(120, 90));
    QCOMPARE(document.imageSize(), QSize(2400, 1600));
    QVERIFY(document.holdsReducedCopy());
    const int small = document.heldImage().width();
    QVERIFY2(small >= 120 && small < 2400, qPrintable(QString::number(small)));

    // Shown larger, a larger copy; asked for the picture, every pixel.
    document.decodeLarger(QSize(1000, 700));
    QVERIFY(document.heldImage().width() > small);
    QCOMPARE(document.picture().size(), QSize(2400, 1600));
    QVERIFY(!document.holdsReducedCopy());
    QVERIFY(document.heldImage().pixelColor(100, 800).red() > 150);
}

QTEST_GUILESS_MAIN(ImageDocumentTest)
#include "image_document_test.moc"
