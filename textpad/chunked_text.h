#pragma once
// A long text kept compressed in pieces of a few tens of thousands of characters, so the undo
// history can hold the text of its current slot beside the editor's own at a fraction of the
// size, and change it at the cost of the pieces a change touches rather than the whole text.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <vector>

namespace ink {

class ChunkedText {
public:
    ChunkedText() = default;
    explicit ChunkedText(QStringView text);

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    QString toString() const;
    // [pos, pos + length) clipped to the text.
    QString mid(qsizetype pos, qsizetype length) const;
    // [pos, pos + removed) becomes `inserted`.
    void replace(qsizetype pos, qsizetype removed, QStringView inserted);
    void append(QStringView text);
    void append(ChunkedText&& more); // takes its pieces over
    void prepend(QStringView text);
    void clear();
    qint64 bytes() const;

private:
    struct Chunk {
        qsizetype size = 0;
        bool latin1 = false; // stored one byte a character
        QByteArray packed;
        QString text() const;
    };
    static Chunk pack(QStringView text);
    static std::vector<Chunk> split(QStringView text);
    // The chunk holding `pos` (the last one for pos == size) and where it starts.
    size_t find(qsizetype pos, qsizetype* start) const;

    std::vector<Chunk> m_chunks;
    qsizetype m_size = 0;
};

} // namespace ink
