// Saving, printing and wallpaper of real image windows through the saving unit, with the
// dialogs answered by the test: the file types, the extension rules, protected saves, failed
// saves keeping the window's mark, the close prompt's Save, the page placement in a PDF and
// the wallpaper on a GNOME desktop kept in a keyfile.

#include "imaging_fixtures.h"
#include "platform/imaging_codec.h"
#include "platform/wallpaper.h"
#include "studio/common/open_windows.h"
#include "studio/common/saving_keys.h"
#include "studio/imaging/frm_image.h"
#include "studio/imaging/image_open.h"
#include "studio/imaging/image_saving.h"
#include "studio/imaging/image_saving_rules.h"
#include "studio/imaging/image_window_host.h"
#include "studio/imaging/image_window_set.h"
#include "studio/studio_state.h"
#include "suite/app_identity.h"
#include "suite/file_helpers.h"
#include "suite/settings_keys.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

using namespace pixmoor;

namespace {

// The studio's side: the real saving unit, messages recorded instead of shown.
class SavingHost : public ImageWindowHost {
public:
    // The saving unit is handed this host itself, so its messages, its password questions and its
    // viewer rereads come back through the overrides below.
    SavingHost() : saving(*this) {}
    ImageSaving saving;
    QStringList messages;
    // Returned by showMessage for every message; the close prompt test sets 0, which the studio
    // takes as its Save button.
    int answer = 0; // the button a message "presses"
    // Counts rereadFileViewerFolder calls, so a test can check that a written file makes the
    // viewer reread its folder exactly once and a refused one not at all.
    int viewerRereads = 0;

    // Records the text instead of showing a box, so a test reads the messages in order and the run
    // never waits for a click.
    int showMessage(const QString& text, const QString&) override
    {
        messages << text;
        return answer;
    }
    bool saveFile(frmImage& window, const QString& name) override
    {
        return saving.saveFile(window, name);
    }
    void printImage(frmImage& window) override { saving.printImage(window); }
    void setWallpaper(frmImage& window, int style) override { saving.setWallpaper(window, style); }
    // Opening a protected file asks through askOpenPassword, which in these tests reaches the
    // password prompt set in init; a cancelled prompt becomes an empty password.
    QString imagePassword() override { return saving.askOpenPassword().value_or(QString()); }
    void rereadFileViewerFolder() override { ++viewerRereads; }
};

// Runs a command-line tool and gives its trimmed standard output, or an empty string when it has
// not ended within 60 seconds, so a hung tool fails the comparison instead of hanging the test.
QString Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // An empty result here can't be told apart from a tool that printed nothing; the callers only
    // compare or search the text.
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The box around the dark pixels of a page rendered at `dpi`.
QRect DarkBox(const QString& pdf, int dpi)
{
    // pdftoppm with -singlefile writes exactly one file, this stem plus ".png", which is read back
    // below.
    const QString stem = pdf + QStringLiteral(".page");
    Run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
         QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, stem});
    // A page that was not rendered gives a null image, so the loops below don't run and the box
    // stays empty, failing the caller's comparison.
    const QImage page = QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    QRect box;
    // Each pixel darker than mid grey is added as a 1 by 1 rectangle, so the box grows to the
    // smallest rectangle holding all dark pixels; at 40 dpi a 6 by 4 inch black image gives about
    // 240 by 160.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

class ImageSavingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void fileTypesInTheirOrder();
    void extensionRules_data();
    void extensionRules();
    void printPlacement_data();
    void printPlacement();

    void saveAsOffersTheFileTypesAndTheCurrentName();
    void cancelledDialogWritesNothing();
    void savingAChangedImageRenamesTheWindow();
    void refusedFormatKeepsTheMarkAndWritesNothing();
    void failedWriteToldWithItsReasonKeepsTheMark();
    void jpegQualityComesFromTheSettings();
    void protectedSaveWritesOnlyTheIefName_data();
    void protectedSaveWritesOnlyTheIefName();
    void emptyOrCancelledPasswordWritesNothing();
    void protectedFileOpensWithItsPassword();
    void closePromptSaveClosesOnlyWhenWritten();
    void printsIntoThePdfAtItsPlace_data();
    void printsIntoThePdfAtItsPlace();
    void noPrinterGivesTheMessage();
    void wallpaperOnGsettingsDesktops_data();
    void wallpaperOnGsettingsDesktops();
    void wallpaperBackendsPerDesktop_data();
    void wallpaperBackendsPerDesktop();
    void wallpaperWithoutADesktopSaysSo();

