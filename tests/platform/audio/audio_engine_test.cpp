// The audio engine against real GStreamer, playing files the test makes to the sink named by
// TUNMOOR_AUDIO_SINK (a synchronised fakesink under the test runner).

#include "audio_fixtures.h"
#include "platform/audio/audio.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using ks::platform::AudioEngine;

// Tests AudioEngine against real GStreamer output: opening, playing to the end, stopping, pausing,
// seeking, rate, volume, pan and meters, with a fresh engine in each slot. initTestCase must run
// first. It checks that TUNMOOR_AUDIO_SINK names a fakesink and makes the sound files in the
// temporary folder with tunmoor_test::MakeTone, and later slots reach those files by name through
// file(). The ended signal is watched with QSignalSpy; the slots expect its argument to be false
// when play reached the end and true when stop() ended it. waitForLevels is the shared wait for
// either meter to rise above zero.
class AudioEngineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void playsMp3ToItsEnd();
    void stopEndsThePlayOnce();
    void pauseHoldsThePlace();
    void opensOtherFormats_data();
    void opensOtherFormats();
    void refusesWhatItCannotPlay_data();
    void refusesWhatItCannotPlay();
    void frequencyChangesSpeedAndLength();
    void volumeAndPanReachTheMeters();
    void metersShowThePlacePlayed();
    void seeksInFineUnits();
    void openedAgainPlaysTheFileAsItIsNow();
    void brokenSinkDescriptionIsReported();

private:
    QString file(const QString& name) const { return m_dir.filePath(name); }
    static bool waitForLevels(AudioEngine& engine);

    QTemporaryDir m_dir;
};

void AudioEngineTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Several checks time play against the clock, so they need the fakesink the runner sets rather
    // than whatever sink the environment names.
    QVERIFY(qEnvironmentVariable("TUNMOOR_AUDIO_SINK").startsWith(QLatin1String("fakesink")));
    QVERIFY(tunmoor_test::MakeTone(file("two.mp3"), 2));
    QVERIFY(tunmoor_test::MakeTone(file("four.mp3"), 4));
    // The extra options and the trailing 22050 and 1 give the 8-bit unsigned mono file at 22050 Hz
    // that opensOtherFormats expects.
    QVERIFY(tunmoor_test::MakeTone(file("mono8.wav"), 1, {"-b", "8", "-e", "unsigned"}, 22050, 1));
    QVERIFY(tunmoor_test::MakeTone(file("tone.flac"), 1));
    QVERIFY(tunmoor_test::MakeTone(file("tone.ogg"), 1, {}, 48000));
    // The trailing arguments give the tone followed by silence that metersShowThePlacePlayed
    // reads. It is loud up to about 1000 ms and silent from 1300 to 1900 ms.
    QVERIFY(tunmoor_test::MakeTone(file("then-silence.mp3"), 1, {}, 44100, 2, {"pad", "0", "1"}));
}

bool AudioEngineTest::waitForLevels(AudioEngine& engine)
{
    // Polls for up to 3 s until either channel shows a non-zero level, since the meters are not
    // read right at start().
    return QTest::qWaitFor([&] { return engine.leftLevel() > 0 || engine.rightLevel() > 0; }, 3000);
}

void AudioEngineTest::playsMp3ToItsEnd()
{
    AudioEngine engine;
    QSignalSpy ended(&engine, &AudioEngine::ended);
    QVERIFY2(engine.open(file("two.mp3")), qPrintable(engine.errorText()));
    QVERIFY(!engine.isPlaying());
    QCOMPARE(engine.isMono(), false);
    QCOMPARE(engine.is8Bit(), false);
    QCOMPARE(engine.frequency(), 44100);
    QCOMPARE(engine.lengthSeconds(), 2);
    // Units are milliseconds here, so a 2-second file gives about 2000, within 100.
    QVERIFY(qAbs(engine.lengthUnits() - 2000) < 100);
    QVERIFY(engine.isSeekable());

    engine.start();
    QVERIFY(engine.isPlaying());
    QVERIFY(waitForLevels(engine));
    // A 0.7 sine peaks near 70 % on both channels.
    QVERIFY(engine.leftLevel() > 40 && engine.leftLevel() <= 100);
    QVERIFY(QTest::qWaitFor([&] { return engine.positionUnits() > 500; }, 3000));

    QVERIFY(ended.wait(5000));
    QCOMPARE(ended.count(), 1);
    // false marks an end reached by play itself.
    QCOMPARE(ended.at(0).at(0).toBool(), false);
    QVERIFY(!engine.isPlaying());
    QCOMPARE(engine.leftLevel(), 0);
    // One notification per end of play: nothing follows, and a stop after the end is silent.
    engine.stop();
    // The 300 ms wait gives any queued emission time to arrive before the count is checked.
    QTest::qWait(300);
    QCOMPARE(ended.count(), 1);

    // Played again from the start, it ends again.
    engine.start();
    QVERIFY(engine.isPlaying());
    // start() after the end rewinds, so the position must be back under 1000 ms.
    QVERIFY(engine.positionUnits() < 1000);
    QVERIFY(QTest::qWaitFor([&] { return ended.count() == 2; }, 5000));
    QCOMPARE(ended.at(1).at(0).toBool(), false);
}

