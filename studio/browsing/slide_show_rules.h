#pragma once
// The slide show's timer and the audio list's steps without a window: which row comes next,
// and how long the show waits before it.

#include "studio/studio_export.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <vector>

namespace pixmoor {

// The shuffled order of a slide show: every row once per round, in an order drawn anew for
// each round. A round never begins with the row the last one ended on, so no picture shows
// twice running; a list that changed its length begins a new round.
class PIXMOOR_EXPORT SlideShuffle {
public:
    explicit SlideShuffle(quint32 seed = QRandomGenerator::global()->generate());
    // The next row, from 1; 0 for an empty list.
    int next(int rowCount);
    void restart(); // the next call begins a new round

private:
    QRandomGenerator m_random;
    std::vector<int> m_round;
    size_t m_next = 0;
    int m_last = 0;
};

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
    // Shuffled, the ticks go through the rows in SlideShuffle's order instead of down the list.
    void setShuffle(bool on) { m_shuffled = on; }
    bool shuffle() const { return m_shuffled; }

    void start(); // the interval starts at the speed; a shuffled show begins a new round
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
    bool m_shuffled = false;
    SlideShuffle m_order;
};

// The intervals the slide show's menu offers, in seconds.
PIXMOOR_EXPORT QList<int> SlideIntervalChoices();
// A stored interval read back, in seconds: held within 1 to 60.
PIXMOOR_EXPORT int SlideSecondsFromSetting(int stored);
// "1 second", "10 seconds".
PIXMOOR_EXPORT QString SlideIntervalCaption(int seconds);

// Row after selectedRow (0 or -1: none) in a list of rowCount rows, round to row 1 after the
// last; 0 for an empty list.
PIXMOOR_EXPORT int NextSlideRow(int rowCount, int selectedRow);
PIXMOOR_EXPORT int NextAudioRow(int rowCount, int selectedRow);
// The row before; the last row before row 1 (or with nothing selected, row 1).
PIXMOOR_EXPORT int PreviousAudioRow(int rowCount, int selectedRow);

} // namespace pixmoor