private:
    frmImage* open(const QString& path);
    QString makeImage(const QString& name, QSize size = QSize(64, 40));

    // One temporary folder for the whole run; each test uses its own file names in it, and the
    // folder goes when the test object does.
    QTemporaryDir m_dir;
    StudioState m_state;
    std::unique_ptr<SavingHost> m_host;
    std::unique_ptr<OpenWindows> m_openWindows;
    std::unique_ptr<ImageWindowSet> m_windows;
    QStringList m_filters;
    QString m_proposed;
    QString m_chosen;
    QStringList m_prompts;
    // The prompt's answer: a value is the typed password, an empty string is an empty entry, and
    // no value is a cancelled prompt.
    std::optional<QString> m_password;
};

void ImageSavingTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void ImageSavingTest::init()
{
    // Each test starts from fresh state marked as loaded, a fresh host and fresh window lists, so
    // the messages, rereads and windows of one test never reach the next.
    m_state = StudioState();
    m_state.StudioLoaded = true;
    m_host = std::make_unique<SavingHost>();
    m_openWindows = std::make_unique<OpenWindows>();
    // The window set keeps references to the state, the host and the open windows, which is why
    // cleanup destroys it before them.
    m_windows = std::make_unique<ImageWindowSet>(m_state, *m_host, *m_openWindows);
    m_filters.clear();
    m_proposed.clear();
    m_chosen.clear();
    m_prompts.clear();
    // The default password, the one protectedFileOpensWithItsPassword needs to open what it saved.
    m_password = QStringLiteral("secret");
    // Stands in for the file dialog: records the offered filters and proposed name and returns
    // m_chosen, an empty m_chosen standing for a cancelled dialog.
    m_host->saving.setFileDialog([this](const QStringList& filters, const QString& proposed) {
        m_filters = filters;
        m_proposed = proposed;
        return m_chosen;
    });
    m_host->saving.setPasswordPrompt(
        [this](const QString& title, const QString& prompt, const QString& preset, bool hidden) {
            m_prompts << title << prompt << preset << (hidden ? "hidden" : "shown");
            return m_password;
        });
}

void ImageSavingTest::cleanup()
{
    // Set before the windows are deleted, so closing a window whose image changed does not go
    // through the save prompt.
    m_state.SkipSavePrompts = true;
    for (frmImage* window : m_windows->loaded())
        delete window;
    m_windows.reset();
    m_openWindows.reset();
    m_host.reset();
    // The PDF target is cleared so a later test that prints finds no printer unless it names a
    // file again.
    qunsetenv("KELBRIN_PRINT_PDF");
}

QString ImageSavingTest::makeImage(const QString& name, QSize size)
{
    const QString path = m_dir.filePath(name);
    // Writes a TwoTone image of the given size, 64 by 40 unless stated, which
    // protectedFileOpensWithItsPassword later expects back.
    fixtures::TwoTone(size.width(), size.height()).save(path);
    return path;
}

frmImage* ImageSavingTest::open(const QString& path)
{
    bool newWindow = true;
    // newWindow asks for a window of its own; the last loaded window is the one just opened, and
    // value gives null when none was loaded.
    OpenImage(*m_windows, path, newWindow, 0, 0);
    return m_windows->loaded().value(m_windows->loaded().size() - 1);
}

