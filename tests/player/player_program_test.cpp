// Tunmoor's program and window in this process, playing real files through GStreamer to the
// test sink; later starts of the real tunmoor executable relay into it.

#include "audio_fixtures.h"
#include "pixmoor_stand_in.h"
#include "platform/audio/audio.h"
#include "player/frm_player.h"
#include "player/player_program.h"
#include "suite/app_identity.h"
#include "suite/relay_server.h"
#include "suite/settings_store.h"
#include "suite/single_instance.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace tunmoor;

namespace {

// Wraps a path in the file markers inside the command markers, which is how ParseCommand is handed
// a file to load; "/tmp/x.mp3" becomes "%cmd%%img%/tmp/x.mp3%img%%cmd%".
QString Wrapped(const QString& path)
{
    return QStringLiteral("%cmd%%img%") + path + QStringLiteral("%img%%cmd%");
}

// Wraps a command word in the command markers only; "audioplay" becomes "%cmd%audioplay%cmd%".
QString Word(const QString& word)
{
    return QStringLiteral("%cmd%") + word + QStringLiteral("%cmd%");
}

} // namespace

// Each test gets a fresh PlayerProgram from init and loses it in cleanup, while the tone files
// made once in initTestCase are shared by all tests.
class PlayerProgramTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void wordsBeforeTheWindowAreDropped();
    void markersAndLetterCase();
    void countsDriveNextAndPrevious();
    void singleSongReplaysAtItsEnd();
    void stopSuppressesOnlyTheNextEnd();
    void songInAListAsksPixmoor();
    void missingPixmoorIsSaid();
    void pauseAndResumeWords();
    void otherFilesWaitForPlay();
    void unplayableFilesLeaveTheWindowUsable_data();
    void unplayableFilesLeaveTheWindowUsable();
    void metersTimeAndPercentMove();
    void meterTickPaintsOnlyWhatChanged();
    void frequencySliderSetsTheRate();
    void closingSavesThePlaceAndEnds();
    void exitWordEnds();
    void emptyStartBringsThePlayerForward();
    void skinMenuStoresTheChoice();
    void storedPlaceIsTakenBack();
    void laterStartsRelayIntoThePlayer();

private:
    // Every fixture file lives in m_dir, which lasts for the whole run.
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // Null until a file or ShowPlayer creates the window, and again after it closes, so tests
    // check it before use.
    frmPlayer* player() const { return m_program->player(); }
    // Polls the engine until its playing state equals the wanted one or ms milliseconds pass; a
    // window that does not exist counts as not reached.
    bool waitPlaying(bool playing, int ms = 3000)
    {
        return QTest::qWaitFor(
            [&] { return player() && player()->engine().isPlaying() == playing; }, ms);
    }

    QTemporaryDir m_dir;
    // Used as the program's folder so no pixmoor executable is found, unless a test points
    // ProgramFolder elsewhere.
    QTemporaryDir m_emptyFolder;
    // The program writes into this state, and the tests read counts and flags back from it.
    PlayerState m_state;
    // Collects every text the program reports to the user, through the callback given in init.
    QStringList m_messages;
    std::unique_ptr<PlayerProgram> m_program;
};

void PlayerProgramTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Tones of two, six and four seconds; the names match the total times the tests expect.
    QVERIFY(tunmoor_test::MakeTone(file("two.mp3"), 2));
    QVERIFY(tunmoor_test::MakeTone(file("six.mp3"), 6));
    QVERIFY(tunmoor_test::MakeTone(file("four.mp3"), 4));
    // Long enough that the percentage stays for several meter ticks.
    QVERIFY(tunmoor_test::MakeTone(file("long.mp3"), 40));
    // A one-second, 8-bit unsigned, mono wav at 22050 Hz, later checked against the stream text
    // "Mono - 8 bit - 22050 Hz".
    QVERIFY(tunmoor_test::MakeTone(file("mono8.wav"), 1, {"-b", "8", "-e", "unsigned"}, 22050, 1));
    // 30000 identical bytes under an mp3 name, which the player cannot decode.
    QVERIFY(tunmoor_test::WriteBytes(file("broken.mp3"), QByteArray(30000, '\x33')));
}

