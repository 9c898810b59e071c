// Saving real image windows through the saving unit, with the dialogs answered by the test:
// the file types, the extension rules, protected saves, failed saves keeping the window's
// mark and the close prompt's Save; and the page placement arithmetic.

#include "metadata_fixtures.h"
#include "platform/image/codec.h"
#include "platform/image/saving.h"
#include "saving_fixture.h"
#include "studio/common/saving_keys.h"
#include "studio/imaging/image_saving_rules.h"
#include "suite/app_identity.h"
#include "suite/settings_keys.h"

#include <QApplication>
#include <QColorSpace>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>

using namespace pixmoor;

// init starts and cleanup stops the SavingWindows fixture around each test function. Its fields
// answer the dialogs. chosen is the Save As reply, and an empty one acts as Cancel. proposed and
// filters record what the dialog was offered, password and passwords answer the password prompts,
// and prompts records each prompt as four entries: title, text, proposed value and entry mode.
class ImageSavingTest : public QObject {
    Q_OBJECT

private:
    // A picture of noise, which a lower quality makes a smaller file of.
    frmImage* openNoisyPicture()
    {
        // A 160 by 160 RGB32 image whose colour changes from pixel to pixel. It is saved as PNG in
        // the fixture folder so the window opens a real file. A failed write returns null, which
        // the callers check with QVERIFY.
        QImage noisy(160, 160, QImage::Format_RGB32);
        for (int y = 0; y < noisy.height(); ++y)
            for (int x = 0; x < noisy.width(); ++x)
                noisy.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) % 256));
        const QString path = m_w.dir.filePath(QStringLiteral("noisy.png"));
        return noisy.save(path) ? m_w.open(path) : nullptr;
    }

private Q_SLOTS:
    // Qt Test calls init before and cleanup after each test function, so the fixture is started
    // and stopped once per test.
    void init() { m_w.start(); }
    void cleanup() { m_w.stop(); }

    void fileTypesInTheirOrder();
    void extensionRules_data();
    void extensionRules();
    void printPlacement_data();
    void printPlacement();

    void saveAsOffersTheFileTypesAndTheCurrentName();
    void cancelledDialogWritesNothing();
    void savingAChangedImageRenamesTheWindow();
    void refusedFormatKeepsTheMarkAndWritesNothing_data();
    void refusedFormatKeepsTheMarkAndWritesNothing();
    void failedWriteToldWithItsReasonKeepsTheMark();
    void jpegQualityComesFromTheSettings();
    void modernFormatsAndMetadataFollowTheSettings();
    void protectedSaveWritesOnlyTheIefName_data();
    void protectedSaveWritesOnlyTheIefName();
    void emptyOrCancelledPasswordWritesNothing();
    void newPasswordIsTypedTwiceUnseenWithoutTheBuiltInPreset();
    void saveAsWithoutAFileStartsInPicturesThenTheLastFolder();
    void protectedFileOpensWithItsPassword();
    void closePromptSaveClosesOnlyWhenWritten();

private:
    savingfixture::SavingWindows m_w;
};