void AudioEngineTest::stopEndsThePlayOnce()
{
    AudioEngine engine;
    QSignalSpy ended(&engine, &AudioEngine::ended);
    QVERIFY(engine.open(file("two.mp3")));
    engine.start();
    QTest::qWait(300);
    engine.stop();
    QVERIFY(!engine.isPlaying());
    // Delivered as an event after stop() returned, and only once.
    QCOMPARE(ended.count(), 0);
    QVERIFY(ended.wait(1000));
    // A second stop on a stopped stream. Together with the 2.5 s wait, which is longer than the
    // rest of the 2-second file, it shows that neither the stop nor the file's end adds a signal.
    engine.stop();
    // Long past the song's own end: the stopped stream raises nothing more.
    QTest::qWait(2500);
    QCOMPARE(ended.count(), 1);
    // true marks an end caused by stop().
    QCOMPARE(ended.at(0).at(0).toBool(), true);

    // Stopping a stream that is not playing raises nothing.
    AudioEngine idle;
    QSignalSpy idleEnded(&idle, &AudioEngine::ended);
    // stop() before any open, and again right after open, must both stay silent.
    idle.stop();
    QVERIFY(idle.open(file("two.mp3")));
    idle.stop();
    QTest::qWait(200);
    QCOMPARE(idleEnded.count(), 0);
}

void AudioEngineTest::pauseHoldsThePlace()
{
    AudioEngine engine;
    QVERIFY(engine.open(file("four.mp3")));
    engine.start();
    QVERIFY(QTest::qWaitFor([&] { return engine.positionUnits() > 400; }, 3000));
    engine.pause();
    QVERIFY(!engine.isPlaying());
    const int held = engine.positionUnits();
    QTest::qWait(600);
    // After 600 ms paused, the position may drift by less than 60 ms.
    QVERIFY(qAbs(engine.positionUnits() - held) < 60);
    engine.resume();
    QVERIFY(engine.isPlaying());
    QVERIFY(QTest::qWaitFor([&] { return engine.positionUnits() > held + 300; }, 3000));
    // It went on from where it was, not from the start.
    QVERIFY(engine.positionUnits() >= held);
}

void AudioEngineTest::opensOtherFormats_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("mono");
    QTest::addColumn<bool>("eightBit");
    QTest::addColumn<int>("frequency");
    QTest::newRow("8-bit mono wav") << "mono8.wav" << true << true << 22050;
    QTest::newRow("flac") << "tone.flac" << false << false << 44100;
    QTest::newRow("ogg vorbis") << "tone.ogg" << false << false << 48000;
}

void AudioEngineTest::opensOtherFormats()
{
    QFETCH(QString, name);
    QFETCH(bool, mono);
    QFETCH(bool, eightBit);
    QFETCH(int, frequency);
    AudioEngine engine;
    QVERIFY2(engine.open(file(name)), qPrintable(engine.errorText()));
    QCOMPARE(engine.isMono(), mono);
    QCOMPARE(engine.is8Bit(), eightBit);
    QCOMPARE(engine.frequency(), frequency);
    // Every generated file lasts one second, whatever its format or rate.
    QCOMPARE(engine.lengthSeconds(), 1);
    QSignalSpy ended(&engine, &AudioEngine::ended);
    engine.start();
    QVERIFY(waitForLevels(engine));
    QVERIFY(ended.wait(4000));
}

