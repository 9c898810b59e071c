#include "undo_history.h"

#include <algorithm>

namespace ink {
namespace {

// Below this a text is cheaper kept as it is than compressed.
constexpr qsizetype kCompressFrom = 512;

} // namespace

UndoHistory::Packed::Packed(const QString& text)
{
    if (text.size() < kCompressFrom) {
        m_plain = text;
        return;
    }
    // Raw UTF-16 units, so a span that cuts a surrogate pair still comes back intact.
    const QByteArray raw(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    m_compressed = qCompress(raw, 3);
    m_isCompressed = true;
}

QString UndoHistory::Packed::text() const
{
    if (!m_isCompressed)
        return m_plain;
    const QByteArray raw = qUncompress(m_compressed);
    return QString(reinterpret_cast<const QChar*>(raw.constData()), raw.size() / 2);
}

qint64 UndoHistory::Packed::bytes() const
{
    return m_isCompressed ? m_compressed.size() : m_plain.size() * 2;
}

UndoHistory::UndoHistory(int slots) : m_slots(std::max(1, slots)) {}

UndoHistory::Change UndoHistory::diff(const QString& from, const QString& to)
{
    const qsizetype shorter = std::min(from.size(), to.size());
    qsizetype head = 0;
    const QChar* a = from.constData();
    const QChar* b = to.constData();
    while (head < shorter && a[head] == b[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && a[from.size() - 1 - tail] == b[to.size() - 1 - tail])
        ++tail;
    Change change;
    change.head = static_cast<int>(head);
    change.tail = static_cast<int>(tail);
    change.removed = Packed(from.mid(head, from.size() - head - tail));
    change.inserted = Packed(to.mid(head, to.size() - head - tail));
    return change;
}

QString UndoHistory::forward(const Change& change, const QString& from)
{
    return from.left(change.head) + change.inserted.text() + from.right(change.tail);
}

QString UndoHistory::backward(const Change& change, const QString& to)
{
    return to.left(change.head) + change.removed.text() + to.right(change.tail);
}

void UndoHistory::dropOldest()
{
    if (m_count >= 2) {
        m_first = Packed(forward(m_changes.front(), m_first.text()));
        m_changes.pop_front();
    } else {
        m_first = Packed();
    }
    --m_count;
    --m_pos;
}

void UndoHistory::record(const QString& text)
{
    if (m_pos >= m_slots)
        dropOldest();
    const int slot = m_pos + 1;
    if (slot < m_count) {
        // Overwriting a slot that has successors: the next one must stay reachable, so
        // its change is re-taken against the new snapshot.
        const QString old = slot == 1 ? m_first.text() : forward(changeInto(slot), m_current);
        const QString next = forward(changeInto(slot + 1), old);
        changeInto(slot + 1) = diff(text, next);
    }
    if (slot == 1) {
        m_first = Packed(text);
    } else if (slot <= m_count) {
        changeInto(slot) = diff(m_current, text);
    } else {
        m_changes.push_back(diff(m_current, text));
    }
    m_count = std::max(m_count, slot);
    m_pos = slot;
    m_current = text;
}

QString UndoHistory::undo()
{
    if (!canUndo())
        return m_current;
    m_current = m_pos == 1 ? QString() : backward(changeInto(m_pos), m_current);
    --m_pos;
    return m_current;
}

QString UndoHistory::redo()
{
    if (!canRedo())
        return m_current;
    ++m_pos;
    m_current = m_pos == 1 ? m_first.text() : forward(changeInto(m_pos), m_current);
    return m_current;
}

qint64 UndoHistory::storedBytes() const
{
    qint64 total = m_first.bytes() + m_current.size() * 2;
    for (const Change& change : m_changes)
        total += change.removed.bytes() + change.inserted.bytes() + qint64(sizeof(Change));
    return total;
}

} // namespace ink