void ImageSavingTest::fileTypesInTheirOrder()
{
    // SaveFilterText is one string of description and pattern pairs separated by |, with patterns
    // joined by semicolons.
    const QString text = SaveFilterText();
    QVERIFY(text.startsWith(QLatin1String("JPEG Image <JPG>|*.jpg;*.jpe;*jpeg|BMP Image <BMP>|")));
    QVERIFY(
        text.endsWith(QLatin1String("*.pcx;*.tga;*.webp;*.heic;*.avif;*.jxl;|All Files...|*.*")));
    // QtFilters turns each pair into a Qt filter of the form "description (patterns)". Semicolons
    // become spaces and the trailing semicolon after *.jxl is dropped, which gives 24 filters with
    // All Files last.
    const QStringList filters = QtFilters(text);
    QCOMPARE(filters.size(), 24);
    QCOMPARE(filters.first(), QStringLiteral("JPEG Image <JPG> (*.jpg *.jpe *jpeg)"));
    // Index 13 is the IEF type that the protected saves below write.
    QCOMPARE(filters.at(13), QStringLiteral("IEF Image <IEF> (*.ief)"));
    QCOMPARE(filters.at(15), QStringLiteral("TIFF Image <TIF> (*.tif *.tiff)"));
    QCOMPARE(filters.at(17), QStringLiteral("TGA Image <TGA> (*.tga)"));
    QCOMPARE(filters.mid(18, 4), (QStringList{QStringLiteral("WebP Image <WEBP> (*.webp)"),
                                              QStringLiteral("HEIC Image <HEIC> (*.heic)"),
                                              QStringLiteral("AVIF Image <AVIF> (*.avif)"),
                                              QStringLiteral("JPEG XL Image <JXL> (*.jxl)")}));
    QCOMPARE(filters.last(), QStringLiteral("All Files... (*.*)"));
}

// SaveExtension returns the text after the final dot with its case kept. The rows expect nothing
// for the bare five-character name a.ief and for a dot six characters from the end.
// IsProtectedSaveName is true only for ief in any case.
void ImageSavingTest::extensionRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("protectedSave");
    QTest::newRow("ief") << "/p/photo.ief"
                         << "ief" << true;
    QTest::newRow("IEF") << "/p/PHOTO.IEF"
                         << "IEF" << true;
    QTest::newRow("mixed case") << "/p/a.IeF"
                                << "IeF" << true;
    QTest::newRow("short name") << "a.ief"
                                << "" << false;
    QTest::newRow("no extension") << "/p/photoief"
                                  << "" << false;
    QTest::newRow("jpeg") << "/p/x.jpeg"
                          << "jpeg" << false;
    QTest::newRow("dot too far back") << "/p/x.abcdef"
                                      << "" << false;
}

void ImageSavingTest::extensionRules()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(bool, protectedSave);
    QCOMPARE(SaveExtension(name), extension);
    QCOMPARE(IsProtectedSaveName(name), protectedSave);
}

// Sizes come in quarter inches and are multiplied by 360 into twips, 1440 to the inch. The rows
// imply a page area of 11520 by 15120. A 6 by 4 inch picture, 8640 by 5760, fits unscaled and is
// centred at ((11520 - 8640) / 2, (15120 - 5760) / 2) = (1440, 4680).
void ImageSavingTest::printPlacement_data()
{
    QTest::addColumn<QSize>("inchesTimes4");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("6 x 4 at its own size") << QSize(24, 16) << QRect(1440, 4680, 8640, 5760);
    // 23040 by 14400 is scaled by 11520 / 23040 = 0.5 to 11520 by 7200, then centred at (15120 -
    // 7200) / 2 = 3960.
    QTest::newRow("16 x 10 to the width") << QSize(64, 40) << QRect(0, 3960, 11520, 7200);
    // 5760 by 30240 is scaled by 15120 / 30240 = 0.5 to 2880 by 15120, then centred at (11520 -
    // 2880) / 2 = 4320.
    QTest::newRow("4 x 21 to the height") << QSize(16, 84) << QRect(4320, 0, 2880, 15120);
}

void ImageSavingTest::printPlacement()
{
    QFETCH(QSize, inchesTimes4);
    QFETCH(QRect, expected);
    QCOMPARE(PrintRect(inchesTimes4.width() * 360, inchesTimes4.height() * 360), expected);
}

