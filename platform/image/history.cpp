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
    trim();
}

void ImageHistory::push(const QImage& before)
{
    if (before.isNull())
        return;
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

void ImageHistory::clear()
{
    m_steps.clear();
    m_bytes = 0;
}

void ImageHistory::trim()
{
    while (!m_steps.empty() && (int(m_steps.size()) > m_maxSteps || m_bytes > m_maxBytes)) {
        m_bytes -= m_steps.front().sizeInBytes();
        m_steps.pop_front();
    }
}

} // namespace ks::platform
