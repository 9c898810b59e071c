// Printing and wallpaper of real image windows: the page placement in a PDF, the printer
// message, the wallpaper on GNOME-family desktops kept in a keyfile, the tool chosen for the
// other desktops, and the message when there is none.

#include "platform/desktop/wallpaper.h"
#include "platform/image/codec.h"
#include "saving_fixture.h"
#include "studio/common/saving_keys.h"
#include "suite/app_identity.h"
#include "suite/file_helpers.h"
#include "suite/settings_keys.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

using namespace pixmoor;
using savingfixture::Run;

namespace {

// The box around the dark pixels of a page rendered at `dpi`.
QRect DarkBox(const QString& pdf, int dpi)
{
    // With -singlefile, pdftoppm writes only the first page, to the stem plus ".png". DarkBox
    // reads that file back from there.
    const QString stem = pdf + QStringLiteral(".page");
    Run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
         QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, stem});
    // Converting to RGB32 lets pixel() return an RGB value that qGray can turn into one brightness
    // level, whatever format the PNG was saved in.
    const QImage page = QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    // The box starts as a null QRect, and the first dark pixel becomes the whole box. If no pixel
    // is darker than 128, the caller gets a null rect, and every edge comparison in it fails.
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

// Qt Test runs each private slot as a test. Before each one it calls init, and after each one it
// calls cleanup, so every test gets freshly started saving windows from the fixture.
class PrintWallpaperTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_w.start(); }
    void cleanup()
    {
        m_w.stop();
        // The printer variable is cleared after each test. Otherwise the PDF target would stay
        // set, and noPrinterGivesTheMessage would print to a file instead of failing.
        qunsetenv("KELBRIN_PRINT_PDF");
    }

    void printsIntoThePdfAtItsPlace_data();
    void printsIntoThePdfAtItsPlace();
    void noPrinterGivesTheMessage();
    void wallpaperOnGsettingsDesktops_data();
    void wallpaperOnGsettingsDesktops();
    void wallpaperBackendsPerDesktop_data();
    void wallpaperBackendsPerDesktop();
    void wallpaperWithoutADesktopSaysSo();

private:
    savingfixture::SavingWindows m_w;
};

// The page is 8.5 x 11 inches, and the image is centred on it. It is shrunk only when it would
// pass the quarter-inch margins. For 6 x 4 it fits as is: x = (8.5 − 6) / 2 = 1.25 and y = (11 −
// 4) / 2 = 3.5. For 16 x 10 the width is capped at 8, so the picture is 8 x 5 and y = (11 − 5) / 2
// = 3.0. For 4 x 21 the height is capped at 10.5, so the picture is 2 x 10.5 and x = (8.5 − 2) / 2
// = 3.25.
void PrintWallpaperTest::printsIntoThePdfAtItsPlace_data()
{
    QTest::addColumn<QSizeF>("inches");
    QTest::addColumn<QRectF>("placeInches"); // on the page, margins included
    QTest::newRow("6 x 4") << QSizeF(6, 4) << QRectF(1.25, 3.5, 6, 4);
    QTest::newRow("16 x 10") << QSizeF(16, 10) << QRectF(0.25, 3.0, 8, 5);
    QTest::newRow("4 x 21") << QSizeF(4, 21) << QRectF(3.25, 0.25, 2, 10.5);
}

void PrintWallpaperTest::printsIntoThePdfAtItsPlace()
{
    QFETCH(QSizeF, inches);
    QFETCH(QRectF, placeInches);
    // There are 1440 twips in an inch, so this gives pixels per inch. At 15 twips per pixel it is
    // 96, and the 6 x 4 row then becomes a 576 x 384 black image.
    const double pixelsPerInch = 1440.0 / ks::platform::ImagingControl::twipsPerPixel();
    QImage black(int(inches.width() * pixelsPerInch), int(inches.height() * pixelsPerInch),
                 QImage::Format_RGB32);
    black.fill(Qt::black);
    const QString path = m_w.dir.filePath(QStringLiteral("print.png"));
    QVERIFY(black.save(path));
    const QString pdf = m_w.dir.filePath(QStringLiteral("print.pdf"));
    // Removing the PDF stops a file left over from an earlier data row from passing the checks
    // below.
    QFile::remove(pdf);
    qputenv("KELBRIN_PRINT_PDF", pdf.toLocal8Bit());
    frmImage* window = m_w.open(path);
    window->PrintImage();
    // An empty message list means the print went through without the printer-error dialog.
    QVERIFY(m_w.host->messages.isEmpty());
    // 612 x 792 points at 72 points per inch is the 8.5 x 11 inch page the data rows assume.
    QVERIFY(Run(QStringLiteral("pdfinfo"), {pdf}).contains(QLatin1String("612 x 792 pts")));
    const QStringList images =
        Run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n'));
    QCOMPARE(images.size(), 3); // the heading, its rule and one image
    // At 40 dpi, the 6 x 4 row expects the box 50, 140, 240 x 160. A tolerance of 2 pixels allows
    // 0.05 inch of rounding on each edge.
    const int dpi = 40;
    const QRect box = DarkBox(pdf, dpi);
    const QRect expected(qRound(placeInches.x() * dpi), qRound(placeInches.y() * dpi),
                         qRound(placeInches.width() * dpi), qRound(placeInches.height() * dpi));
    // All four edges are checked on their own, so both a shift and a wrong scale fail. The message
    // shows the box that was found.
    for (int difference : {box.left() - expected.left(), box.top() - expected.top(),
                           box.right() - expected.right(), box.bottom() - expected.bottom()})
        QVERIFY2(qAbs(difference) <= 2, qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                       .arg(box.x())
                                                       .arg(box.y())
                                                       .arg(box.width())
                                                       .arg(box.height())));
}