void PlayerProgramTest::init()
{
    // Reset so counts and flags from the previous test do not leak in.
    m_state = PlayerState();
    // This suffix appears in every expected title below.
    m_state.VersionSuffix = QStringLiteral(" - v9.9.9");
    m_state.ProgramFolder = m_emptyFolder.path();
    m_messages.clear();
    // The callback receives texts in place of message boxes, so nothing blocks and each message
    // can be checked.
    m_program = std::make_unique<PlayerProgram>(
        m_state, [this](const QString& text) { m_messages << text; });
}

void PlayerProgramTest::cleanup()
{
    // Destroying the program here closes its window before the next test builds a new one.
    m_program.reset();
}

// Words that arrive before any window exists are ignored, not queued: the count stays 0 and no
// player is made.
void PlayerProgramTest::wordsBeforeTheWindowAreDropped()
{
    m_program->ParseCommand(Word("songcount:4"));
    m_program->ParseCommand(Word("audioplay"));
    QCOMPARE(m_state.SongCount, 0);
    QVERIFY(!player());

    // A file arriving with no count makes it a list of one.
    m_program->ParseCommand(Wrapped(file("six.mp3")));
    QVERIFY(player());
    QVERIFY(m_state.PlayerLoaded);
    QCOMPARE(m_state.SongCount, 1);
    QCOMPARE(m_state.CurrentSong, 1);
    // The title is "Tunmoor Studio", the suffix, then only the file name in brackets.
    QCOMPARE(player()->windowTitle(), QStringLiteral("Tunmoor Studio - v9.9.9 (six.mp3)"));
    QCOMPARE(player()->Tag, file("six.mp3"));
    QCOMPARE(m_state.LastReceivedFile, file("six.mp3"));
    // An mp3 starts playing as soon as it arrives.
    QVERIFY(player()->engine().isPlaying());

    // Now the same word is carried out.
    m_program->ParseCommand(Word("songcount:4"));
    QCOMPARE(m_state.SongCount, 4);
    // With count 4 and current song 1, Next becomes available.
    QVERIFY(player()->nextSongVisible());
}

void PlayerProgramTest::markersAndLetterCase()
{
    m_program->ParseCommand(Wrapped(file("six.mp3")));
    QVERIFY(waitPlaying(true));
    // Words match regardless of letter case, and stop and play take effect before the call
    // returns.
    m_program->ParseCommand(Word("AudioStop"));
    QVERIFY(!player()->engine().isPlaying());
    m_program->ParseCommand(Word("AUDIOPLAY"));
    QVERIFY(player()->engine().isPlaying());

    // Markers in capitals are no markers: the whole text is a file path, shown, not started.
    QSignalSpy finished(m_program.get(), &PlayerProgram::finished);
    // finished is the signal that ends the program, so it must not fire for this text.
    m_program->ParseCommand(QStringLiteral("%CMD%exit%CMD%"));
    QCOMPARE(finished.count(), 0);
    QCOMPARE(player()->Tag, QStringLiteral("%CMD%exit%CMD%"));
    QCOMPARE(player()->windowTitle(), QStringLiteral("Tunmoor Studio - v9.9.9 (%CMD%exit%CMD%)"));

    // A plain path (the form an association gives) plays when it is an mp3 in any case.
    const QString upper = file("LOUD.MP3");
    // The upper-case copy shows that the extension check ignores case.
    QVERIFY(QFile::copy(file("two.mp3"), upper));
    // With no markers at all, the bare path is loaded just like a wrapped one.
    m_program->ParseCommand(upper);
    QCOMPARE(player()->windowTitle(), QStringLiteral("Tunmoor Studio - v9.9.9 (LOUD.MP3)"));
    QVERIFY(player()->engine().isPlaying());

    // Unknown words do nothing.
    m_program->ParseCommand(Word("rewind"));
    QVERIFY(player()->engine().isPlaying());
}

