/*
 * Stepping rules for the slide show and the audio list, with no window involved. SlideShuffle
 * deals rows in shuffled rounds. SlideShowTimer holds the speed and the current wait and picks
 * each tick's row. The free functions give the plain next and previous rows. Rows count from 1,
 * and 0 means there is nothing to show.
 */
#include "slide_show_rules.h"

#include <algorithm>
#include <numeric>

namespace pixmoor {

SlideShuffle::SlideShuffle(quint32 seed) : m_random(seed)
{
}

void SlideShuffle::restart()
{
    // Marks the round as used up, so the next call to next draws a new order.
    m_next = m_round.size();
}

int SlideShuffle::next(int rowCount)
{
    if (rowCount <= 0) {
        m_round.clear();
        m_next = 0;
        return 0;
    }
    if (static_cast<size_t>(rowCount) != m_round.size() || m_next >= m_round.size()) {
        m_round.resize(static_cast<size_t>(rowCount));
        // Rows 1 to rowCount are shuffled in place by a Fisher-Yates pass drawing from m_random.
        std::iota(m_round.begin(), m_round.end(), 1);
        for (size_t i = m_round.size() - 1; i > 0; --i)
            std::swap(m_round[i], m_round[m_random.bounded(static_cast<quint32>(i + 1))]);
        // Example: the last round ended on 4 and the new one begins [4,2,1,3]; swapping the ends
        // gives [3,2,1,4].
        if (m_round.size() > 1 && m_round.front() == m_last)
            std::swap(m_round.front(), m_round.back());
        m_next = 0;
    }
    m_last = m_round[m_next++];
    return m_last;
}

void SlideShowTimer::setSpeed(int ms)
{
    // A speed of 0 or less becomes 1 ms.
    m_speed = std::max(1, ms);
}

void SlideShowTimer::start()
{
    m_interval = m_speed;
    m_running = true;
    m_order.restart();
}

void SlideShowTimer::stop()
{
    m_running = false;
}

void SlideShowTimer::pause()
{
    if (!m_running)
        return;
    // Only ever lengthens the wait: a 10-second speed is left alone, while a 1-second one waits
    // 4001 ms.
    if (m_interval < kPausedWait)
        m_interval = kPausedWait;
}

int SlideShowTimer::tick(int rowCount, int selectedRow)
{
    m_interval = m_speed;
    return m_shuffled ? m_order.next(rowCount) : NextSlideRow(rowCount, selectedRow);
}

QList<int> SlideIntervalChoices()
{
    return {1, 2, 3, 5, 10, 15, 30, 60};
}

int SlideSecondsFromSetting(int stored)
{
    // A stored 0 reads back as 1, and 120 as 60.
    return std::clamp(stored, 1, 60);
}

QString SlideIntervalCaption(int seconds)
{
    return seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds);
}

int NextSlideRow(int rowCount, int selectedRow)
{
    if (rowCount <= 0)
        return 0;
    // With 5 rows, selected 3 gives 4, selected 5 wraps to 1, and a stale selected 9 starts again
    // at 1.
    if (selectedRow <= 0 || selectedRow >= rowCount)
        return 1;
    return selectedRow + 1;
}

int NextAudioRow(int rowCount, int selectedRow)
{
    if (rowCount <= 0)
        return 0;
    if (selectedRow <= 0 || selectedRow + 1 > rowCount)
        return 1;
    return selectedRow + 1;
}

int PreviousAudioRow(int rowCount, int selectedRow)
{
    if (rowCount <= 0)
        return 0;
    if (selectedRow <= 0)
        return 1;
    // Selected 9 in 5 rows gives 5; selected 1 wraps round to the last row.
    if (selectedRow > 1)
        return std::min(selectedRow - 1, rowCount);
    return rowCount;
}

} // namespace pixmoor