// If lpstat cannot be started, QProcess::execute returns a negative value, so the test goes on. It
// is skipped only when lpstat -d exits with 0.
void PrintWallpaperTest::noPrinterGivesTheMessage()
{
    // Without CUPS nor a PDF file named there is no printer here.
    if (QProcess::execute(QStringLiteral("lpstat"), {QStringLiteral("-d")}) == 0)
        QSKIP("a printer is installed on this machine");
    frmImage* window = m_w.open(m_w.makeImage(QStringLiteral("noprinter.png")));
    window->PrintImage();
    // Exactly one message is expected, with this exact printer-error text.
    QCOMPARE(m_w.host->messages,
             QStringList{QStringLiteral("There was a printer error.  Please make sure that your "
                                        "printer is properly installed and connected.")});
}

// The style number chooses the fill: 0 stretches, 1 centres, 2 tiles and any other value
// stretches. The option column holds gsettings' quoted output. Desktop names such as
// "ubuntu:GNOME" check that a GNOME entry is found later in the colon-separated
// XDG_CURRENT_DESKTOP list.
void PrintWallpaperTest::wallpaperOnGsettingsDesktops_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QStringList>("pictureKeys"); // hold the file's URI (MATE: its path)
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("tile");
    QTest::addColumn<QString>("wallpaperStyle");
    const QString gnome = QStringLiteral("org.gnome.desktop.background");
    const QStringList gnomeKeys{QStringLiteral("picture-uri"), QStringLiteral("picture-uri-dark")};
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

void PrintWallpaperTest::wallpaperOnGsettingsDesktops()
{
    QFETCH(QString, desktop);
    QFETCH(QString, schema);
    QFETCH(QStringList, pictureKeys);
    QFETCH(int, style);
    QFETCH(QString, option);
    QFETCH(QString, tile);
    QFETCH(QString, wallpaperStyle);
    // gsettings list-schemas prints one schema per line, so indexOf needs an exact whole-line
    // match.
    if (Run(QStringLiteral("gsettings"), {QStringLiteral("list-schemas")})
            .split(QLatin1Char('\n'))
            .indexOf(schema) < 0)
        QSKIP("the desktop's settings schema is not installed");
    // These variables are inherited by the gsettings processes run below. The checks therefore
    // read the same keyfile store and desktop that setWallpaper wrote to.
    qputenv("GSETTINGS_BACKEND", "keyfile");
    qputenv("XDG_CURRENT_DESKTOP", desktop.toLatin1());
    const QString path = m_w.makeImage(QStringLiteral("wall.png"), QSize(300, 200));
    frmImage* window = m_w.open(path);
    // The caption and save name are set to known values so that the checks at the end can show
    // that setting the wallpaper left them alone.
    window->setCaption(QStringLiteral("S_wall.png"));
    window->ImagX()->setSaveFileName(QStringLiteral("/kept/name.png"));
    m_w.windows->saving().setWallpaper(*window->ImagX(), style);
    QVERIFY2(m_w.host->messages.isEmpty(), qPrintable(m_w.host->messages.join(QLatin1Char('\n'))));
    // The wallpaper is written as a BMP file named Pixmoor.bmp in this folder. The checks below
    // read it back and test its size and its "BM" signature.
    const QString bitmap = ks::WindowsFolder(true) + QStringLiteral("Pixmoor.bmp");
    const ks::platform::DecodedImage written = ks::platform::DecodeImageFile(bitmap);
    QCOMPARE(written.image.size(), QSize(300, 200)); // the whole image, not a small copy
    QFile file(bitmap);
    QVERIFY(file.open(QIODevice::ReadOnly) && file.read(2) == "BM");
    const QString picture = pictureKeys.first() == QLatin1String("picture-filename")
                                ? bitmap
                                : QUrl::fromLocalFile(bitmap).toString();
    // On GNOME both the light and the dark picture keys must point at the bitmap.
    for (const QString& key : pictureKeys)
        QCOMPARE(Run(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key}),
                 QLatin1Char('\'') + picture + QLatin1Char('\''));
    QCOMPARE(Run(QStringLiteral("gsettings"),
                 {QStringLiteral("get"), schema, QStringLiteral("picture-options")}),
             option);
    // The tile and style values are also stored in the application's own settings, as "1"/"0" for
    // tiled, "0"/"2" for stretched and "0"/"0" for centred.
    QCOMPARE(ks::SettingsRead(ks::app::kPixmoor, keys::kTileWallpaper), tile);
    QCOMPARE(ks::SettingsRead(ks::app::kPixmoor, keys::kWallpaperStyle), wallpaperStyle);
    // The window's own file, save name and caption are untouched.
    QCOMPARE(window->caption(), QStringLiteral("S_wall.png"));
    QCOMPARE(window->tag(), path);
    QCOMPARE(window->ImagX()->saveFileName(), QStringLiteral("/kept/name.png"));
}

