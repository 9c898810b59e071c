/*
 * Pure helpers that turn the player's numbers into texts and widths, clamping their inputs so that
 * out-of-range values give bounded results.
 */
#include "player_rules.h"

#include "suite/file_helpers.h"

#include <cmath>

namespace tunmoor {

namespace {

QString TwoDigits(int value)
{
    // Pads to two digits below 10: 5 gives "05", while 123 stays "123".
    return value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
}

} // namespace

QString TimeText(int seconds)
{
    seconds = qMax(0, seconds);
    return TwoDigits(seconds / 60) + QLatin1Char(':') + TwoDigits(seconds % 60);
}

QString VersionSuffix(const QString& version)
{
    return QStringLiteral(" - v") + version;
}

QString PlayerCaption(const QString& versionSuffix, const QString& path)
{
    return QStringLiteral("Tunmoor Studio") + versionSuffix + QStringLiteral(" (") +
           ks::FileNamePart(path) + QLatin1Char(')');
}

QString StreamText(bool mono, bool eightBit, int frequency)
{
    return (mono ? QStringLiteral("Mono") : QStringLiteral("Stereo")) +
           (eightBit ? QStringLiteral(" - 8 bit - ") : QStringLiteral(" - 16 bit - ")) +
           QString::number(frequency) + QStringLiteral(" Hz");
}

QString StreamLine(int frequency, int volume, int pan)
{
    return QStringLiteral("Freq:%1   Vol:%2   Pan:%3").arg(frequency).arg(volume).arg(pan);
}

int PercentDone(int lengthUnits, int positionUnits)
{
    if (lengthUnits <= 0)
        return 0;
    // Length 2000, position 500: 500 / 20 = 25 %, rounded and then kept within 0..100.
    const double percent = positionUnits / (lengthUnits / 100.0);
    return qBound(0, static_cast<int>(std::lround(percent)), 100);
}

int MeterWidth(int frameWidth, int level)
{
    return static_cast<int>(std::lround(frameWidth / 100.0 * qBound(0, level, 100)));
}

int DoneWidth(int frameWidth, int percent)
{
    // Dividing by 102 rather than 100 leaves the margin: a frame 204 wide at 100 % gives a fill of
    // 200.
    return static_cast<int>(std::lround(frameWidth / 102.0 * qBound(0, percent, 100)));
}

int SeekTarget(int lengthUnits, int percent)
{
    const long target = std::lround(lengthUnits / 100.0 * percent);
    // Length 3000 at 40 % gives 1200; a negative result becomes 0.
    return target > 0 ? static_cast<int>(target) : 0;
}

ControlsMenuItems NextPreviousItems(int songCount, int currentSong)
{
    if (songCount < 2)
        return {};
    // Next when not on the last song, previous when past the first: song 3 of 5 gives both, song 1
    // of 5 gives only next.
    return {currentSong<songCount, currentSong> 1, true};
}

EndAction DecideEnd(bool stoppedByCall, bool stoppedByUser, int songCount)
{
    if (stoppedByCall || stoppedByUser)
        return EndAction::Nothing;
    return songCount < 2 ? EndAction::Replay : EndAction::NextSong;
}

} // namespace tunmoor