void PlayerProgramTest::countsDriveNextAndPrevious()
{
    m_program->ParseCommand(Wrapped(file("six.mp3")));
    // A single file gives a count of 1, so neither Next nor the separator shows.
    QVERIFY(!player()->nextSongVisible());
    QVERIFY(!player()->separatorVisible());
    m_program->ParseCommand(Word("songcount:3"));
    m_program->ParseCommand(Word("currentsong:1"));
    QVERIFY(player()->nextSongVisible());
    QVERIFY(!player()->previousSongVisible());
    QVERIFY(player()->separatorVisible());
    // The key before the colon also ignores case; at song 3 of 3, Next hides and Previous shows.
    m_program->ParseCommand(Word("CurrentSong:3"));
    QCOMPARE(m_state.CurrentSong, 3);
    QVERIFY(!player()->nextSongVisible());
    QVERIFY(player()->previousSongVisible());
    // A count that is not a number changes nothing.
    m_program->ParseCommand(Word("songcount:many"));
    QCOMPARE(m_state.SongCount, 3);
    // A later single file keeps the stored count.
    m_program->ParseCommand(Wrapped(file("two.mp3")));
    // The count stays 3 rather than falling back to 1, unlike the first file in
    // wordsBeforeTheWindowAreDropped.
    QCOMPARE(m_state.SongCount, 3);
}

void PlayerProgramTest::singleSongReplaysAtItsEnd()
{
    m_program->ParseCommand(Wrapped(file("two.mp3")));
    QSignalSpy ended(&player()->engine(), &ks::platform::AudioEngine::ended);
    // Waits longer than the two-second file so that its natural end arrives.
    QVERIFY(ended.wait(5000));
    // The signal's argument is false for a natural end.
    QCOMPARE(ended.at(0).at(0).toBool(), false);
    QVERIFY(waitPlaying(true, 1000));
    // A position under 1000 units shows playback started again from the beginning.
    QVERIFY(player()->engine().positionUnits() < 1000);
    // Replaying is silent: nothing is reported to the user.
    QVERIFY(m_messages.isEmpty());
}

void PlayerProgramTest::stopSuppressesOnlyTheNextEnd()
{
    m_program->ParseCommand(Wrapped(file("two.mp3")));
    QSignalSpy ended(&player()->engine(), &ks::platform::AudioEngine::ended);
    // Lets the song run before stopping, so the stop interrupts real playback.
    QTest::qWait(300);
    // RunCommand takes the bare word, without markers.
    m_program->RunCommand(QStringLiteral("audiostop"));
    // The stop's own end notification was handled inside the stop and used up the flag.
    QCOMPARE(ended.count(), 1);
    // Cleared again, so the flag cannot swallow a later natural end.
    QCOMPARE(player()->StoppedByUser, false);
    // Waiting past the song's length shows that no replay follows a user stop.
    QTest::qWait(2500);
    QVERIFY(!player()->engine().isPlaying());
    QCOMPARE(ended.count(), 1);

    // The next natural end replays again.
    m_program->RunCommand(QStringLiteral("audioplay"));
    // This second end is the natural one and, with the flag clear, leads to a replay.
    QVERIFY(QTest::qWaitFor([&] { return ended.count() == 2; }, 5000));
    QVERIFY(waitPlaying(true, 1000));
}

void PlayerProgramTest::songInAListAsksPixmoor()
{
    // This process stands in for a running Pixmoor: the real pixmoor started by the player
    // finds it and relays the player's word to it.
    const QString bin = qEnvironmentVariable("KELBRIN_BIN_DIR");
    if (!QFile::exists(bin + QStringLiteral("/pixmoor")))
        QSKIP("pixmoor is not built");
    PixmoorStandIn pixmoor;
    QVERIFY(pixmoor.start());
    QSignalSpy& received = pixmoor.received;

    // Points the program at the real binaries so that it finds and starts pixmoor.
    m_state.ProgramFolder = bin;
    m_program->ParseCommand(Wrapped(file("two.mp3")));
    m_program->ParseCommand(Word("songcount:3"));
    m_program->ParseCommand(Word("currentsong:3"));
    // Even at the list's last song the player asks; Pixmoor decides what comes next.
    QVERIFY(received.wait(8000));
    // The relayed word is NextAudio in command markers, exactly as the player sent it.
    QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("%cmd%NextAudio%cmd%"));
    // The player does not replay when the list is meant to continue.
    QVERIFY(!player()->engine().isPlaying());
    // No message, because pixmoor was found.
    QVERIFY(m_messages.isEmpty());
}