void AudioEngineTest::refusesWhatItCannotPlay_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty name = no file written
    QTest::newRow("missing") << "missing.mp3" << QByteArray();
    QTest::newRow("random bytes") << "noise.mp3" << QByteArray(20000, '\x5a');
    QTest::newRow("empty") << "empty.mp3" << QByteArray("");
    QTest::newRow("text") << "notes.wav" << QByteArray("These are not samples.\n").repeated(50);
    QTest::newRow("truncated header") << "cut.flac" << QByteArray("fLaC\0\0\0\x22", 8);
}

void AudioEngineTest::refusesWhatItCannotPlay()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = file(QStringLiteral("bad-") + name);
    // Only the "missing" row writes no file, so open sees a path that does not exist.
    if (name != QLatin1String("missing.mp3"))
        QVERIFY(tunmoor_test::WriteBytes(path, bytes));

    AudioEngine engine;
    QSignalSpy ended(&engine, &AudioEngine::ended);
    QSignalSpy failed(&engine, &AudioEngine::failed);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!engine.open(path));
    // open must give up within kOpenTimeoutMs plus one second of slack, so an unplayable file
    // cannot hold up the caller.
    QVERIFY(clock.elapsed() < AudioEngine::kOpenTimeoutMs + 1000);
    QVERIFY(!engine.errorText().isEmpty());
    QVERIFY(!engine.hasStream());
    // Everything stays harmless without a stream.
    engine.start();
    engine.pause();
    engine.resume();
    engine.stop();
    engine.setFrequency(22050);
    engine.setPositionUnits(100);
    QVERIFY(!engine.isPlaying());
    QCOMPARE(engine.lengthSeconds(), 0);
    QCOMPARE(engine.leftLevel(), 0);
    // The wait lets any queued ended or failed signal arrive before the counts are checked.
    QTest::qWait(200);
    QCOMPARE(ended.count(), 0);
    QCOMPARE(failed.count(), 0);

    // The same engine plays a good file afterwards.
    QVERIFY(engine.open(file("two.mp3")));
    engine.start();
    QVERIFY(waitForLevels(engine));
}