void ImageSavingTest::fileTypesInTheirOrder()
{
    const QString text = SaveFilterText();
    // These text checks pin the pipe-separated form, pairs of description and patterns, before
    // QtFilters turns it into Qt's "name (patterns)" filters.
    QVERIFY(text.startsWith(QLatin1String("JPEG Image <JPG>|*.jpg;*.jpe;*jpeg|BMP Image <BMP>|")));
    QVERIFY(text.endsWith(QLatin1String("*.pcx;*.tga;|All Files...|*.*")));
    const QStringList filters = QtFilters(text);
    // Twenty filters; the indexes checked for IEF and TIFF pin the order the dialog shows them in.
    QCOMPARE(filters.size(), 20);
    QCOMPARE(filters.first(), QStringLiteral("JPEG Image <JPG> (*.jpg *.jpe *jpeg)"));
    QCOMPARE(filters.at(13), QStringLiteral("IEF Image <IEF> (*.ief)"));
    QCOMPARE(filters.at(15), QStringLiteral("TIFF Image <TIF> (*.tif *.tiff)"));
    QCOMPARE(filters.last(), QStringLiteral("All Files... (*.*)"));
}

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
    // A name with no folder as short as "a.ief" gets no extension and so no protected save, while
    // "/p/a.IeF" does.
    QTest::newRow("short name") << "a.ief"
                                << "" << false;
    QTest::newRow("no extension") << "/p/photoief"
                                  << "" << false;
    QTest::newRow("jpeg") << "/p/x.jpeg"
                          << "jpeg" << false;
    // The six-letter tail gives no extension, while the four-letter "jpeg" is kept.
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

void ImageSavingTest::printPlacement_data()
{
    QTest::addColumn<QSize>("inchesTimes4");
    QTest::addColumn<QRect>("expected");
    // Sizes are given in quarter inches and times 360 makes 1440 units an inch; 6 by 4 inches is
    // 8640 by 5760, centred in 11520 by 15120 (8 by 10.5 inches): left (11520 - 8640) / 2 = 1440,
    // top (15120 - 5760) / 2 = 4680.
    QTest::newRow("6 x 4 at its own size") << QSize(24, 16) << QRect(1440, 4680, 8640, 5760);
    // 16 by 10 inches is wider than the area, so it is scaled to the 11520 width, giving 7200 high
    // and top (15120 - 7200) / 2 = 3960.
    QTest::newRow("16 x 10 to the width") << QSize(64, 40) << QRect(0, 3960, 11520, 7200);
    // 4 by 21 inches is scaled to the 15120 height, which gives 2880 wide and left (11520 - 2880)
    // / 2 = 4320.
    QTest::newRow("4 x 21 to the height") << QSize(16, 84) << QRect(4320, 0, 2880, 15120);
}

void ImageSavingTest::printPlacement()
{
    QFETCH(QSize, inchesTimes4);
    QFETCH(QRect, expected);
    QCOMPARE(PrintRect(inchesTimes4.width() * 360, inchesTimes4.height() * 360), expected);
}

void ImageSavingTest::saveAsOffersTheFileTypesAndTheCurrentName()
{
    const QString path = makeImage(QStringLiteral("offered.png"));
    frmImage* window = open(path);
    m_chosen = m_dir.filePath(QStringLiteral("offered-copy.jpg"));
    // An empty name makes SaveFile ask through the file dialog stub, which returns m_chosen.
    QVERIFY(window->SaveFile(QString()));
    QCOMPARE(m_filters, QtFilters(SaveFilterText()));
    QCOMPARE(m_proposed, path);
    QVERIFY(ks::platform::DecodeImageFile(m_chosen).ok());
    // An unchanged image: the window follows the file written.
    QCOMPARE(window->tag(), m_chosen);
    QCOMPARE(window->caption(), QStringLiteral("offered-copy.jpg"));
    // The written file lands in the same folder, and the viewer is asked to reread it once.
    QCOMPARE(m_host->viewerRereads, 1);
    QVERIFY(m_host->messages.isEmpty());
}

void ImageSavingTest::cancelledDialogWritesNothing()
{
    frmImage* window = open(makeImage(QStringLiteral("kept.png")));
    // An "S_" caption is the window's changed mark; a save that writes drops it (see the next
    // test), one that does not keeps it.
    window->setCaption(QStringLiteral("S_kept.png"));
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
    // m_chosen is empty after init, so the dialog counts as cancelled and the folder's listing
    // must stay as it was.
    QVERIFY(!window->SaveFile(QString()));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
    QCOMPARE(window->caption(), QStringLiteral("S_kept.png"));
}