void PlayerProgramTest::missingPixmoorIsSaid()
{
    // ProgramFolder is still the empty folder, so no pixmoor can be started.
    m_program->ParseCommand(Wrapped(file("two.mp3")));
    // A count of 2 turns the end of the two-second song into a next-song case.
    m_program->ParseCommand(Word("songcount:2"));
    // The missing program is reported only when the song ends, hence the wait.
    QVERIFY(QTest::qWaitFor([&] { return !m_messages.isEmpty(); }, 5000));
    // The text comes from the class constant; the next compare pins its exact wording.
    QCOMPARE(m_messages.first(), QString::fromLatin1(PlayerProgram::kPixmoorMissingText));
    QCOMPARE(m_messages.first(),
             QStringLiteral("Pixmoor Studio could not be located in the Pixmoor Directory, "
                            "please re-install Pixmoor Studio..."));
    // Playback state is left as the end left it.
    QVERIFY(!player()->engine().isPlaying());
    // The window stays open after the message.
    QVERIFY(player()->isVisible());
}

void PlayerProgramTest::pauseAndResumeWords()
{
    m_program->ParseCommand(Wrapped(file("six.mp3")));
    // Waits until playback is under way, so the paused position is not zero.
    QVERIFY(QTest::qWaitFor([&] { return player()->engine().positionUnits() > 300; }, 3000));
    m_program->ParseCommand(Word("audiopause"));
    QVERIFY(!player()->engine().isPlaying());
    // The position at the pause, compared again after resuming.
    const int held = player()->engine().positionUnits();
    // The meter timer notices and switches itself off.
    QVERIFY(QTest::qWaitFor([&] { return !player()->isMeterTimerActive(); }, 1000));
    m_program->ParseCommand(Word("audioresume"));
    QVERIFY(player()->engine().isPlaying());
    // Resume restarts the meter timer at once, unlike the pause, which the timer only notices
    // later.
    QVERIFY(player()->isMeterTimerActive());
    QVERIFY(player()->engine().positionUnits() >= held);
    // Playback continues from the held place, drifting by less than 500 units, instead of starting
    // over.
    QVERIFY(player()->engine().positionUnits() < held + 500);
}

void PlayerProgramTest::otherFilesWaitForPlay()
{
    // A wav is loaded and titled but not started, unlike an mp3.
    m_program->ParseCommand(Wrapped(file("mono8.wav")));
    QCOMPARE(player()->windowTitle(), QStringLiteral("Tunmoor Studio - v9.9.9 (mono8.wav)"));
    // Gives an unwanted start enough time to show.
    QTest::qWait(200);
    QVERIFY(!player()->engine().isPlaying());
    m_program->RunCommand(QStringLiteral("audioplay"));
    QVERIFY(player()->engine().isPlaying());
    QCOMPARE(player()->streamText(), QStringLiteral("Mono - 8 bit - 22050 Hz"));
    // Stream text and total time are filled in by the time play returns.
    QCOMPARE(player()->TotalTimeText, QStringLiteral("00:01"));
}

void PlayerProgramTest::unplayableFilesLeaveTheWindowUsable_data()
{
    // name is a file in m_dir; shown is the stream text the player must display for it.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    // This file is never created, so loading fails on a missing file.
    QTest::newRow("missing") << "gone.mp3"
                             << "File not found";
    // The bytes written in initTestCase.
    QTest::newRow("corrupt") << "broken.mp3"
                             << "Cannot play this file";
}

void PlayerProgramTest::unplayableFilesLeaveTheWindowUsable()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    m_program->ParseCommand(Wrapped(file(name)));
    // No message and no closed window: the failure shows only in the stream text.
    QVERIFY(player()->isVisible());
    QCOMPARE(player()->streamText(), shown);
    QVERIFY(!player()->engine().isPlaying());
    // The meter timer is not started for a file that did not load.
    QVERIFY(!player()->isMeterTimerActive());
    // Play again fails the same quiet way; the next good file plays.
    m_program->RunCommand(QStringLiteral("audioplay"));
    QCOMPARE(player()->streamText(), shown);
    m_program->ParseCommand(Wrapped(file("two.mp3")));
    QVERIFY(player()->engine().isPlaying());
    // The good file replaces the error text with its stream format.
    QCOMPARE(player()->streamText(), QStringLiteral("Stereo - 16 bit - 44100 Hz"));
    QVERIFY(m_messages.isEmpty());
}

