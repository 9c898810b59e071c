// The player's texts and arithmetic, without a window.

#include "player/player_rules.h"

#include <QTest>

using namespace tunmoor;

// QTEST_APPLESS_MAIN runs these checks with no application object, so only pure functions are
// tested.
class PlayerRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void timeText_data();
    void timeText();
    void percentDone_data();
    void percentDone();
    void barWidths();
    void seekTarget_data();
    void seekTarget();
    void nextPrevious_data();
    void nextPrevious();
    void endOfPlay_data();
    void endOfPlay();
    void texts();
};

void PlayerRulesTest::timeText_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0 s") << 0 << "00:00";
    QTest::newRow("59 s") << 59 << "00:59";
    // TimeText splits seconds into zero-padded minutes and seconds: 75 is 1 minute 15 seconds.
    QTest::newRow("75 s") << 75 << "01:15";
    QTest::newRow("90 s") << 90 << "01:30";
    QTest::newRow("600 s") << 600 << "10:00";
    // Minutes are not folded into hours: 6005 seconds is 100 minutes 5 seconds.
    QTest::newRow("6005 s") << 6005 << "100:05";
    // Negative input is clamped to zero.
    QTest::newRow("negative") << -5 << "00:00";
}

void PlayerRulesTest::timeText()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(TimeText(seconds), text);
}

void PlayerRulesTest::percentDone_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("percent");
    QTest::newRow("start") << 1000 << 0 << 0;
    // Rounded to the nearest whole: 565 of 1000 is 56.5, shown as 57.
    QTest::newRow("rounded up") << 1000 << 565 << 57;
    QTest::newRow("rounded down") << 1000 << 564 << 56;
    QTest::newRow("end") << 1000 << 1000 << 100;
    // Clamped at 100 once the position passes the length.
    QTest::newRow("past the end") << 1000 << 1200 << 100;
    // A zero length gives 0 instead of dividing by zero.
    QTest::newRow("length unknown") << 0 << 500 << 0;
}

void PlayerRulesTest::percentDone()
{
    QFETCH(int, length);
    QFETCH(int, position);
    QFETCH(int, percent);
    QCOMPARE(PercentDone(length, position), percent);
}

void PlayerRulesTest::barWidths()
{
    // Both meters measure against the 292-pixel frame.
    QCOMPARE(MeterWidth(292, 0), 0);
    // Meter width is the level's share of the frame: half of 292 is 146.
    QCOMPARE(MeterWidth(292, 50), 146);
    QCOMPARE(MeterWidth(292, 100), 292);
    // Levels above 100 are clamped to the frame width.
    QCOMPARE(MeterWidth(292, 180), 292);
    // 100 % of the 204-pixel progress frame leaves a margin on both sides of the 200-pixel fill.
    QCOMPARE(DoneWidth(204, 100), 200);
    QCOMPARE(DoneWidth(204, 0), 0);
    // DoneWidth measures against the frame less 4 pixels: 51 % of 200 is 102.
    QCOMPARE(DoneWidth(204, 51), 102);
}

void PlayerRulesTest::seekTarget_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("units");
    QTest::newRow("half") << 4000 << 50 << 2000;
    // 33 % of 999 is 329.67, rounded to 330.
    QTest::newRow("rounded") << 999 << 33 << 330;
    QTest::newRow("start") << 4000 << 0 << 0;
    // With no length, every seek lands on 0.
    QTest::newRow("no length") << 0 << 70 << 0;
}

void PlayerRulesTest::seekTarget()
{
    QFETCH(int, length);
    QFETCH(int, percent);
    QFETCH(int, units);
    QCOMPARE(SeekTarget(length, percent), units);
}

void PlayerRulesTest::nextPrevious_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("next");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("separator");
    QTest::newRow("no list") << 0 << 0 << false << false << false;
    // A single song shows nothing, the same as no list.
    QTest::newRow("single song") << 1 << 1 << false << false << false;
    QTest::newRow("first of three") << 3 << 1 << true << false << true;
    QTest::newRow("middle of three") << 3 << 2 << true << true << true;
    QTest::newRow("last of three") << 3 << 3 << false << true << true;
    // A current of -1 means no row is chosen; Next still shows because a list exists, but Previous
    // does not.
    QTest::newRow("no row selected") << 12 << -1 << true << false << true;
}

void PlayerRulesTest::nextPrevious()
{
    QFETCH(int, count);
    QFETCH(int, current);
    const ControlsMenuItems items = NextPreviousItems(count, current);
    QTEST(items.next, "next");
    QTEST(items.previous, "previous");
    QTEST(items.separator, "separator");
}

void PlayerRulesTest::endOfPlay_data()
{
    QTest::addColumn<bool>("stoppedByCall");
    QTest::addColumn<bool>("stoppedByUser");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("action");
    QTest::newRow("no list replays") << false << false << 0 << int(EndAction::Replay);
    // A count of 0 or 1 replays the song.
    QTest::newRow("one song replays") << false << false << 1 << int(EndAction::Replay);
    QTest::newRow("list asks Pixmoor") << false << false << 3 << int(EndAction::NextSong);
    // A user stop overrides the list, so nothing happens.
    QTest::newRow("user stop") << false << true << 3 << int(EndAction::Nothing);
    // A stop made by a call also does nothing, even for a single song.
    QTest::newRow("engine stop") << true << false << 1 << int(EndAction::Nothing);
}

void PlayerRulesTest::endOfPlay()
{
    QFETCH(bool, stoppedByCall);
    QFETCH(bool, stoppedByUser);
    QFETCH(int, count);
    QTEST(int(DecideEnd(stoppedByCall, stoppedByUser, count)), "action");
}

void PlayerRulesTest::texts()
{
    // VersionSuffix puts " - v" in front of the version.
    QCOMPARE(VersionSuffix(QStringLiteral("1.2.3")), QStringLiteral(" - v1.2.3"));
    QCOMPARE(
        PlayerCaption(VersionSuffix(QStringLiteral("1.0.4")), QStringLiteral("/music/song.mp3")),
        QStringLiteral("Tunmoor Studio - v1.0.4 (song.mp3)"));
    // An empty suffix leaves just "Tunmoor Studio" and the file name, which keeps its letter case.
    QCOMPARE(PlayerCaption(QString(), QStringLiteral("/Music/a.MP3")),
             QStringLiteral("Tunmoor Studio (a.MP3)"));
    // Both flags false give stereo 16 bit, and both true give mono 8 bit; no mixed pair is
    // checked.
    QCOMPARE(StreamText(false, false, 44100), QStringLiteral("Stereo - 16 bit - 44100 Hz"));
    QCOMPARE(StreamText(true, true, 22050), QStringLiteral("Mono - 8 bit - 22050 Hz"));
    // The fields are separated by three spaces, and a negative pan keeps its sign.
    QCOMPARE(StreamLine(44100, 80, -20), QStringLiteral("Freq:44100   Vol:80   Pan:-20"));
}

QTEST_APPLESS_MAIN(PlayerRulesTest)
#include "player_rules_test.moc"
