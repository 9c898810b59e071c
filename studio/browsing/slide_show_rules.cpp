#include "slide_show_rules.h"

#include <algorithm>

namespace pixmoor {

void SlideShowTimer::setSpeed(int ms)
{
    m_speed = std::max(1, ms);
}

void SlideShowTimer::start()
{
    m_interval = m_speed;
    m_running = true;
}

void SlideShowTimer::stop()
{
    m_running = false;
}

void SlideShowTimer::pause()
{
    if (!m_running)
        return;
    if (m_interval < kPausedWait)
        m_interval = kPausedWait;
}

int SlideShowTimer::tick(int rowCount, int selectedRow)
{
    m_interval = m_speed;
    return NextSlideRow(rowCount, selectedRow);
}

int NextSlideRow(int rowCount, int selectedRow)
{
    if (rowCount <= 0)
        return 0;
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
    if (selectedRow > 1)
        return std::min(selectedRow - 1, rowCount);
    return rowCount;
}

} // namespace pixmoor