void ImageSavingTest::savingAChangedImageRenamesTheWindow()
{
    frmImage* window = open(makeImage(QStringLiteral("changed.png")));
    // The picture changed to 20 by 20, so the file read back proves the window's current image was
    // written, not the file it was opened from.
    window->ImagX()->setPicture(fixtures::TwoTone(20, 20));
    window->setCaption(QStringLiteral("S_changed.png"));
    const QString target = m_dir.filePath(QStringLiteral("changed.bmp"));
    QVERIFY(window->SaveFile(target));
    QCOMPARE(window->caption(), QStringLiteral("changed.bmp"));
    QCOMPARE(window->tag(), target);
    QCOMPARE(ks::platform::DecodeImageFile(target).image.size(), QSize(20, 20));
}

void ImageSavingTest::refusedFormatKeepsTheMarkAndWritesNothing()
{
    const QString path = makeImage(QStringLiteral("marked.png"));
    frmImage* window = open(path);
    window->setCaption(QStringLiteral("S_marked.png"));
    // The chosen extension is one the unit refuses to write; the single message has to name the
    // format.
    m_chosen = m_dir.filePath(QStringLiteral("marked.wpg"));
    QVERIFY(!window->SaveFile(QString()));
    QVERIFY(!QFile::exists(m_chosen));
    QCOMPARE(m_host->messages.size(), 1);
    QVERIFY2(m_host->messages.first().contains(QLatin1String("WPG")),
             qPrintable(m_host->messages.first()));
    QCOMPARE(window->caption(), QStringLiteral("S_marked.png"));
    QCOMPARE(window->tag(), path);
    // No file was written, so the viewer must not be asked to reread its folder.
    QCOMPARE(m_host->viewerRereads, 0);
}

void ImageSavingTest::failedWriteToldWithItsReasonKeepsTheMark()
{
    const QString path = makeImage(QStringLiteral("unsaved.png"));
    frmImage* window = open(path);
    window->ImagX()->setPicture(fixtures::TwoTone(10, 10));
    window->setCaption(QStringLiteral("S_unsaved.png"));
    // The folder does not exist, so the write fails and the message carries both the path and the
    // system's reason.
    const QString target = m_dir.filePath(QStringLiteral("no-such-folder/unsaved.png"));
    QVERIFY(!window->SaveFile(target));
    QCOMPARE(m_host->messages.size(), 1);
    QVERIFY2(m_host->messages.first().contains(target) &&
                 m_host->messages.first().contains(QLatin1String("No such file")),
             qPrintable(m_host->messages.first()));
    QCOMPARE(window->caption(), QStringLiteral("S_unsaved.png"));
    QCOMPARE(window->tag(), path);
    // A failed save leaves the edited 10 by 10 image in place and keeps its undo step.
    QCOMPARE(window->ImagX()->imageSize(), QSize(10, 10)); // the change is still there
    QVERIFY(window->ImagX()->canUndo());
}

void ImageSavingTest::jpegQualityComesFromTheSettings()
{
    // A busy pattern that JPEG can't compress well, so the file size follows the quality setting.
    QImage noisy(160, 160, QImage::Format_RGB32);
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x)
            noisy.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) % 256));
    const QString path = m_dir.filePath(QStringLiteral("noisy.png"));
    QVERIFY(noisy.save(path));
    frmImage* window = open(path);
    const QString standard = m_dir.filePath(QStringLiteral("standard.jpg"));
    const QString low = m_dir.filePath(QStringLiteral("low.jpg"));
    QVERIFY(window->SaveFile(standard));
    // Quality read from the settings store at each save; the low quality file has to be less than
    // half the size of the first.
    ks::SettingsWrite(ks::app::kPixmoor, keys::kJpegQuality, 15);
    QVERIFY(window->SaveFile(low));
    // Put back to 90 so later saves in the run don't use quality 15.
    ks::SettingsWrite(ks::app::kPixmoor, keys::kJpegQuality, 90);
    QVERIFY(QFileInfo(low).size() * 2 < QFileInfo(standard).size());
}

void ImageSavingTest::protectedSaveWritesOnlyTheIefName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("lower case") << "photo.ief"
                                << "photo.ief";
    // An upper-case chosen name is written with its base name kept and the extension in lower
    // case.
    QTest::newRow("upper case") << "PHOTO.IEF"
                                << "PHOTO.ief";
}