// An empty name makes SaveFile ask through the dialog, which the fixture answers with chosen. The
// dialog must have offered every filter and proposed the window's current file.
void ImageSavingTest::saveAsOffersTheFileTypesAndTheCurrentName()
{
    const QString path = m_w.makeImage(QStringLiteral("offered.png"));
    frmImage* window = m_w.open(path);
    m_w.chosen = m_w.dir.filePath(QStringLiteral("offered-copy.jpg"));
    QVERIFY(window->SaveFile(QString()));
    QCOMPARE(m_w.filters, QtFilters(SaveFilterText()));
    QCOMPARE(m_w.proposed, path);
    QVERIFY(ks::platform::DecodeImageFile(m_w.chosen).ok());
    // An unchanged image: the window follows the file written.
    QCOMPARE(window->tag(), m_w.chosen);
    QCOMPARE(window->caption(), QStringLiteral("offered-copy.jpg"));
    // After a successful save the viewer is told to reread once and no message is shown.
    QCOMPARE(m_w.host->viewerRereads, 1);
    QVERIFY(m_w.host->messages.isEmpty());
}

// chosen is not set, so the dialog counts as cancelled. SaveFile returns false, the folder listing
// is unchanged and the S_ modified mark stays on the caption.
void ImageSavingTest::cancelledDialogWritesNothing()
{
    frmImage* window = m_w.open(m_w.makeImage(QStringLiteral("kept.png")));
    window->setCaption(QStringLiteral("S_kept.png"));
    const QStringList before = QDir(m_w.dir.path()).entryList(QDir::Files);
    QVERIFY(!window->SaveFile(QString()));
    QCOMPARE(QDir(m_w.dir.path()).entryList(QDir::Files), before);
    QCOMPARE(window->caption(), QStringLiteral("S_kept.png"));
}

// Given a name, SaveFile skips the dialog. The caption loses its S_ mark and becomes the new file
// name, and the BMP holds the 20 by 20 change rather than the image first opened.
void ImageSavingTest::savingAChangedImageRenamesTheWindow()
{
    frmImage* window = m_w.open(m_w.makeImage(QStringLiteral("changed.png")));
    window->ImagX()->setPicture(fixtures::TwoTone(20, 20));
    window->setCaption(QStringLiteral("S_changed.png"));
    const QString target = m_w.dir.filePath(QStringLiteral("changed.bmp"));
    QVERIFY(window->SaveFile(target));
    QCOMPARE(window->caption(), QStringLiteral("changed.bmp"));
    QCOMPARE(window->tag(), target);
    QCOMPARE(ks::platform::DecodeImageFile(target).image.size(), QSize(20, 20));
}

// named is text the single error message must contain: the format when nothing can write it, and
// the encoder when its encoder is taken away.
void ImageSavingTest::refusedFormatKeepsTheMarkAndWritesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("missing"); // an encoder taken away for the test
    QTest::addColumn<QString>("named");
    QTest::newRow("nothing writes it") << "marked.wpg"
                                       << ""
                                       << "WPG";
    QTest::newRow("encoder not installed") << "marked.webp"
                                           << "webp"
                                           << "WebP encoder";
}

void ImageSavingTest::refusedFormatKeepsTheMarkAndWritesNothing()
{
    QFETCH(QString, name);
    QFETCH(QString, missing);
    QFETCH(QString, named);
    const QString path = m_w.makeImage(QStringLiteral("marked.png"));
    frmImage* window = m_w.open(path);
    window->setCaption(QStringLiteral("S_marked.png"));
    m_w.chosen = m_w.dir.filePath(name);
    // The missing list is reset before any check, because a failed QVERIFY returns at once and
    // would leave the encoder missing for later tests.
    ks::platform::SetMissingEncodersForTests({missing});
    const bool saved = window->SaveFile(QString());
    ks::platform::SetMissingEncodersForTests({});
    QVERIFY(!saved);
    QVERIFY(!QFile::exists(m_w.chosen));
    QCOMPARE(m_w.host->messages.size(), 1);
    QVERIFY2(m_w.host->messages.first().contains(named), qPrintable(m_w.host->messages.first()));
    // A refused format leaves the window as it was: caption still marked, tag still on the old
    // file, and no reread.
    QCOMPARE(window->caption(), QStringLiteral("S_marked.png"));
    QCOMPARE(window->tag(), path);
    QCOMPARE(m_w.host->viewerRereads, 0);
}

