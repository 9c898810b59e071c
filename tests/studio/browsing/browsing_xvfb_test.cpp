// The file viewer, explorer and thumbnail view in the real pixmoor under an X server: a
// folder chosen by "selectdir:" fills the list and paints its thumbnails, and choosing a row
// opens that image.
#include "studio/pixmoor_process.h"
#include "x_window_tools.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace testing;
using xtools::WaitForWindowNamed;
using xtools::WindowsNamed;

// Each test starts its own studio process, drives it through relay commands and xdotool, then
// sends the exit command and waits for the process to end; the window manager member is started
// once for all of them.
class BrowsingXvfbTest : public QObject {
    Q_OBJECT
    xtools::WindowManager m_windowManager;

private Q_SLOTS:
    // A running window manager is a precondition for every test: if start() fails here, QtTest
    // runs none of the test functions.
    void initTestCase() { QVERIFY(m_windowManager.start()); }

    void selectDirShowsTheFolderAndARowOpensItsImage()
    {
        // The folder and its files are removed when this object leaves scope, after the studio has
        // been told to exit.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QStringList names{QStringLiteral("alpine lake.png"), QStringLiteral("beach.jpg"),
                                QStringLiteral("city night.bmp")};
        for (const QString& name : names) {
            // Small one-colour pictures in three formats; the file suffix picks the encoder
            // QImage::save uses.
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            QVERIFY(image.save(folder.filePath(name)));
        }
        // An empty text file beside the images, so the title's count of 3 shows that files which
        // are not images stay out of the list.
        QFile notes(folder.filePath(QStringLiteral("notes.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();

        // Started with no arguments; the main window is waited for by the start of its title, for
        // up to 20 s.
        auto studio = startPixmoor({});
        QVERIFY(!WaitForWindowNamed(QStringLiteral("^Pixmoor Studio v"), 20000).isEmpty());
        // The folder path goes between the two %cmd% markers; the test expects relay to give 0.
        QCOMPARE(
            relay({QStringLiteral("%cmd%selectdir:") + folder.path() + QStringLiteral("%cmd%")}),
            0);
        // Escaped parentheses match the literal "(3 Images)", and the pattern is anchored at both
        // ends.
        const QString viewer =
            WaitForWindowNamed(QStringLiteral("^File View \\(3 Images\\)$"), 20000);
        QVERIFY2(!viewer.isEmpty(), "the file viewer shows the folder's three images");

        // Click into the list below its rows, then step down and back up to the first row:
        // only the last of two quick choices opens.
        const QRect place = xtools::WindowPlace(viewer);
        // Coordinates are relative to the viewer window: centred across it and 40 px above its
        // bottom edge, below its three rows.
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QStringLiteral("--window"), viewer,
                           QString::number(place.width() / 2), QString::number(place.height() - 40),
                           QStringLiteral("click"), QStringLiteral("1")});
        // A short pause so the click is handled before the keys arrive.
        QTest::qWait(300);
        // Without --window, xdotool sends the keys to whichever window has focus, here the list
        // just clicked.
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Up")});
        // When BROWSING_SHOT names a file, a screenshot of the whole root window is saved there
        // with ImageMagick's import.
        if (!qEnvironmentVariableIsEmpty("BROWSING_SHOT"))
            QProcess::execute(QStringLiteral("import"),
                              {QStringLiteral("-window"), QStringLiteral("root"),
                               qEnvironmentVariable("BROWSING_SHOT")});
        // Not anchored at the end, so any text after "(1 of 3)" in the image window's title still
        // matches.
        const QString image =
            WaitForWindowNamed(QStringLiteral("^alpine lake\\.png \\(1 of 3\\)"), 20000);
        QVERIFY2(!image.isEmpty(), "choosing the first row opens its image");

        QCOMPARE(relay({QStringLiteral("%cmd%exit%cmd%")}), 0);
        QVERIFY(studio->waitForFinished(20000));
    }

    void selectDirPaintsTheThumbnailsOfTheFolder()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Three pictures in colours the studio's own windows do not use.
        const QList<QPair<QString, QColor>> pictures{
            {QStringLiteral("red.jpg"), QColor(250, 20, 20)},
            {QStringLiteral("green.png"), QColor(20, 250, 20)},
            {QStringLiteral("yellow.bmp"), QColor(250, 250, 20)}};
        // Each picture is one flat colour, so any scaled thumbnail of it holds that colour as
        // well.
        for (const auto& [name, colour] : pictures) {
            QImage image(640, 480, QImage::Format_RGB32);
            image.fill(colour);
            QVERIFY(image.save(folder.filePath(name)));
        }
        auto studio = startPixmoor({});
        QVERIFY(!WaitForWindowNamed(QStringLiteral("^Pixmoor Studio v"), 20000).isEmpty());
        // The window id found here is reused by each screenshot taken below.
        const QString view = WaitForWindowNamed(QStringLiteral("^ThumbnailView$"), 20000);
        QVERIFY2(!view.isEmpty(), "the studio opens with its thumbnail view");
        QCOMPARE(
            relay({QStringLiteral("%cmd%selectdir:") + folder.path() + QStringLiteral("%cmd%")}),
            0);
        QVERIFY(!WaitForWindowNamed(QStringLiteral("^File View \\(3 Images\\)$"), 20000).isEmpty());
        // Outside the folder shown: a picture written into it would be listed and thumbnailed
        // too, and the view's reload could catch the next look between two paints.
        QTemporaryDir shots;
        const QString shot = shots.filePath(QStringLiteral("view.png"));
        // Each call grabs the view window anew into the shot file and looks for every picture's
        // colour in that one grab.
        const auto painted = [&] {
            QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), view, shot});
            const QImage seen(shot);
            int found = 0;
            for (const auto& [name, colour] : pictures) {
                bool here = false;
                // Every second pixel in both directions is sampled, stopping at the first match; a
                // channel difference under 12 counts as the same colour, e.g. seen (241, 28, 15)
                // against red (250, 20, 20) differs by 9, 8 and 5.
                for (int y = 0; y < seen.height() && !here; y += 2)
                    for (int x = 0; x < seen.width() && !here; x += 2) {
                        const QColor pixel = seen.pixelColor(x, y);
                        here = std::abs(pixel.red() - colour.red()) < 12 &&
                               std::abs(pixel.green() - colour.green()) < 12 &&
                               std::abs(pixel.blue() - colour.blue()) < 12;
                    }
                found += here ? 1 : 0;
            }
            return found == int(pictures.size());
        };
        // painted() is called again and again until it returns true or 30 s pass.
        QTRY_VERIFY2_WITH_TIMEOUT(painted(), "the three thumbnails are painted", 30000);
        // They went into the desktop's thumbnail cache too.
        const QDir cache(qEnvironmentVariable("XDG_CACHE_HOME") +
                         QStringLiteral("/thumbnails/normal"));
        for (const auto& [name, colour] : pictures) {
            // The entry name is the hex MD5 of the percent-encoded file URL; toHex gives 32
            // lowercase characters, followed by ".png".
            const QByteArray uri = QUrl::fromLocalFile(folder.filePath(name)).toEncoded();
            const QString entry =
                QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex());
            QVERIFY2(cache.exists(entry + QStringLiteral(".png")), qPrintable(name));
        }

        QCOMPARE(relay({QStringLiteral("%cmd%exit%cmd%")}), 0);
        QVERIFY(studio->waitForFinished(20000));
    }
};

// Runs under a QCoreApplication: this process shows no widgets of its own.
QTEST_GUILESS_MAIN(BrowsingXvfbTest)
#include "browsing_xvfb_test.moc"
