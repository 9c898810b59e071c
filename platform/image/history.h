#pragma once
// The undo history of one image: the pictures before each change, newest last, and the
// pictures undone, ready to be redone. Both together are bounded by a number of steps and by
// the bytes they hold, whichever is reached first; a new change drops the steps to redo.

#include <QImage>
#include <deque>

namespace ks::platform {

class ImageHistory {
public:
    static constexpr int kDefaultSteps = 20;
    static constexpr qint64 kDefaultBytes = qint64(1) << 30; // 1 GiB

    explicit ImageHistory(int maxSteps = kDefaultSteps, qint64 maxBytes = kDefaultBytes);

    void setLimits(int maxSteps, qint64 maxBytes);
    // Keeps the picture as it was before a change and drops the steps to redo. The oldest
    // steps go when a limit is passed; a single picture larger than the byte limit is not
    // kept at all.
    void push(const QImage& before);
    // The picture before the newest change, removed from the history; null when empty.
    QImage takeLast();
    // Undo: the picture before the newest change; current is kept to be redone. Null when
    // there is nothing to undo.
    QImage undo(const QImage& current);
    // Redo: the picture the last undo replaced; current is kept to be undone again. Null when
    // there is nothing to redo.
    QImage redo(const QImage& current);
    void clear();

    int count() const { return int(m_steps.size()); } // steps to undo
    bool isEmpty() const { return m_steps.empty(); }
    int redoCount() const { return int(m_redo.size()); }
    bool canRedo() const { return !m_redo.empty(); }
    qint64 bytes() const { return m_bytes; }

private:
    void trim();

    std::deque<QImage> m_steps; // undo: oldest first
    std::deque<QImage> m_redo;  // redo: the next to redo last
    qint64 m_bytes = 0;         // of both
    int m_maxSteps;
    qint64 m_maxBytes;
};

} // namespace ks::platform
