#pragma once
// Whole-document snapshots in slots 1..kUndoSlots; slot 0 stands for the empty document.
// Every slot after the first is kept as its difference from the slot before it, so a long
// history of a large file costs little more than the edits themselves. Undo and Redo always
// step to a neighbour slot, so only the current slot is spelled out; slot 1 is found again from
// it and is kept only while the history stands at slot 0. Changes recorded by their place keep
// the current slot compressed, in pieces, so a change costs the pieces it touches; whole texts
// recorded as strings are kept as given, shared with the caller's string.

#include "textpad/chunked_text.h"
#include "textpad/text_delta.h"

#include <QString>
#include <deque>

namespace ink {

inline constexpr int kUndoSlots = 1000;
// A safety net for histories of wholesale changes (many different large files opened one
// after another): past this the oldest snapshots go, even before all slots are used.
inline constexpr qint64 kUndoMemoryBudget = 64LL * 1024 * 1024;

class UndoHistory {
public:
    explicit UndoHistory(int slots = kUndoSlots, qint64 memoryBudget = kUndoMemoryBudget);

    int position() const { return m_pos; }
    int count() const { return m_count; } // slots written so far (1..count)
    int slots() const { return m_slots; }

    // The snapshot tick: moves to the next slot and stores text there. Later slots keep
    // their snapshots (Redo still reaches them). With every slot taken, the oldest is
    // dropped and the newest kUndoSlots are kept.
    void record(const QString& text);
    // The same tick for a change known by its place in the current text: costs the size of
    // the change, not of the text (a snapshot that overwrites a slot with successors, or
    // the first one, still needs the whole text).
    void recordEdit(const TextEdit& edit);
    // The same tick for a whole text already in pieces (a file just opened): no copy of it
    // is spelled out unless a slot's difference must be taken against it.
    void recordWhole(ChunkedText text);

    bool canUndo() const { return m_pos > 0; }
    bool canRedo() const { return m_pos < m_slots && m_pos < m_count; }
    // Move one slot and return that slot's text; without a slot to move to, the current text.
    QString undo();
    QString redo();
    // Undo and Redo as the edits that turn the current text into the slot's.
    std::vector<TextEdit> undoEdits();
    std::vector<TextEdit> redoEdits();

    QString currentText() const { return m_current.toString(); }
    qsizetype currentSize() const { return m_current.size(); }
    // Bytes the history holds, the spelled-out current slot included.
    qint64 storedBytes() const;

private:
    // A slot's whole text: a string shared with the caller's (nothing copied or packed) or
    // compressed pieces.
    class HeldText {
    public:
        bool isPlain() const { return m_isPlain; }
        qsizetype size() const { return m_isPlain ? m_plain.size() : m_chunks.size(); }
        QString toString() const { return m_isPlain ? m_plain : m_chunks.toString(); }
        void setPlain(const QString& text);
        void setChunks(ChunkedText text);
        ChunkedText& chunks(); // packs a plain text first
        void apply(const std::vector<TextEdit>& edits);
        void clear() { setChunks(ChunkedText()); }
        qint64 bytes() const;

    private:
        QString m_plain;
        ChunkedText m_chunks;
        bool m_isPlain = false;
    };

    // The snapshot tick with the new slot's text spelled out; packed, when given, is the same
    // text in pieces and becomes the current slot's.
    void take(const QString& text, ChunkedText* packed);
    // The difference that turns slot (slot - 1) into slot; slot >= 2.
    TextDelta& deltaInto(int slot) { return m_deltas[static_cast<size_t>(slot - 2)]; }
    void setDelta(int slot, TextDelta delta);
    void dropOldest();
    void keepBudget();

    int m_slots;
    qint64 m_budget;
    int m_pos = 0;
    int m_count = 0;
    HeldText m_first;               // slot 1, while the history stands at slot 0
    std::deque<TextDelta> m_deltas; // into slots 2..count
    qint64 m_deltaBytes = 0;
    HeldText m_current; // text of slot m_pos
};

} // namespace ink
