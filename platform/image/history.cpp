/*
 * Both deques share one byte count, m_bytes, which every method adjusts by each picture's
 * sizeInBytes, so bytes() is the sum over undo and redo. trim runs after each addition and after
 * setLimits.
 */
#include "history.h"

namespace ks::platform {

ImageHistory::ImageHistory(int maxSteps, qint64 maxBytes)
    : m_maxSteps(maxSteps), m_maxBytes(maxBytes)
{
}

void ImageHistory::setLimits(int maxSteps, qint64 maxBytes)
{
    m_maxSteps = maxSteps;
    m_maxBytes = maxBytes;
    // Lowering the limits drops steps at once.
    trim();
}

void ImageHistory::push(const QImage& before)
{
    if (before.isNull())
        return;
    for (const QImage& step : m_redo)
        m_bytes -= step.sizeInBytes();
    m_redo.clear();
    // A step limit of zero or less keeps nothing.
    if (before.sizeInBytes() > m_maxBytes || m_maxSteps <= 0) {
        // Nothing older may be undone past a change we cannot keep.
        clear();
        return;
    }
    m_steps.push_back(before);
    m_bytes += before.sizeInBytes();
    trim();
}

QImage ImageHistory::takeLast()
{
    if (m_steps.empty())
        return {};
    QImage last = std::move(m_steps.back());
    m_steps.pop_back();
    m_bytes -= last.sizeInBytes();
    return last;
}

QImage ImageHistory::undo(const QImage& current)
{
    if (m_steps.empty() || current.isNull())
        return {};
    QImage before = takeLast();
    m_redo.push_back(current);
    m_bytes += current.sizeInBytes();
    trim();
    return before;
}

QImage ImageHistory::redo(const QImage& current)
{
    if (m_redo.empty() || current.isNull())
        return {};
    QImage after = std::move(m_redo.back());
    m_redo.pop_back();
    m_bytes -= after.sizeInBytes();
    m_steps.push_back(current);
    m_bytes += current.sizeInBytes();
    trim();
    return after;
}

void ImageHistory::clear()
{
    m_steps.clear();
    m_redo.clear();
    m_bytes = 0;
}

void ImageHistory::trim()
{
    // The oldest change goes first; then the redo step farthest from the picture shown.
    auto over = [this] {
        // With 20 steps allowed, 15 to undo and 6 to redo, the first loop drops one undo step,
        // leaving 14 + 6; redo steps go only once no undo step is left.
        return int(m_steps.size() + m_redo.size()) > m_maxSteps || m_bytes > m_maxBytes;
    };
    while (!m_steps.empty() && over()) {
        m_bytes -= m_steps.front().sizeInBytes();
        m_steps.pop_front();
    }
    while (!m_redo.empty() && over()) {
        m_bytes -= m_redo.front().sizeInBytes();
        m_redo.pop_front();
    }
}

} // namespace ks::platform
