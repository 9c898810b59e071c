#pragma once
// The slide show's timer and the audio list's steps without a window: which row comes next,
// and how long the show waits before it.

#include "studio/studio_export.h"

namespace pixmoor {

// The timer that drives the slide show. The window owns a QTimer and copies interval() into
// it after every call; tests drive it from a clock of their own.
class PIXMOOR_EXPORT SlideShowTimer {
public:
    static constexpr int kDefaultSpeed = 1000;
    // The shortest wait while the user is in a menu of the file viewer.
    static constexpr int kPausedWait = 4001;

    int speed() const { return m_speed; }
    void setSpeed(int ms);
    int interval() const { return m_interval; }
    bool running() const { return m_running; }

    void start(); // the interval starts at the speed
    void stop();
    // The user opened a menu: the next slide waits at least kPausedWait.
    void pause();
    // One tick: the interval goes back to the speed. Returns the row to select, from 1, or
    // 0 when there is nothing to show.
    int tick(int rowCount, int selectedRow);

private:
    int m_speed = kDefaultSpeed;
    int m_interval = kDefaultSpeed;
    bool m_running = false;
};

// Row after selectedRow (0 or -1: none) in a list of rowCount rows, round to row 1 after the
// last; 0 for an empty list.
PIXMOOR_EXPORT int NextSlideRow(int rowCount, int selectedRow);
PIXMOOR_EXPORT int NextAudioRow(int rowCount, int selectedRow);
// The row before; the last row before row 1 (or with nothing selected, row 1).
PIXMOOR_EXPORT int PreviousAudioRow(int rowCount, int selectedRow);

} // namespace pixmoor