// The target's folder does not exist, so the write itself fails. The message must name the path
// and the system's reason. The window keeps its mark, its tag, the 10 by 10 change and its undo
// step.
void ImageSavingTest::failedWriteToldWithItsReasonKeepsTheMark()
{
    const QString path = m_w.makeImage(QStringLiteral("unsaved.png"));
    frmImage* window = m_w.open(path);
    window->ImagX()->setPicture(fixtures::TwoTone(10, 10));
    window->setCaption(QStringLiteral("S_unsaved.png"));
    const QString target = m_w.dir.filePath(QStringLiteral("no-such-folder/unsaved.png"));
    QVERIFY(!window->SaveFile(target));
    QCOMPARE(m_w.host->messages.size(), 1);
    QVERIFY2(m_w.host->messages.first().contains(target) &&
                 m_w.host->messages.first().contains(QLatin1String("No such file")),
             qPrintable(m_w.host->messages.first()));
    QCOMPARE(window->caption(), QStringLiteral("S_unsaved.png"));
    QCOMPARE(window->tag(), path);
    QCOMPARE(window->ImagX()->imageSize(), QSize(10, 10)); // the change is still there
    QVERIFY(window->ImagX()->canUndo());
}

// Saves the same noisy picture at the stored quality and then at 15, and the low file must be
// under half the size. The quality is written back to 90 before the size check, so a failing check
// still leaves it there.
void ImageSavingTest::jpegQualityComesFromTheSettings()
{
    frmImage* window = openNoisyPicture();
    QVERIFY(window);
    const QString standard = m_w.dir.filePath(QStringLiteral("standard.jpg"));
    const QString low = m_w.dir.filePath(QStringLiteral("low.jpg"));
    QVERIFY(window->SaveFile(standard));
    ks::SettingsWrite(ks::app::kPixmoor, keys::kJpegQuality, 15);
    QVERIFY(window->SaveFile(low));
    ks::SettingsWrite(ks::app::kPixmoor, keys::kJpegQuality, 90);
    QVERIFY(QFileInfo(low).size() * 2 < QFileInfo(standard).size());
}