void PlayerProgramTest::metersTimeAndPercentMove()
{
    m_program->ParseCommand(Wrapped(file("six.mp3")));
    // The total time is set right after loading, from the file's length.
    QCOMPARE(player()->TotalTimeText, QStringLiteral("00:06"));
    QVERIFY(QTest::qWaitFor([&] { return player()->leftMeterWidth() > 0; }, 2000));
    QVERIFY(player()->rightMeterWidth() > 0);
    // The meter never grows wider than its 292-pixel frame.
    QVERIFY(player()->leftMeterWidth() <= 292);
    // The percent label starts as "0 %" and changes once ticks compute progress.
    QVERIFY(QTest::qWaitFor([&] { return player()->doneText() != QLatin1String("0 %"); }, 3000));
    QVERIFY(player()->doneText().endsWith(QLatin1String(" %")));
    // A late tick of the second's timer may pass over "00:02" on a busy machine.
    QVERIFY(QTest::qWaitFor(
        [&] {
            // The elapsed text has the form "mm:ss -- total"; comparing its first five characters
            // as strings works because both sides are zero-padded mm:ss.
            const QString elapsed = player()->elapsedText();
            return elapsed.endsWith(QLatin1String(" -- 00:06")) &&
                   elapsed.left(5) >= QLatin1String("00:02");
        },
        10000));
    // The defaults for frequency, volume and pan.
    QCOMPARE(player()->streamLine(), QStringLiteral("Freq:44100   Vol:100   Pan:0"));
    // The seek bar follows the song; moving it moves the song.
    QVERIFY(player()->seekBar()->value() > 0);
    // A value of 90 on the bar must carry the six-second song past 5000 units, near its end.
    player()->seekBar()->setValue(90);
    QVERIFY(QTest::qWaitFor([&] { return player()->engine().positionUnits() > 5000; }, 2000));
    player()->volumeSlider()->setValue(40);
    // The volume and pan sliders pass their values straight to the engine.
    QCOMPARE(player()->engine().volume(), 40);
    player()->panSlider()->setValue(-30);
    QCOMPARE(player()->engine().pan(), -30);
}

namespace {

// Counts each widget's paint events, with the text a label showed each time.
class PaintCounter : public QObject {
public:
    // Paint events counted for each widget.
    QHash<QWidget*, int> paints;
    // The text a label showed at each paint, used to tell needed repaints from wasted ones.
    QHash<QWidget*, QStringList> texts;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* widget = static_cast<QWidget*>(watched);
            ++paints[widget];
            if (auto* label = qobject_cast<QLabel*>(widget))
                texts[widget] << label->text();
        }
        // Returning false lets every event go on to its widget, so watching changes nothing.
        return false;
    }
};

} // namespace

void PlayerProgramTest::meterTickPaintsOnlyWhatChanged()
{
    // A 40-second file, so the song is still playing for the whole counting window.
    m_program->ParseCommand(Wrapped(file("long.mp3")));
    // Paint events arrive only for a window that is shown and exposed.
    player()->show();
    QVERIFY(QTest::qWaitForWindowExposed(player()));
    // Waits for the first meter tick, so start-up paints are not counted.
    QVERIFY(QTest::qWaitFor([&] { return player()->leftMeterWidth() > 0; }, 3000));
    PaintCounter counter;
    // The list is taken once; widgets created later are not watched.
    const QList<QWidget*> widgets = player()->findChildren<QWidget*>();
    for (QWidget* widget : widgets)
        widget->installEventFilter(&counter);
    // About forty meter ticks.
    QTest::qWait(2000);
    QVERIFY(player()->engine().isPlaying());
    for (QWidget* widget : widgets)
        widget->removeEventFilter(&counter);
    // Sums the paints of widgets that should stay unchanged during playback: buttons, and every
    // slider except the seek bar.
    int steadyPaints = 0;
    for (QWidget* widget : widgets) {
        const int paints = counter.paints.value(widget);
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            // A label repaints for a new text (or the fill moving under the percentage),
            // not on every tick.
            QStringList shown = counter.texts.value(widget);
            // Each distinct text counts only once.
            shown.removeDuplicates();
            // Allows two paints per distinct text plus two spare; a label that showed 3 texts may
            // paint at most 8 times.
            QVERIFY2(paints <= 2 * shown.size() + 2,
                     qPrintable(QStringLiteral("\"%1\" painted %2 times for %3 texts")
                                    .arg(label->text())
                                    .arg(paints)
                                    .arg(shown.size())));
        } else if (qobject_cast<QSlider*>(widget) && widget != player()->seekBar()) {
            // The seek bar is left out because it moves with the song.
            steadyPaints += paints;
        } else if (qobject_cast<QAbstractButton*>(widget)) {
            steadyPaints += paints;
        }
    }
    // Any paint of a steady slider or button fails the test.
    QCOMPARE(steadyPaints, 0);
}