void AudioEngineTest::frequencyChangesSpeedAndLength()
{
    AudioEngine engine;
    QVERIFY(engine.open(file("four.mp3")));
    QCOMPARE(engine.lengthSeconds(), 4);
    engine.setFrequency(88200);
    QCOMPARE(engine.frequency(), 88200);
    // The reported length is seconds × file rate ÷ set rate, so 4 × 44100 ÷ 88200 gives 2.
    QCOMPARE(engine.lengthSeconds(), 2);
    QSignalSpy ended(&engine, &AudioEngine::ended);
    QElapsedTimer clock;
    clock.start();
    engine.start();
    QVERIFY(ended.wait(5000));
    // Twice the rate: about two seconds of play for four seconds of sound.
    QVERIFY2(clock.elapsed() < 3300, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(clock.elapsed() > 1500);

    // Slowed down while playing: the length grows at once.
    QVERIFY(engine.open(file("four.mp3")));
    engine.start();
    QTest::qWait(200);
    engine.setFrequency(22050);
    // A change while playing applies at once: 4 × 44100 ÷ 22050 gives 8.
    QCOMPARE(engine.lengthSeconds(), 8);
    QVERIFY(engine.isPlaying());
    QVERIFY(waitForLevels(engine));
}

void AudioEngineTest::volumeAndPanReachTheMeters()
{
    AudioEngine engine;
    QVERIFY(engine.open(file("four.mp3")));
    engine.setPan(-100);
    QCOMPARE(engine.pan(), -100);
    engine.start();
    QVERIFY(QTest::qWaitFor([&] { return engine.leftLevel() > 40; }, 3000));
    QTest::qWait(150);
    // With full left pan, the right meter must stay under 5 once the left is above 40. The 150 ms
    // wait lets both meters settle.
    QVERIFY2(engine.rightLevel() < 5, qPrintable(QString::number(engine.rightLevel())));

    engine.setPan(0);
    engine.setVolume(0);
    QCOMPARE(engine.volume(), 0);
    // Volume 0 must bring both meters to exactly 0, so the meters follow the volume applied rather
    // than the file's own level.
    QVERIFY(
        QTest::qWaitFor([&] { return engine.leftLevel() == 0 && engine.rightLevel() == 0; }, 2000));
    engine.setVolume(150);
    // Out-of-range values are clamped: volume 150 gives 100, and pan -300 gives -100.
    QCOMPARE(engine.volume(), 100);
    engine.setPan(-300);
    QCOMPARE(engine.pan(), -100);
}

void AudioEngineTest::metersShowThePlacePlayed()
{
    // The audio is measured ahead of the sink, a block at a time; the meters must show the
    // level at the position being played, never the newest one measured.
    AudioEngine engine;
    QSignalSpy ended(&engine, &AudioEngine::ended);
    QVERIFY(engine.open(file("then-silence.mp3")));
    engine.start();
    int loudReads = 0;
    int silentReads = 0;
    QString wrong;
    // The position is read before the level, and reads taken after play has stopped are ignored.
    // Readings from 980 to 1300 ms fall in neither range and are skipped as the boundary.
    const auto read = [&] {
        const int position = engine.positionUnits();
        const int level = engine.leftLevel();
        if (!engine.isPlaying())
            return;
        if (position >= 100 && position <= 980) {
            ++loudReads;
            if (level == 0 && wrong.isEmpty())
                wrong = QStringLiteral("silent at %1 ms of the tone").arg(position);
        } else if (position >= 1300 && position <= 1900) {
            ++silentReads;
            if (level != 0 && wrong.isEmpty())
                wrong = QStringLiteral("level %1 at %2 ms of the silence").arg(level).arg(position);
        }
    };
    // qWaitFor calls the lambda over and over, so read samples many times until ended arrives or 6
    // s pass.
    QVERIFY(QTest::qWaitFor(
        [&] {
            read();
            return ended.count() > 0;
        },
        6000));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QVERIFY(loudReads > 0 && silentReads > 0);
}

void AudioEngineTest::seeksInFineUnits()
{
    AudioEngine engine;
    QVERIFY(engine.open(file("four.mp3")));
    engine.start();
    // Paused straight after start, so the position stays where the seek puts it.
    engine.pause();
    const int length = engine.lengthUnits();
    engine.setPositionUnits(length / 2);
    // The target is half of about 4000 units, around 2000. It must be reached within 150, and
    // positionSeconds must then read 2.
    QVERIFY(QTest::qWaitFor([&] { return qAbs(engine.positionUnits() - length / 2) < 150; }, 2000));
    QCOMPARE(engine.positionSeconds(), 2);
}

void AudioEngineTest::openedAgainPlaysTheFileAsItIsNow()
{
    // The same file opened again replays from its start; replaced on disk, it is read anew.
    const QString path = file("replaced.mp3");
    QVERIFY(QFile::copy(file("two.mp3"), path));
    AudioEngine engine;
    QSignalSpy ended(&engine, &AudioEngine::ended);
    QVERIFY(engine.open(path));
    engine.start();
    QVERIFY(ended.wait(5000));
    QVERIFY(engine.open(path));
    // Opening the same path again after its end must rewind the position to under 200.
    QVERIFY(engine.positionUnits() < 200);
    QCOMPARE(engine.lengthSeconds(), 2);
    engine.start();
    QVERIFY(waitForLevels(engine));
    QVERIFY(QTest::qWaitFor([&] { return ended.count() == 2; }, 5000));

    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::copy(file("four.mp3"), path));
    QVERIFY(engine.open(path));
    // After the file is replaced on disk, the new 4-second content must be what open reports.
    QCOMPARE(engine.lengthSeconds(), 4);
}

void AudioEngineTest::brokenSinkDescriptionIsReported()
{
    const QByteArray saved = qgetenv("TUNMOOR_AUDIO_SINK");
    // Set before the engine is made and restored before the checks, because a failing QVERIFY
    // returns from the slot and would leave the broken value for later slots.
    qputenv("TUNMOOR_AUDIO_SINK", "no-such-sink-element");
    AudioEngine engine;
    const bool opened = engine.open(file("two.mp3"));
    qputenv("TUNMOOR_AUDIO_SINK", saved);
    QVERIFY(!opened);
    // The error text must name the element that could not be made.
    QVERIFY(engine.errorText().contains(QLatin1String("no-such-sink-element")));
}

QTEST_GUILESS_MAIN(AudioEngineTest)
#include "audio_engine_test.moc"