void ImageSavingTest::modernFormatsAndMetadataFollowTheSettings()
{
    const QString camera = m_w.dir.filePath(QStringLiteral("camera.jpg"));
    QVERIFY(fixtures::WriteCameraJpeg(camera));
    frmImage* window = m_w.open(camera);
    const QImage shown = window->ImagX()->picture();
    const QString app = ks::app::kPixmoor;

    // The WebP lossless choice and quality are the stored ones. Each save leaves the window
    // showing the file written, metadata and all.
    const bool webp = ks::platform::EncoderInstalled(QStringLiteral("webp"));
    // The WebP part runs only where the encoder is installed, while the JPEG metadata checks below
    // run either way.
    if (webp) {
        ks::SettingsWrite(app, keys::kWebpLossless, true);
        const QString lossless = m_w.dir.filePath(QStringLiteral("lossless.webp"));
        // The setting is written back before its QVERIFY, so a failed save cannot leave lossless
        // on for the saves after it.
        const bool losslessSaved = window->SaveFile(lossless);
        ks::SettingsWrite(app, keys::kWebpLossless, false);
        QVERIFY(losslessSaved);
        const ks::platform::DecodedImage decoded = ks::platform::DecodeImageFile(lossless);
        QVERIFY2(decoded.ok(), qPrintable(decoded.error));
        // The values, whatever colour space each decoder tags them with.
        QImage written = decoded.image.convertToFormat(QImage::Format_RGB32);
        QImage held = shown.convertToFormat(QImage::Format_RGB32);
        written.setColorSpace(QColorSpace());
        held.setColorSpace(QColorSpace());
        // Lossless, so the pixel values must match exactly.
        QCOMPARE(written, held);
        const fixtures::SavedFields fields = fixtures::ReadSavedFields(lossless);
        QCOMPARE(fields.make, QStringLiteral("TestCam"));
        // The camera's make is carried into the WebP file, and the orientation read back is 1.
        QCOMPARE(fields.orientation, 1L);

        frmImage* other = openNoisyPicture();
        QVERIFY(other);
        const QString standard = m_w.dir.filePath(QStringLiteral("standard.webp"));
        const QString low = m_w.dir.filePath(QStringLiteral("low.webp"));
        QVERIFY(other->SaveFile(standard));
        ks::SettingsWrite(app, keys::kWebpQuality, 5);
        const bool lowSaved = other->SaveFile(low);
        ks::SettingsWrite(app, keys::kWebpQuality, 75);
        QVERIFY(lowSaved);
        // As with JPEG, quality 5 must give under half the size of the save at the stored quality.
        // The quality is set back to 75 before the check.
        QVERIFY(QFileInfo(low).size() * 2 < QFileInfo(standard).size());
    }

    // By default the metadata goes along; with the strip setting on it does not.
    const QString kept = m_w.dir.filePath(QStringLiteral("kept.jpg"));
    QVERIFY(window->SaveFile(kept));
    QCOMPARE(fixtures::ReadSavedFields(kept).make, QStringLiteral("TestCam"));
    ks::SettingsWrite(app, keys::kStripMetadata, true);
    const QString stripped = m_w.dir.filePath(QStringLiteral("stripped.jpg"));
    const bool strippedSaved = window->SaveFile(stripped);
    ks::SettingsWrite(app, keys::kStripMetadata, false);
    QVERIFY(strippedSaved);
    const fixtures::SavedFields none = fixtures::ReadSavedFields(stripped);
    // opened shows the file could be read, so an empty make and ICC profile mean they were left
    // out, not unreadable.
    QVERIFY(none.opened && none.make.isEmpty() && none.icc.isEmpty());
    // The skip comes last so machines without WebP still run the JPEG metadata checks, and the
    // test is then reported as skipped.
    if (!webp)
        QSKIP("no WebP encoder here; its refusal is tested above");
}

// The extension is written in lower case whatever case the dialog returned, so PHOTO.IEF becomes
// PHOTO.ief.
void ImageSavingTest::protectedSaveWritesOnlyTheIefName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("lower case") << "photo.ief"
                                << "photo.ief";
    QTest::newRow("upper case") << "PHOTO.IEF"
                                << "PHOTO.ief";
}

void ImageSavingTest::protectedSaveWritesOnlyTheIefName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    // A separate temporary folder, so the count below sees only the three files made here: the
    // .pic, source.png and the written file.
    QTemporaryDir folder;
    // A real photo.pic beside it is left as it is.
    const QString pic = folder.filePath(QFileInfo(chosen).completeBaseName() + ".pic");
    QVERIFY(fixtures::WriteBytes(pic, "a real picture"));
    const QString path = folder.filePath(QStringLiteral("source.png"));
    QVERIFY(fixtures::TwoTone().save(path));
    frmImage* window = m_w.open(path);
    window->setCaption(QStringLiteral("S_source.png"));
    m_w.chosen = folder.filePath(chosen);
    QVERIFY(window->SaveFile(QString()));
    // Two prompts of four entries each: one to enter the password and one to confirm it. Neither
    // proposes a value and both are hidden.
    QCOMPARE(m_w.prompts,
             (QStringList{QStringLiteral("Password"), QStringLiteral("Enter Encryption Password"),
                          QString(), QStringLiteral("hidden"), QStringLiteral("Password"),
                          QStringLiteral("Confirm Encryption Password"), QString(),
                          QStringLiteral("hidden")}));
    QVERIFY(ks::platform::IsProtectedImageFile(folder.filePath(written)));
    QFile original(pic);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), QByteArray("a real picture"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 3);
    QCOMPARE(window->tag(), folder.filePath(written));
    QCOMPARE(window->caption(), written);
    QVERIFY(window->ImagX()->hasImage()); // shown again with the password used
}