void PlayerProgramTest::frequencySliderSetsTheRate()
{
    m_program->ParseCommand(Wrapped(file("four.mp3")));
    QCOMPARE(player()->TotalTimeText, QStringLiteral("00:04"));
    // The slider value is doubled into the engine rate: 22050 gives 88200, and 11025 gives 44100.
    player()->frequencySlider()->setValue(22050);
    QCOMPARE(player()->engine().frequency(), 88200);
    // At double rate the four-second song lasts two seconds, so the total time halves.
    QCOMPARE(player()->TotalTimeText, QStringLiteral("00:02"));
    player()->frequencySlider()->setValue(11025);
    QCOMPARE(player()->engine().frequency(), 44100);
    QCOMPARE(player()->TotalTimeText, QStringLiteral("00:04"));
}

void PlayerProgramTest::closingSavesThePlaceAndEnds()
{
    m_program->ParseCommand(Wrapped(file("six.mp3")));
    QSignalSpy finished(m_program.get(), &PlayerProgram::finished);
    // Moves the window to a known place, so there is a position to save.
    player()->move(120, 90);
    // Lets the move take effect before closing.
    QTest::qWait(50);
    // close emits finished before it returns, as the next line checks.
    player()->close();
    QCOMPARE(finished.count(), 1);
    QVERIFY(!m_state.PlayerLoaded);
    // Reads a stored window value, or -1 when the key is absent, so each check below also proves
    // that the key was written.
    const auto stored = [](const char* key) {
        return ks::SettingsGetInt(QStringLiteral("Tunmoor"), QStringLiteral("SettingsWindows"),
                                  QString::fromLatin1(key), -1);
    };
    QVERIFY(stored("sMainWidth") > 0);
    QVERIFY(stored("sMainHeight") > 0);
    QVERIFY(stored("sMainLeft") >= 0);
    QVERIFY(stored("sMainTop") >= 0);
    // The window goes away only later, not inside close, hence the polling check.
    QTRY_VERIFY(!player());
}

void PlayerProgramTest::exitWordEnds()
{
    QSignalSpy finished(m_program.get(), &PlayerProgram::finished);
    m_program->ParseCommand(Wrapped(file("six.mp3")));
    // EXIT in capitals ends the program like the other words.
    m_program->ParseCommand(Word("EXIT"));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!m_state.PlayerLoaded);

    // A Tunmoor still waiting for its first file ends too; nothing is shown any more.
    PlayerState waiting;
    // A second program with its own state, which never receives a file.
    PlayerProgram unseen(waiting, [this](const QString& text) { m_messages << text; });
    QSignalSpy unseenFinished(&unseen, &PlayerProgram::finished);
    // Ignored, because no window exists yet.
    unseen.ParseCommand(Word("songcount:2"));
    // Exit works even with no window, unlike the other words.
    unseen.ParseCommand(Word("Exit"));
    QCOMPARE(unseenFinished.count(), 1);
    // Once finished, a file no longer creates a window.
    unseen.ParseCommand(Wrapped(file("six.mp3")));
    QVERIFY(!unseen.player());
}

void PlayerProgramTest::emptyStartBringsThePlayerForward()
{
    // A single NUL character brings up an idle window instead of loading a file.
    m_program->ParseCommand(QString(QChar(0)));
    QVERIFY(player());
    QVERIFY(player()->isVisible());
    // Without a file, the title reads "Tunmoor Player" rather than "Tunmoor Studio" and has no
    // brackets.
    QCOMPARE(player()->windowTitle(), QStringLiteral("Tunmoor Player - v9.9.9"));
    QVERIFY(player()->Tag.isEmpty());
    QVERIFY(!player()->engine().isPlaying());
}

