#pragma once
// The player's arithmetic and texts, kept apart from the window so they can be checked alone.

#include <QString>

namespace tunmoor {

// "mm:ss", minutes unbounded: 75 -> "01:15", 6005 -> "100:05".
QString TimeText(int seconds);
// " - v1.0.4" from "1.0.4".
QString VersionSuffix(const QString& version);
// "Tunmoor Studio - v1.0.4 (song.mp3)".
QString PlayerCaption(const QString& versionSuffix, const QString& path);
// "Stereo - 16 bit - 44100 Hz".
QString StreamText(bool mono, bool eightBit, int frequency);
// "Freq:44100   Vol:100   Pan:0".
QString StreamLine(int frequency, int volume, int pan);
// The shown percentage of the position within the length (0 while the length is unknown).
int PercentDone(int lengthUnits, int positionUnits);
// Width of a meter bar for a level 0..100 inside a frame of the given width.
int MeterWidth(int frameWidth, int level);
// Width of the progress fill: 100 % leaves an equal margin on both sides of the frame.
int DoneWidth(int frameWidth, int percent);
// Where the seek bar's value (percent) puts the stream, in the engine's fine units.
int SeekTarget(int lengthUnits, int percent);
// The frequency slider counts in quarters of the playback rate.
inline constexpr int kFrequencySliderFactor = 4;

struct ControlsMenuItems {
    bool next = false;
    bool previous = false;
    bool separator = false;
};
ControlsMenuItems NextPreviousItems(int songCount, int currentSong);

enum class EndAction {
    Nothing, // the end came from a stop
    Replay,  // no list: the same file again
    NextSong // a list: ask Pixmoor for the next file
};
EndAction DecideEnd(bool stoppedByCall, bool stoppedByUser, int songCount);

} // namespace tunmoor