// An empty firstCommand means no command at all. commands.value(0) returns an empty list when
// WallpaperCommands gives none.
void PrintWallpaperTest::wallpaperBackendsPerDesktop_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("firstCommand"); // for the tiled style, the path "/w.bmp"
    // With every tool available, LXQt still gets pcmanfm-qt and an empty desktop gets feh. The
    // openbox row offers only xwallpaper, so that is the tool it must get.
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

void PrintWallpaperTest::wallpaperBackendsPerDesktop()
{
    QFETCH(QString, desktop);
    QFETCH(QStringList, installed);
    QFETCH(QStringList, firstCommand);
    using namespace ks::platform;
    // The lambda stands in for looking up tools on the PATH, so the backend choice is tested
    // without any of these tools being installed.
    const WallpaperBackend backend = WallpaperBackendFor(
        desktop, [&installed](const QString& tool) { return installed.contains(tool); });
    const QList<QStringList> commands =
        WallpaperCommands(backend, QStringLiteral("/w.bmp"), WallpaperStyle::Tile);
    QCOMPARE(commands.value(0), firstCommand);
    // Plasma's script sets every desktop's image and its fill mode.
    const QString script =
        WallpaperCommands(WallpaperBackend::Plasma, QStringLiteral("/w.bmp"), WallpaperStyle::Tile)
            .value(0)
            .last();
    QVERIFY(script.contains(QLatin1String("\"Image\", \"file:///w.bmp\"")));
    QVERIFY(script.contains(QLatin1String("\"FillMode\", 3")));
}

void PrintWallpaperTest::wallpaperWithoutADesktopSaysSo()
{
    // If any of these tools exists, one of the desktops below could get a working command, and the
    // failure message would not appear.
    if (!QStandardPaths::findExecutable(QStringLiteral("feh")).isEmpty() ||
        !QStandardPaths::findExecutable(QStringLiteral("xwallpaper")).isEmpty() ||
        !QStandardPaths::findExecutable(QStringLiteral("xfconf-query")).isEmpty())
        QSKIP("a wallpaper tool is installed here");
    frmImage* window = m_w.open(m_w.makeImage(QStringLiteral("nodesk.png")));
    // The empty desktop falls back to feh or xwallpaper, and XFCE needs xfconf-query. With none
    // installed, both must report the same failure.
    for (const char* desktop : {"", "XFCE"}) {
        qputenv("XDG_CURRENT_DESKTOP", desktop);
        // Clearing the messages makes each pass count only its own message.
        m_w.host->messages.clear();
        m_w.windows->saving().setWallpaper(*window->ImagX(), 0);
        QCOMPARE(m_w.host->messages.size(), 1);
        QVERIFY2(m_w.host->messages.first().contains(QLatin1String("could not be set")),
                 qPrintable(m_w.host->messages.first()));
    }
}

// QTEST_MAIN generates main, which creates the application object and runs the test class. The
// .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(PrintWallpaperTest)
#include "print_wallpaper_test.moc"
