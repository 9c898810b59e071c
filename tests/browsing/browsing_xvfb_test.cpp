// The file viewer and explorer in the real pixmoor under an X server: a folder chosen by
// "selectdir:" fills the list, and choosing a row opens that image.
#include "pixmoor_process.h"
#include "x_window_tools.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace testing;
using xtools::WaitForWindowNamed;
using xtools::WindowsNamed;

class BrowsingXvfbTest : public QObject {
    Q_OBJECT
    xtools::WindowManager m_windowManager;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_windowManager.start()); }

    void selectDirShowsTheFolderAndARowOpensItsImage()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QStringList names{QStringLiteral("alpine lake.png"), QStringLiteral("beach.jpg"),
                                QStringLiteral("city night.bmp")};
        for (const QString& name : names) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            QVERIFY(image.save(folder.filePath(name)));
        }
        QFile notes(folder.filePath(QStringLiteral("notes.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();

        auto studio = startPixmoor({});
        QVERIFY(!WaitForWindowNamed(QStringLiteral("^Pixmoor Studio v"), 20000).isEmpty());
        QCOMPARE(
            relay({QStringLiteral("%cmd%selectdir:") + folder.path() + QStringLiteral("%cmd%")}),
            0);
        const QString viewer =
            WaitForWindowNamed(QStringLiteral("^File View \\(3 Images\\)$"), 20000);
        QVERIFY2(!viewer.isEmpty(), "the file viewer shows the folder's three images");

        // Click into the list below its rows, then step down and back up to the first row:
        // only the last of two quick choices opens.
        const QRect place = xtools::WindowPlace(viewer);
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QStringLiteral("--window"), viewer,
                           QString::number(place.width() / 2), QString::number(place.height() - 40),
                           QStringLiteral("click"), QStringLiteral("1")});
        QTest::qWait(300);
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Up")});
        if (!qEnvironmentVariableIsEmpty("BROWSING_SHOT"))
            QProcess::execute(QStringLiteral("import"),
                              {QStringLiteral("-window"), QStringLiteral("root"),
                               qEnvironmentVariable("BROWSING_SHOT")});
        const QString image =
            WaitForWindowNamed(QStringLiteral("^alpine lake\\.png \\(1 of 3\\)"), 20000);
        QVERIFY2(!image.isEmpty(), "choosing the first row opens its image");

        QCOMPARE(relay({QStringLiteral("%cmd%exit%cmd%")}), 0);
        QVERIFY(studio->waitForFinished(20000));
    }
};

QTEST_GUILESS_MAIN(BrowsingXvfbTest)
#include "browsing_xvfb_test.moc"