void ImageSavingTest::protectedSaveWritesOnlyTheIefName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QTemporaryDir folder;
    // A real photo.pic beside it is left as it is.
    const QString pic = folder.filePath(QFileInfo(chosen).completeBaseName() + ".pic");
    // A file named like the save with a .pic extension; it must come out byte for byte the same.
    QVERIFY(fixtures::WriteBytes(pic, "a real picture"));
    const QString path = folder.filePath(QStringLiteral("source.png"));
    QVERIFY(fixtures::TwoTone().save(path));
    frmImage* window = open(path);
    window->setCaption(QStringLiteral("S_source.png"));
    m_chosen = folder.filePath(chosen);
    QVERIFY(window->SaveFile(QString()));
    // Exactly one prompt, its text shown rather than hidden, with the preset given here when no
    // preset is set in the store.
    QCOMPARE(m_prompts,
             (QStringList{QStringLiteral("Password"), QStringLiteral("Enter Encryption Password"),
                          QStringLiteral("HqK74RUZ"), QStringLiteral("shown")}));
    QVERIFY(ks::platform::IsProtectedImageFile(folder.filePath(written)));
    QFile original(pic);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), QByteArray("a real picture"));
    // Three files: the real .pic, the source image and the written .ief; nothing else may be left
    // beside them.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 3);
    QCOMPARE(window->tag(), folder.filePath(written));
    QCOMPARE(window->caption(), written);
    // After the save the window reopens the protected file with the password used, so it still has
    // an image.
    QVERIFY(window->ImagX()->hasImage()); // shown again with the password used
}

void ImageSavingTest::emptyOrCancelledPasswordWritesNothing()
{
    frmImage* window = open(makeImage(QStringLiteral("nopass.png")));
    window->setCaption(QStringLiteral("S_nopass.png"));
    // The preset comes from the settings store.
    ks::SettingsWrite(ks::app::kPixmoor, keys::kPasswordPreset, QStringLiteral("Other1"));
    // An empty password and a cancelled prompt are each tried on the same window; neither may
    // write a file under either name or drop the mark.
    for (const std::optional<QString>& answer :
         {std::optional<QString>(QString()), std::optional<QString>()}) {
        m_password = answer;
        QVERIFY(!window->SaveFile(m_dir.filePath(QStringLiteral("nopass.ief"))));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("nopass.ief"))));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("nopass.pic"))));
        QCOMPARE(window->caption(), QStringLiteral("S_nopass.png"));
    }
    // The first prompt's preset, which comes from the value written above; it is cleared
    // afterwards so later prompts use no preset from this test.
    QCOMPARE(m_prompts.value(2), QStringLiteral("Other1"));
    ks::SettingsWrite(ks::app::kPixmoor, keys::kPasswordPreset, QString());
}

void ImageSavingTest::protectedFileOpensWithItsPassword()
{
    frmImage* source = open(makeImage(QStringLiteral("locked-source.png")));
    const QString file = m_dir.filePath(QStringLiteral("locked.ief"));
    // Saved with the default "secret" from init, since the name ends in .ief.
    QVERIFY(source->SaveFile(file));
    m_password = QStringLiteral("wrong");
    frmImage* wrong = open(file);
    // A wrong password gives a window with no image and a message naming the failure, not a broken
    // picture.
    QVERIFY(!wrong->ImagX()->hasImage());
    QVERIFY(wrong->ImagX()->message().contains(QLatin1String("wrong password or damaged file")));
    m_password = QStringLiteral("secret");
    frmImage* right = open(file);
    QVERIFY(right->ImagX()->hasImage());
    // The right password gives back the TwoTone image at its 64 by 40 size.
    QCOMPARE(right->ImagX()->imageSize(), QSize(64, 40));
}

void ImageSavingTest::closePromptSaveClosesOnlyWhenWritten()
{
    const QString path = makeImage(QStringLiteral("prompted.png"));
    frmImage* window = open(path);
    window->ImagX()->setPicture(fixtures::TwoTone(30, 30));
    window->setCaption(QStringLiteral("S_prompted.png"));
    QPointer<frmImage> alive(window);
    m_host->answer = 0; // "Save": the file it came from
    window->close();
    // The window may be deleted or only hidden after the event loop runs, so this polls, with the
    // QPointer turning null on deletion.
    QTRY_VERIFY(!alive || !alive->isVisible());
    QCOMPARE(ks::platform::DecodeImageFile(path).image.size(), QSize(30, 30));

    // The file gone, Save asks for a name; cancelling keeps the window.
    frmImage* second = open(makeImage(QStringLiteral("prompted2.png")));
    second->setCaption(QStringLiteral("S_prompted2.png"));
    // With its file gone, Save can't write back to it and has to ask for a name; the cleared
    // m_chosen cancels that dialog, so close reports false.
    QFile::remove(m_dir.filePath(QStringLiteral("prompted2.png")));
    m_chosen.clear();
    QVERIFY(!second->close());
    QVERIFY(second->isVisible());
    QCOMPARE(second->caption(), QStringLiteral("S_prompted2.png"));
}

