#pragma once
// The undo history of one image: the pictures before each change, newest last, bounded by a
// number of steps and by the bytes they hold, whichever is reached first.

#include <QImage>
#include <deque>

namespace ks::platform {

class ImageHistory {
public:
    static constexpr int kDefaultSteps = 20;
    static constexpr qint64 kDefaultBytes = qint64(1) << 30; // 1 GiB

    explicit ImageHistory(int maxSteps = kDefaultSteps, qint64 maxBytes = kDefaultBytes);

    void setLimits(int maxSteps, qint64 maxBytes);
    // Keeps the picture as it was before a change. The oldest steps go when a limit is
    // passed; a single picture larger than the byte limit is not kept at all.
    void push(const QImage& before);
    // The picture before the newest change, removed from the history; null when empty.
    QImage takeLast();
    void clear();

    int count() const { return int(m_steps.size()); }
    bool isEmpty() const { return m_steps.empty(); }
    qint64 bytes() const { return m_bytes; }

private:
    void trim();

    std::deque<QImage> m_steps;
    qint64 m_bytes = 0;
    int m_maxSteps;
    qint64 m_maxBytes;
};

} // namespace ks::platform
