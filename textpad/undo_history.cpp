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
    if (m_count >= 2) {
        m_first = PackedText(m_deltas.front().forward(m_first.text()));
        m_deltaBytes -= m_deltas.front().bytes();
        m_deltas.pop_front();
    } else {
        m_first = PackedText();
    }
    --m_count;
    m_pos = std::max(0, m_pos - 1);
}

void UndoHistory::record(const QString& text)
{
    if (m_pos >= m_slots)
        dropOldest();
    const int slot = m_pos + 1;
    if (slot < m_count) {
        // Overwriting a slot that has successors: the next one must stay reachable, so
        // its difference is re-taken against the new snapshot.
        const QString old = slot == 1 ? m_first.text() : deltaInto(slot).forward(m_current);
        setDelta(slot + 1, TextDelta::between(text, deltaInto(slot + 1).forward(old)));
    }
    if (slot == 1)
        m_first = PackedText(text);
    else
        setDelta(slot, TextDelta::between(m_current, text));
    m_count = std::max(m_count, slot);
    m_pos = slot;
    m_current = text;
    // Keep the current slot and the one before it whatever the budget says.
    while (m_pos > 2 && storedBytes() > m_budget)
        dropOldest();
}

QString UndoHistory::undo()
{
    if (!canUndo())
        return m_current;
    m_current = m_pos == 1 ? QString() : deltaInto(m_pos).backward(m_current);
    --m_pos;
    return m_current;
}

QString UndoHistory::redo()
{
    if (!canRedo())
        return m_current;
    ++m_pos;
    m_current = m_pos == 1 ? m_first.text() : deltaInto(m_pos).forward(m_current);
    return m_current;
}

qint64 UndoHistory::storedBytes() const
{
    return m_first.bytes() + m_current.size() * 2 + m_deltaBytes;
}

} // namespace ink