void ImageSavingTest::printsIntoThePdfAtItsPlace_data()
{
    QTest::addColumn<QSizeF>("inches");
    // The page is 8.5 by 11 inches (612 by 792 points); each place is the print placement above
    // shifted by a 0.25 inch margin, 6 by 4 landing at 1 + 0.25 and 3.25 + 0.25.
    QTest::addColumn<QRectF>("placeInches"); // on the page, margins included
    QTest::newRow("6 x 4") << QSizeF(6, 4) << QRectF(1.25, 3.5, 6, 4);
    QTest::newRow("16 x 10") << QSizeF(16, 10) << QRectF(0.25, 3.0, 8, 5);
    QTest::newRow("4 x 21") << QSizeF(4, 21) << QRectF(3.25, 0.25, 2, 10.5);
}

void ImageSavingTest::printsIntoThePdfAtItsPlace()
{
    QFETCH(QSizeF, inches);
    QFETCH(QRectF, placeInches);
    // 1440 twips make an inch, so this is the image control's pixels per inch, and the black image
    // prints at exactly the given inches.
    const double pixelsPerInch = 1440.0 / ks::platform::ImagingControl::twipsPerPixel();
    QImage black(int(inches.width() * pixelsPerInch), int(inches.height() * pixelsPerInch),
                 QImage::Format_RGB32);
    black.fill(Qt::black);
    const QString path = m_dir.filePath(QStringLiteral("print.png"));
    QVERIFY(black.save(path));
    const QString pdf = m_dir.filePath(QStringLiteral("print.pdf"));
    QFile::remove(pdf);
    // Naming a PDF file here sends the print to that file instead of a printer; cleanup unsets it.
    qputenv("KELBRIN_PRINT_PDF", pdf.toLocal8Bit());
    frmImage* window = open(path);
    window->PrintImage();
    QVERIFY(m_host->messages.isEmpty());
    QVERIFY(Run(QStringLiteral("pdfinfo"), {pdf}).contains(QLatin1String("612 x 792 pts")));
    const QStringList images =
        Run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n'));
    QCOMPARE(images.size(), 3); // the heading, its rule and one image
    const int dpi = 40;
    // At 40 dpi 6 by 4 inches is expected at 50,140 sized 240 by 160; each edge may be off by two
    // pixels for rendering and rounding.
    const QRect box = DarkBox(pdf, dpi);
    const QRect expected(qRound(placeInches.x() * dpi), qRound(placeInches.y() * dpi),
                         qRound(placeInches.width() * dpi), qRound(placeInches.height() * dpi));
    for (int difference : {box.left() - expected.left(), box.top() - expected.top(),
                           box.right() - expected.right(), box.bottom() - expected.bottom()})
        QVERIFY2(qAbs(difference) <= 2, qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                       .arg(box.x())
                                                       .arg(box.y())
                                                       .arg(box.width())
                                                       .arg(box.height())));
}

void ImageSavingTest::noPrinterGivesTheMessage()
{
    // Without CUPS nor a PDF file named there is no printer here.
    if (QProcess::execute(QStringLiteral("lpstat"), {QStringLiteral("-d")}) == 0)
        QSKIP("a printer is installed on this machine");
    frmImage* window = open(makeImage(QStringLiteral("noprinter.png")));
    window->PrintImage();
    QCOMPARE(m_host->messages,
             QStringList{QStringLiteral("There was a printer error.  Please make sure that your "
                                        "printer is properly installed and connected.")});
}

