#pragma once
// Whole-document snapshots in slots 1..kUndoSlots; slot 0 stands for the empty document.
// Slot 1 is kept whole, every later slot as the change from the slot before it (the span
// between the common head and tail, both ways round), so a long history of a large file
// costs little more than the edits themselves. Stepping is always to a neighbour slot, so
// only the current slot is ever kept spelled out.

#include <QByteArray>
#include <QString>
#include <deque>

namespace ink {

inline constexpr int kUndoSlots = 1000;

class UndoHistory {
public:
    explicit UndoHistory(int slots = kUndoSlots);

    int position() const { return m_pos; }
    int count() const { return m_count; } // slots written so far (1..count)
    int slots() const { return m_slots; }

    // The snapshot tick: moves to the next slot and stores text there. Later slots keep
    // their snapshots (Redo still reaches them). With every slot taken, the oldest is
    // dropped and the newest kUndoSlots are kept.
    void record(const QString& text);

    bool canUndo() const { return m_pos > 0; }
    bool canRedo() const { return m_pos < m_slots && m_pos < m_count; }
    // Move one slot and return that slot's text; call only when canUndo / canRedo.
    QString undo();
    QString redo();

    QString currentText() const { return m_current; }
    // Bytes the history holds, the spelled-out current slot included.
    qint64 storedBytes() const;

private:
    // A text kept small: short ones as they are, long ones compressed.
    class Packed {
    public:
        Packed() = default;
        explicit Packed(const QString& text);
        QString text() const;
        qint64 bytes() const;

    private:
        QString m_plain;
        QByteArray m_compressed;
        bool m_isCompressed = false;
    };
    struct Change {
        int head = 0; // characters shared at the start
        int tail = 0; // characters shared at the end
        Packed removed;
        Packed inserted;
    };

    static Change diff(const QString& from, const QString& to);
    static QString forward(const Change& change, const QString& from);
    static QString backward(const Change& change, const QString& to);
    // The change that turns slot (slot - 1) into slot; slot >= 2.
    Change& changeInto(int slot) { return m_changes[static_cast<size_t>(slot - 2)]; }
    void dropOldest();

    int m_slots;
    int m_pos = 0;
    int m_count = 0;
    Packed m_first;                // slot 1
    std::deque<Change> m_changes;  // into slots 2..count
    QString m_current;             // text of slot m_pos
};

} // namespace ink