// The loop tries an empty answer, then no answer at all, which cancels the prompt. Neither may
// write the .ief or a .pic beside it, and the caption keeps its mark.
void ImageSavingTest::emptyOrCancelledPasswordWritesNothing()
{
    frmImage* window = m_w.open(m_w.makeImage(QStringLiteral("nopass.png")));
    window->setCaption(QStringLiteral("S_nopass.png"));
    // The preset comes from the settings store.
    ks::SettingsWrite(ks::app::kPixmoor, keys::kPasswordPreset, QStringLiteral("Other1"));
    for (const std::optional<QString>& answer :
         {std::optional<QString>(QString()), std::optional<QString>()}) {
        m_w.password = answer;
        QVERIFY(!window->SaveFile(m_w.dir.filePath(QStringLiteral("nopass.ief"))));
        QVERIFY(!QFile::exists(m_w.dir.filePath(QStringLiteral("nopass.ief"))));
        QVERIFY(!QFile::exists(m_w.dir.filePath(QStringLiteral("nopass.pic"))));
        QCOMPARE(window->caption(), QStringLiteral("S_nopass.png"));
    }
    // Entry 2 is the first prompt's proposed value. value() gives an empty string instead of
    // failing if no prompt was recorded.
    QCOMPARE(m_w.prompts.value(2), QStringLiteral("Other1"));
    ks::SettingsWrite(ks::app::kPixmoor, keys::kPasswordPreset, QString());
}

void ImageSavingTest::newPasswordIsTypedTwiceUnseenWithoutTheBuiltInPreset()
{
    frmImage* window = m_w.open(m_w.makeImage(QStringLiteral("twice.png")));
    const QString file = m_w.dir.filePath(QStringLiteral("twice.ief"));
    // The built-in preset, even stored, is never proposed; two answers that differ write
    // nothing and ask again.
    ks::SettingsWrite(ks::app::kPixmoor, keys::kPasswordPreset, QStringLiteral("HqK74RUZ"));
    // The answers are used in order. first and frist differ, so one message is shown and both
    // prompts come again; the next two match and the file is written. Four prompts of four entries
    // give 16, each with nothing proposed and hidden.
    m_w.passwords = {QStringLiteral("first"), QStringLiteral("frist"), QStringLiteral("first"),
                     QStringLiteral("first")};
    QVERIFY(window->SaveFile(file));
    QCOMPARE(m_w.prompts.size(), 16);
    for (int i = 0; i < 16; i += 4) {
        QCOMPARE(m_w.prompts.at(i + 2), QString());
        QCOMPARE(m_w.prompts.at(i + 3), QStringLiteral("hidden"));
    }
    QCOMPARE(m_w.host->messages.size(), 1);
    m_w.password = QStringLiteral("first");
    // Reopening with first shows the image, so the matching pair is the password stored.
    QVERIFY(m_w.open(file)->ImagX()->hasImage());

    // A mismatch then Cancel writes nothing.
    QVERIFY(QFile::remove(file));
    // A mismatch, then no answer to the next prompt, which ends the save with nothing written.
    m_w.passwords = {QStringLiteral("one"), QStringLiteral("two"), std::nullopt};
    QVERIFY(!window->SaveFile(file));
    QVERIFY(!QFile::exists(file));
    ks::SettingsWrite(ks::app::kPixmoor, keys::kPasswordPreset, QString());
}