void ImageSavingTest::wallpaperOnGsettingsDesktops_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("schema");
    // MATE's key holds the plain path; the others hold a file URI, and GNOME sets both its light
    // and dark keys.
    QTest::addColumn<QStringList>("pictureKeys"); // hold the file's URI (MATE: its path)
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("tile");
    QTest::addColumn<QString>("wallpaperStyle");
    const QString gnome = QStringLiteral("org.gnome.desktop.background");
    const QStringList gnomeKeys{QStringLiteral("picture-uri"), QStringLiteral("picture-uri-dark")};
    // The rows map the style to the desktop option and the two stored values: 0 stretched (tile 0,
    // style 2), 1 centered (0, 0), 2 tiled (1, 0), and anything else falls back to stretched.
    QTest::newRow("GNOME stretch") << "ubuntu:GNOME" << gnome << gnomeKeys << 0 << "'stretched'"
                                   << "0"
                                   << "2";
    QTest::newRow("GNOME center") << "GNOME" << gnome << gnomeKeys << 1 << "'centered'"
                                  << "0"
                                  << "0";
    QTest::newRow("GNOME tiled") << "GNOME" << gnome << gnomeKeys << 2 << "'wallpaper'"
                                 << "1"
                                 << "0";
    QTest::newRow("anything else stretches") << "GNOME" << gnome << gnomeKeys << 7 << "'stretched'"
                                             << "0"
                                             << "2";
    QTest::newRow("Budgie") << "Budgie:GNOME" << gnome << gnomeKeys << 1 << "'centered'"
                            << "0"
                            << "0";
    QTest::newRow("Cinnamon") << "X-Cinnamon"
                              << "org.cinnamon.desktop.background"
                              << QStringList{QStringLiteral("picture-uri")} << 2 << "'wallpaper'"
                              << "1"
                              << "0";
    QTest::newRow("MATE") << "MATE"
                          << "org.mate.background"
                          << QStringList{QStringLiteral("picture-filename")} << 0 << "'stretched'"
                          << "0"
                          << "2";
}

void ImageSavingTest::wallpaperOnGsettingsDesktops()
{
    QFETCH(QString, desktop);
    QFETCH(QString, schema);
    QFETCH(QStringList, pictureKeys);
    QFETCH(int, style);
    QFETCH(QString, option);
    QFETCH(QString, tile);
    QFETCH(QString, wallpaperStyle);
    // Only runs when gsettings lists the row's schema; otherwise there is nothing to write to.
    if (Run(QStringLiteral("gsettings"), {QStringLiteral("list-schemas")})
            .split(QLatin1Char('\n'))
            .indexOf(schema) < 0)
        QSKIP("the desktop's settings schema is not installed");
    // The keyfile backend keeps the writes off the running desktop's settings, and the gsettings
    // processes below inherit it, so they read what the unit wrote.
    qputenv("GSETTINGS_BACKEND", "keyfile");
    qputenv("XDG_CURRENT_DESKTOP", desktop.toLatin1());
    const QString path = makeImage(QStringLiteral("wall.png"), QSize(300, 200));
    frmImage* window = open(path);
    window->setCaption(QStringLiteral("S_wall.png"));
    // A save name distinct from the window's own file, checked at the end to show setting the
    // wallpaper does not replace it.
    window->ImagX()->setSaveFileName(QStringLiteral("/kept/name.png"));
    m_host->setWallpaper(*window, style);
    QVERIFY2(m_host->messages.isEmpty(), qPrintable(m_host->messages.join(QLatin1Char('\n'))));
    // The unit writes the full image as a BMP under this fixed name, read back below for its size
    // and its "BM" signature.
    const QString bitmap = ks::WindowsFolder(true) + QStringLiteral("Pixmoor.bmp");
    const ks::platform::DecodedImage written = ks::platform::DecodeImageFile(bitmap);
    QCOMPARE(written.image.size(), QSize(300, 200)); // the whole image, not a small copy
    QFile file(bitmap);
    QVERIFY(file.open(QIODevice::ReadOnly) && file.read(2) == "BM");
    // gsettings prints strings in single quotes, so the expected value is quoted to match.
    const QString picture = pictureKeys.first() == QLatin1String("picture-filename")
                                ? bitmap
                                : QUrl::fromLocalFile(bitmap).toString();
    for (const QString& key : pictureKeys)
        QCOMPARE(Run(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key}),
                 QLatin1Char('\'') + picture + QLatin1Char('\''));
    QCOMPARE(Run(QStringLiteral("gsettings"),
                 {QStringLiteral("get"), schema, QStringLiteral("picture-options")}),
             option);
    // Besides the desktop option, the tile and style values go to the studio's settings store.
    QCOMPARE(ks::SettingsRead(ks::app::kPixmoor, keys::kTileWallpaper), tile);
    QCOMPARE(ks::SettingsRead(ks::app::kPixmoor, keys::kWallpaperStyle), wallpaperStyle);
    // The window's own file, save name and caption are untouched.
    QCOMPARE(window->caption(), QStringLiteral("S_wall.png"));
    QCOMPARE(window->tag(), path);
    QCOMPARE(window->ImagX()->saveFileName(), QStringLiteral("/kept/name.png"));
}