void PlayerProgramTest::skinMenuStoresTheChoice()
{
    // ShowPlayer creates and shows the window without any file.
    m_program->ShowPlayer();
    QMenu* skins = nullptr;
    // Finds the menu by its title, ampersand included.
    for (QMenu* menu : player()->findChildren<QMenu*>())
        if (menu->title() == QLatin1String("&Skin"))
            skins = menu;
    QVERIFY(skins);
    QStringList captions;
    for (QAction* action : skins->actions())
        captions << action->text();
    // Eleven entries with "&None" first; each action's index is its skin number.
    QCOMPARE(captions,
             QStringList({"&None", "DrakMount", "NeoBlue", "NeoGold", "G1 Tech", "NTech",
                          "Blue Glow", "Classic Wood", "Green Dj", "Steel Rain", "Gothic"}));
    // "Gothic" is row 10 of the skin table.
    skins->actions().at(10)->trigger();
    // The chosen index goes both to the state and to the settings.
    QCOMPARE(m_state.SkinNumber, 10);
    // The setting is stored as text.
    QCOMPARE(ks::SettingsGet(QStringLiteral("Tunmoor"), QStringLiteral("SettingsColor"),
                             QStringLiteral("SkinDesign")),
             QStringLiteral("10"));
    // Index 0 goes back to no skin.
    skins->actions().at(0)->trigger();
    QCOMPARE(m_state.SkinNumber, 0);
    QCOMPARE(ks::SettingsGet(QStringLiteral("Tunmoor"), QStringLiteral("SettingsColor"),
                             QStringLiteral("SkinDesign")),
             QStringLiteral("0"));
    // Changing the skin keeps the window shown.
    QVERIFY(player()->isVisible());
}

void PlayerProgramTest::storedPlaceIsTakenBack()
{
    m_state.MainLeft = QStringLiteral("3000");
    m_state.MainTop = QStringLiteral("1500");
    m_state.MainWidth = QStringLiteral("7170");
    m_state.MainHeight = 1725;
    m_program->ShowPlayer();
    // There are 1440 twips per inch, so at 96 dpi one pixel is 15 twips, and 3000 twips becomes
    // 200 pixels.
    const double twipsPerPixel = 1440.0 / player()->logicalDpiX();
    // Only the position is compared; the size is not checked here.
    QCOMPARE(player()->pos(), QPoint(qRound(3000 / twipsPerPixel), qRound(1500 / twipsPerPixel)));
}

void PlayerProgramTest::laterStartsRelayIntoThePlayer()
{
    // This process plays the running Tunmoor; the real executable's later starts relay to it.
    const QString tunmoor = qEnvironmentVariable("KELBRIN_BIN_DIR") + QStringLiteral("/tunmoor");
    // Unlike songInAListAsksPixmoor, this test fails rather than skips when the executable is
    // absent.
    QVERIFY(QFile::exists(tunmoor));
    // Holding Tunmoor's own lock makes this process the running instance, so a started tunmoor
    // relays its argument here.
    ks::InstanceLock lock(ks::app::kTunmoorId);
    QVERIFY(lock.tryAcquire());
    ks::RelayServer relay;
    QVERIFY(relay.listen(lock.socketPath()));
    // Each relayed text reaches ParseCommand just as a direct call would.
    connect(&relay, &ks::RelayServer::commandReceived, m_program.get(),
            &PlayerProgram::ParseCommand);

    const QString spaced = file("my song.mp3");
    // A name with a space checks that the path arrives whole through the argument and the relay.
    QVERIFY(QFile::copy(file("six.mp3"), spaced));
    // Succeeds only if the child exits with code 0 within 8 seconds; polling with qWaitFor keeps
    // this process's event loop running, so the relay is served while the child waits.
    const auto start = [&](const QString& argument) {
        QProcess later;
        later.start(tunmoor, {argument});
        return later.waitForStarted() &&
               QTest::qWaitFor([&] { return later.state() == QProcess::NotRunning; }, 8000) &&
               later.exitCode() == 0;
    };
    // The starts run one at a time, each waited out before the next begins.
    QVERIFY(start(Wrapped(spaced)));
    QVERIFY(start(Word("songcount:3")));
    QVERIFY(start(Word("currentsong:2")));
    // After all three starts, the relayed file is loaded and playing, with the relayed count and
    // position.
    QCOMPARE(player()->Tag, spaced);
    QCOMPARE(player()->windowTitle(), QStringLiteral("Tunmoor Studio - v9.9.9 (my song.mp3)"));
    QVERIFY(player()->engine().isPlaying());
    QCOMPARE(m_state.SongCount, 3);
    QCOMPARE(m_state.CurrentSong, 2);
    QVERIFY(player()->nextSongVisible());
    QVERIFY(player()->previousSongVisible());
}

QTEST_MAIN(PlayerProgramTest)
#include "player_program_test.moc"