// A new window has no file, only the Untitled1 tag, so Save As proposes a folder. It proposes home
// while Pictures is missing, Pictures once it exists, and after a save elsewhere that folder for
// the next untitled window. Each proposal ends with a slash and has no file name.
void ImageSavingTest::saveAsWithoutAFileStartsInPicturesThenTheLastFolder()
{
    frmImage* window = m_w.windows->create();
    window->ImagX()->setPicture(fixtures::TwoTone(20, 20));
    window->setTag(QStringLiteral("Untitled1"));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QDir(pictures).removeRecursively();
    QVERIFY(!window->SaveFile(QString())); // cancelled
    QCOMPARE(m_w.proposed, QDir::homePath() + QLatin1Char('/'));
    QVERIFY(QDir().mkpath(pictures));
    QVERIFY(!window->SaveFile(QString()));
    QCOMPARE(m_w.proposed, pictures + QLatin1Char('/'));

    QTemporaryDir elsewhere;
    m_w.chosen = elsewhere.filePath(QStringLiteral("capture.png"));
    QVERIFY(window->SaveFile(QString()));
    frmImage* next = m_w.windows->create();
    next->ImagX()->setPicture(fixtures::TwoTone(20, 20));
    // With chosen cleared the dialog counts as cancelled, so only the proposed folder is checked.
    m_w.chosen.clear();
    QVERIFY(!next->SaveFile(QString()));
    QCOMPARE(m_w.proposed, elsewhere.path() + QLatin1Char('/'));
}

// The .ief is saved with the fixture's password answer. Opening it with a wrong one shows no image
// and a message, while secret shows the 64 by 40 picture that makeImage wrote.
void ImageSavingTest::protectedFileOpensWithItsPassword()
{
    frmImage* source = m_w.open(m_w.makeImage(QStringLiteral("locked-source.png")));
    const QString file = m_w.dir.filePath(QStringLiteral("locked.ief"));
    QVERIFY(source->SaveFile(file));
    m_w.password = QStringLiteral("wrong");
    frmImage* wrong = m_w.open(file);
    QVERIFY(!wrong->ImagX()->hasImage());
    QVERIFY(wrong->ImagX()->message().contains(QLatin1String("wrong password or damaged file")));
    m_w.password = QStringLiteral("secret");
    frmImage* right = m_w.open(file);
    QVERIFY(right->ImagX()->hasImage());
    QCOMPARE(right->ImagX()->imageSize(), QSize(64, 40));
}

// Answer 0 picks Save in the close prompt, which writes back to the file the window came from.
// Closing may finish later, so QTRY_VERIFY waits until the window is hidden or, if it was deleted,
// until the QPointer is null.
void ImageSavingTest::closePromptSaveClosesOnlyWhenWritten()
{
    const QString path = m_w.makeImage(QStringLiteral("prompted.png"));
    frmImage* window = m_w.open(path);
    window->ImagX()->setPicture(fixtures::TwoTone(30, 30));
    window->setCaption(QStringLiteral("S_prompted.png"));
    QPointer<frmImage> alive(window);
    m_w.host->answer = 0; // "Save": the file it came from
    window->close();
    QTRY_VERIFY(!alive || !alive->isVisible());
    QCOMPARE(ks::platform::DecodeImageFile(path).image.size(), QSize(30, 30));

    // The file gone, Save asks for a name; cancelling keeps the window.
    frmImage* second = m_w.open(m_w.makeImage(QStringLiteral("prompted2.png")));
    second->setCaption(QStringLiteral("S_prompted2.png"));
    // The answer is still 0, but with its source removed Save has no file to write back to and
    // asks for a name. chosen is cleared so that dialog is cancelled, close returns false and the
    // window stays, still marked.
    QFile::remove(m_w.dir.filePath(QStringLiteral("prompted2.png")));
    m_w.chosen.clear();
    QVERIFY(!second->close());
    QVERIFY(second->isVisible());
    QCOMPARE(second->caption(), QStringLiteral("S_prompted2.png"));
}

QTEST_MAIN(ImageSavingTest)
#include "image_saving_test.moc"