void ImageSavingTest::wallpaperBackendsPerDesktop_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("firstCommand"); // for the tiled style, the path "/w.bmp"
    const QStringList all{"gsettings",  "xfconf-query", "dbus-send",
                          "pcmanfm-qt", "feh",          "xwallpaper"};
    QTest::newRow("LXQt") << "LXQt" << all
                          << QStringList{"pcmanfm-qt", "--set-wallpaper=/w.bmp",
                                         "--wallpaper-mode=tile"};
    QTest::newRow("bare window manager, feh")
        << "" << all << QStringList{"feh", "--bg-tile", "/w.bmp"};
    QTest::newRow("bare window manager, xwallpaper")
        << "openbox" << QStringList{"xwallpaper"} << QStringList{"xwallpaper", "--tile", "/w.bmp"};
    QTest::newRow("desktop without its tool") << "LXQt" << QStringList{"feh"} << QStringList();
    QTest::newRow("nothing at all") << "" << QStringList() << QStringList();
}

void ImageSavingTest::wallpaperBackendsPerDesktop()
{
    QFETCH(QString, desktop);
    QFETCH(QStringList, installed);
    QFETCH(QStringList, firstCommand);
    using namespace ks::platform;
    // The predicate says which tools exist, so the choice of backend is tested without installing
    // any of them.
    const WallpaperBackend backend = WallpaperBackendFor(
        desktop, [&installed](const QString& tool) { return installed.contains(tool); });
    const QList<QStringList> commands =
        WallpaperCommands(backend, QStringLiteral("/w.bmp"), WallpaperStyle::Tile);
    // value gives an empty list when no commands come back, which is what the rows with no usable
    // tool expect.
    QCOMPARE(commands.value(0), firstCommand);
    // Plasma's script sets every desktop's image and its fill mode.
    const QString script =
        WallpaperCommands(WallpaperBackend::Plasma, QStringLiteral("/w.bmp"), WallpaperStyle::Tile)
            .value(0)
            .last();
    QVERIFY(script.contains(QLatin1String("\"Image\", \"file:///w.bmp\"")));
    QVERIFY(script.contains(QLatin1String("\"FillMode\", 3")));
}

void ImageSavingTest::wallpaperWithoutADesktopSaysSo()
{
    // With any of these tools present a backend could be found and the failure message would not
    // come, so the test is skipped.
    if (!QStandardPaths::findExecutable(QStringLiteral("feh")).isEmpty() ||
        !QStandardPaths::findExecutable(QStringLiteral("xwallpaper")).isEmpty() ||
        !QStandardPaths::findExecutable(QStringLiteral("xfconf-query")).isEmpty())
        QSKIP("a wallpaper tool is installed here");
    frmImage* window = open(makeImage(QStringLiteral("nodesk.png")));
    // No desktop at all and XFCE without xfconf-query must each give exactly one message saying
    // the wallpaper could not be set.
    for (const char* desktop : {"", "XFCE"}) {
        qputenv("XDG_CURRENT_DESKTOP", desktop);
        m_host->messages.clear();
        m_host->setWallpaper(*window, 0);
        QCOMPARE(m_host->messages.size(), 1);
        QVERIFY2(m_host->messages.first().contains(QLatin1String("could not be set")),
                 qPrintable(m_host->messages.first()));
    }
}

QTEST_MAIN(ImageSavingTest)
#include "image_saving_test.moc"
