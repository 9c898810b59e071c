#include "undo_history.h"

#include <algorithm>

namespace ink {

UndoHistory::UndoHistory(int slots, qint64 memoryBudget)
    : m_slots(std::max(1, slots)), m_budget(memoryBudget)
{
}

void UndoHistory::setDelta(int slot, TextDelta delta)
{
    const size_t index = static_cast<size_t>(slot - 2);
    if (index < m_deltas.size()) {
        m_deltaBytes -= m_deltas[index].bytes();
        m_deltas[index] = std::move(delta);
    } else {
        m_deltas.push_back(std::move(delta));
    }
    m_deltaBytes += m_deltas[index].bytes();
}

void UndoHistory::dropOldest()
{
    // Slot 1 is never stored while a later slot is current: the new first slot is found
    // from the current text whenever it is needed.
    if (m_count >= 2) {
        m_deltaBytes -= m_deltas.front().bytes();
        m_deltas.pop_front();
    }
    m_first.clear();
    --m_count;
    m_pos = std::max(0, m_pos - 1);
    if (m_pos == 0)
        m_current.clear();
}

void UndoHistory::HeldText::setPlain(const QString& text)
{
    m_plain = text;
    m_chunks.clear();
    m_isPlain = true;
}

void UndoHistory::HeldText::setChunks(ChunkedText text)
{
    m_chunks = std::move(text);
    m_plain = QString();
    m_isPlain = false;
}

ChunkedText& UndoHistory::HeldText::chunks()
{
    if (m_isPlain)
        setChunks(ChunkedText(m_plain));
    return m_chunks;
}

void UndoHistory::HeldText::apply(const std::vector<TextEdit>& edits)
{
    if (m_isPlain) {
        ApplyEdits(m_plain, edits);
        return;
    }
    for (const TextEdit& edit : edits)
        m_chunks.replace(edit.pos, edit.removed, edit.inserted);
}

qint64 UndoHistory::HeldText::bytes() const
{
    return m_isPlain ? qint64(m_plain.size()) * 2 : m_chunks.bytes();
}

void UndoHistory::record(const QString& text)
{
    // The caller holds this text as a string anyway: kept shared with it, so a snapshot
    // costs its difference and no packing of the whole text.
    take(text, nullptr);
}

void UndoHistory::take(const QString& text, ChunkedText* packed)
{
    if (m_pos >= m_slots)
        dropOldest();
    const int slot = m_pos + 1;
    const QString current = m_pos > 0 ? m_current.toString() : QString();
    if (slot < m_count) {
        // Overwriting a slot that has successors: the next one must stay reachable, so
        // its difference is re-taken against the new snapshot.
        const QString old = slot == 1 ? m_first.toString() : deltaInto(slot).forward(current);
        setDelta(slot + 1, TextDelta::between(text, deltaInto(slot + 1).forward(old)));
    }
    if (slot == 1)
        m_first.clear();
    else
        setDelta(slot, TextDelta::between(current, text));
    m_count = std::max(m_count, slot);
    m_pos = slot;
    if (packed)
        m_current.setChunks(std::move(*packed));
    else
        m_current.setPlain(text);
    keepBudget();
}

void UndoHistory::recordWhole(ChunkedText text)
{
    if (m_pos >= m_slots)
        dropOldest();
    // Only a first slot without successors takes it as it is; every other case compares
    // whole texts anyway.
    if (m_pos > 0 || m_count > 1) {
        take(text.toString(), &text);
        return;
    }
    m_first.clear();
    m_current.setChunks(std::move(text));
    m_pos = 1;
    m_count = 1;
    keepBudget();
}

void UndoHistory::recordEdit(const TextEdit& edit)
{
    // The first slot, or a history of one slot (where the current text goes with the
    // oldest), needs the whole new text.
    if (m_pos == 0 || m_slots == 1) {
        QString text = m_current.toString();
        ApplyEdits(text, {edit});
        ChunkedText packed(text);
        take(text, &packed);
        return;
    }
    if (m_pos >= m_slots)
        dropOldest();
    const int slot = m_pos + 1;
    if (slot < m_count) {
        // Overwriting a slot that has successors: only the next one's difference needs
        // whole texts, re-taken against the new snapshot as record() does.
        const QString current = m_current.toString();
        QString text = current;
        ApplyEdits(text, {edit});
        const QString old = deltaInto(slot).forward(current);
        setDelta(slot + 1, TextDelta::between(text, deltaInto(slot + 1).forward(old)));
    }
    ChunkedText& current = m_current.chunks();
    setDelta(slot, TextDelta::ofEdit(current.mid(edit.pos, edit.removed), edit));
    current.replace(edit.pos, edit.removed, edit.inserted);
    m_count = std::max(m_count, slot);
    m_pos = slot;
    keepBudget();
}

void UndoHistory::keepBudget()
{
    // Keep the current slot and the one before it whatever the budget says.
    while (m_pos > 2 && storedBytes() > m_budget)
        dropOldest();
}

std::vector<TextEdit> UndoHistory::undoEdits()
{
    if (!canUndo())
        return {};
    std::vector<TextEdit> edits;
    if (m_pos == 1) {
        edits.push_back({0, m_current.size(), QString()});
        m_first = std::move(m_current);
        m_current = HeldText();
    } else {
        edits = deltaInto(m_pos).edits(false);
        m_current.apply(edits);
    }
    --m_pos;
    return edits;
}

std::vector<TextEdit> UndoHistory::redoEdits()
{
    if (!canRedo())
        return {};
    ++m_pos;
    std::vector<TextEdit> edits;
    if (m_pos == 1) {
        edits.push_back({0, m_current.size(), m_first.toString()});
        m_current = std::move(m_first);
        m_first = HeldText();
    } else {
        edits = deltaInto(m_pos).edits(true);
        m_current.apply(edits);
    }
    return edits;
}

QString UndoHistory::undo()
{
    undoEdits();
    return m_current.toString();
}

QString UndoHistory::redo()
{
    redoEdits();
    return m_current.toString();
}

qint64 UndoHistory::storedBytes() const
{
    return m_first.bytes() + m_current.bytes() + m_deltaBytes;
}

} // namespace ink
