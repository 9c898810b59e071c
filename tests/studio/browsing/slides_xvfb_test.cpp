// The slide show and the audio list through the real programs under an X server. The show
// opens the folder's images one after another. Pixmoor's list of three songs
// plays through the real Tunmoor (to GStreamer's fakesink), each song's end asks Pixmoor for
// the next one, and after the last the first plays again; Pixmoor's audio words reach the
// player, and a song the user stopped is not followed by the next.
#include "audio_fixtures.h"
#include "studio/pixmoor_process.h"
#include "suite/app_identity.h"
#include "suite/settings_store.h"
#include "suite/single_instance.h"
#include "x_window_tools.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace testing;

namespace {

// What Tunmoor received, in order, from the trace every started program appends to.
QStringList tunmoorTexts()
{
    QStringList texts;
    QFile file(traceFile());
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2 && parts[0] == "Tunmoor")
            texts << QString::fromUtf8(QByteArray::fromHex(parts[1]));
    }
    return texts;
}

// The songs sent to play, in order.
QStringList songsPlayed()
{
    QStringList songs;
    for (const QString& text : tunmoorTexts()) {
        const qsizetype begin = text.indexOf(QLatin1String("%img%"));
        const qsizetype end = text.lastIndexOf(QLatin1String("%img%"));
        if (begin >= 0 && end > begin)
            songs << text.mid(begin + 5, end - begin - 5);
    }
    return songs;
}

bool tunmoorRuns()
{
    ks::InstanceLock probe(ks::app::kTunmoorId);
    if (!probe.tryAcquire())
        return true;
    probe.release();
    return false;
}

} // namespace

class SlidesXvfbTest : public QObject {
    Q_OBJECT
    xtools::WindowManager m_windowManager;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_windowManager.start()); }

    void playForOpensTheImagesInTurn()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (const char* name : {"a.png", "b.png", "c.png"}) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            QVERIFY(image.save(folder.filePath(QLatin1String(name))));
        }
        ks::SettingsSave(ks::app::kPixmoor, QStringLiteral("SettingsPath"),
                         QStringLiteral("pExplorer"), folder.path());

        auto studio = startPixmoor({});
        QVERIFY(!xtools::WaitForWindowNamed(QStringLiteral("^File View \\(3 Images\\)$"), 30000)
                     .isEmpty());
        QCOMPARE(relay({QStringLiteral("%cmd%playfor%cmd%")}), 0);
        for (const char* caption :
             {"^a\\.png \\(1 of 3\\)", "^b\\.png \\(2 of 3\\)", "^c\\.png \\(3 of 3\\)"})
            QVERIFY2(!xtools::WaitForWindowNamed(QLatin1String(caption), 30000).isEmpty(), caption);
        QCOMPARE(relay({QStringLiteral("%cmd%playstop%cmd%")}), 0);
        QCOMPARE(relay({QStringLiteral("%cmd%exit%cmd%")}), 0);
        QVERIFY(studio->waitForFinished(30000));
    }

    void threeSongsPlayThroughTunmoorAndWrapToTheFirst()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The first song is long enough for the words below to arrive while it plays again.
        QStringList songs;
        for (const auto& [name, seconds] :
             {std::pair{"a first.mp3", 8.0}, std::pair{"b second.mp3", 1.0},
              std::pair{"c third.mp3", 1.0}}) {
            songs << folder.filePath(QLatin1String(name));
            QVERIFY(tunmoor_test::MakeTone(songs.last(), seconds));
        }
        ks::SettingsSave(ks::app::kPixmoor, QStringLiteral("SettingsPath"),
                         QStringLiteral("pExplorerAudio"), folder.path());
        QFile::remove(traceFile());

        auto studio = startPixmoor({});
        QVERIFY(!xtools::WaitForWindowNamed(QStringLiteral("^Pixmoor Studio v"), 30000).isEmpty());
        QVERIFY(!xtools::WaitForWindowNamed(QStringLiteral("^File View"), 30000).isEmpty());
        QCOMPARE(relay({QStringLiteral("%cmd%showaudiolist%cmd%")}), 0);
        // Tunmoor's "Next Song" and a song's end both come back as this word.
        QCOMPARE(relay({QStringLiteral("%cmd%NextAudio%cmd%")}), 0);

        QTRY_VERIFY_WITH_TIMEOUT(songsPlayed().size() >= 4, 90000);
        QCOMPARE(songsPlayed().mid(0, 4), (QStringList{songs[0], songs[1], songs[2], songs[0]}));
        // Each song came with the list's count and its place.
        QVERIFY(tunmoorTexts().contains(QStringLiteral("%cmd%songcount:3%cmd%")));
        QVERIFY(tunmoorTexts().contains(QStringLiteral("%cmd%currentsong:3%cmd%")));

        // Pixmoor's words for the player, in Tunmoor's words.
        for (const auto& [word, heard] :
             {std::pair{"pauseaudio", "audiopause"}, std::pair{"resumeaudio", "audioresume"},
              std::pair{"stopaudio", "audiostop"}}) {
            QCOMPARE(relay({QStringLiteral("%cmd%%1%cmd%").arg(QLatin1String(word))}), 0);
            const QString expected = QStringLiteral("%cmd%%1%cmd%").arg(QLatin1String(heard));
            QTRY_VERIFY_WITH_TIMEOUT(tunmoorTexts().contains(expected), 20000);
        }
        // Stopped by the user: no next song. Back from the first row is the last one.
        QCOMPARE(songsPlayed().size(), 4);
        QCOMPARE(relay({QStringLiteral("%cmd%preaudio%cmd%")}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(songsPlayed().size() >= 5, 20000);
        QCOMPARE(songsPlayed().at(4), songs[2]);
        QCOMPARE(relay({QStringLiteral("%cmd%playaudio%cmd%")}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(tunmoorTexts().contains(QStringLiteral("%cmd%audioplay%cmd%")),
                                 20000);

        QCOMPARE(relay({QStringLiteral("%cmd%closeaudio%cmd%")}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!tunmoorRuns(), 20000);
        QCOMPARE(relay({QStringLiteral("%cmd%exit%cmd%")}), 0);
        QVERIFY(studio->waitForFinished(30000));
    }
};

QTEST_GUILESS_MAIN(SlidesXvfbTest)
#include "slides_xvfb_test.moc"
