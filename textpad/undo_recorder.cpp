/*
 * Connects a QPlainTextEdit to an UndoHistory. contentsChange notifications widen one dirty
 * stretch, and textChanged pushes the pause timer back. When the timer runs out, tick turns the
 * stretch, or a whole text, into the next slot. pendingEdit reads back only that stretch, so the
 * cost follows the size of the change. Undo and redo write the history's edits into the document
 * while m_busy makes noteContents ignore them.
 */
#include "undo_recorder.h"

#include "textpad/page_formatter.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace ink {
namespace {

qsizetype documentLength(const QTextDocument* document)
{
    // characterCount includes the closing paragraph separator, so one is taken off; an empty
    // document gives 0.
    return std::max(0, document->characterCount() - 1);
}

} // namespace

QString EditorText(const QPlainTextEdit* editor)
{
    return DocumentText(*editor->document());
}

ChunkedText EditorChunks(const QPlainTextEdit* editor)
{
    // Each piece handed to append holds whole lines and at least kBatch characters, except the
    // last, which may be empty; a line longer than kBatch makes its piece larger.
    constexpr qsizetype kBatch = 256 * 1024;
    ChunkedText chunks;
    QString batch;
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
        if (block != editor->document()->begin())
            batch += QLatin1Char('\n');
        batch += block.text();
        if (batch.size() >= kBatch) {
            chunks.append(SelectionText(batch));
            batch.clear();
        }
    }
    chunks.append(SelectionText(batch));
    return chunks;
}

UndoRecorder::UndoRecorder(QPlainTextEdit* editor, std::unique_ptr<UndoTimer> timer,
                           QObject* parent)
    : QObject(parent), m_editor(editor), m_timer(std::move(timer))
{
    m_timer->setTimeoutHandler([this] { tick(); });
    connect(m_editor, &QPlainTextEdit::textChanged, this, &UndoRecorder::noteChange);
    connect(m_editor->document(), &QTextDocument::contentsChange, this,
            &UndoRecorder::noteContents);
    m_timer->restart();
}

UndoRecorder::~UndoRecorder() = default;

void UndoRecorder::noteChange()
{
    m_timer->restart();
}

void UndoRecorder::noteContents(int position, int removed, int added)
{
    Q_UNUSED(removed);
    if (m_busy || m_held)
        return;
    const qsizetype length = documentLength(m_editor->document());
    const qsizetype start = std::clamp<qsizetype>(position, 0, length);
    // tail counts the characters after the inserted stretch, which are the same characters that
    // followed the removed stretch, so it holds in the old text too. Example: with "hello" and X
    // typed at 2, length is 6, start is 2 and tail is 6 - 3 = 3.
    const qsizetype tail = std::clamp<qsizetype>(length - (qsizetype(position) + added), 0, length);
    // Taking the smaller start and the smaller tail widens the stretch so it covers every change
    // since the last snapshot.
    m_dirtyStart = m_dirty ? std::min(m_dirtyStart, start) : start;
    m_dirtyTail = m_dirty ? std::min(m_dirtyTail, tail) : tail;
    m_dirty = true;
}

void UndoRecorder::hold(bool held)
{
    m_held = held;
    m_timer->restart();
}

void UndoRecorder::takeWholeText(ChunkedText text)
{
    m_wholeText = true;
    m_knownWhole = true;
    m_knownText = std::move(text);
    // The given text replaces what the stretch described, so a later change starts a fresh stretch
    // measured against it.
    m_dirty = false;
}

void UndoRecorder::wholeTextComing()
{
    m_wholeText = true;
    m_knownWhole = false;
    m_knownText.clear();
    m_dirty = false;
}

TextEdit UndoRecorder::pendingEdit(qsizetype before) const
{
    const QTextDocument* document = m_editor->document();
    const qsizetype length = documentLength(document);
    // Clamping to before keeps the edit inside the old text. Continuing the example with before 5:
    // the selection is 2..3 ("X") and removed is 5 - 3 - 2 = 0.
    const qsizetype start = std::min({m_dirtyStart, length, before});
    const qsizetype tail = std::min({m_dirtyTail, length - start, before - start});
    QTextCursor cursor(m_editor->document());
    cursor.setPosition(int(start));
    cursor.setPosition(int(length - tail), QTextCursor::KeepAnchor);
    return {start, before - tail - start, SelectionText(cursor.selectedText())};
}

void UndoRecorder::tick()
{
    // While held, the recorder only pushes the pause back again and records nothing.
    if (m_held) {
        m_timer->restart();
        return;
    }
    if (!m_busy) {
        if (m_wholeText) {
            ChunkedText whole;
            if (m_knownWhole) {
                // Changed since it was given: the changed stretch alone is read back.
                whole = std::move(m_knownText);
                if (m_dirty) {
                    // The known text's size is the length before the changes, which pendingEdit
                    // needs.
                    const TextEdit edit = pendingEdit(whole.size());
                    whole.replace(edit.pos, edit.removed, edit.inserted);
                }
            } else {
                whole = EditorChunks(m_editor);
            }
            m_history.recordWhole(std::move(whole));
            m_wholeText = false;
            m_knownWhole = false;
            m_knownText = ChunkedText();
        } else if (!m_dirty) {
            // Nothing changed since the last snapshot: an empty edit still moves the history to
            // the next slot.
            m_history.recordEdit({});
        } else {
            // The current slot still holds the text as it was before these changes, so its size is
            // the before length.
            m_history.recordEdit(pendingEdit(m_history.currentSize()));
        }
    }
    m_dirty = false;
    m_timer->stop();
}

void UndoRecorder::writeBack(const std::vector<TextEdit>& edits)
{
    const int place = m_editor->textCursor().position();
    QScrollBar* bar = m_editor->verticalScrollBar();
    const int scrolled = bar->value();
    QTextCursor cursor(m_editor->document());
    // The edit block makes all edits one step for the document; each edit applies to the text as
    // the earlier ones left it.
    cursor.beginEditBlock();
    for (const TextEdit& edit : edits) {
        cursor.setPosition(int(edit.pos));
        cursor.setPosition(int(edit.pos + edit.removed), QTextCursor::KeepAnchor);
        cursor.insertText(edit.inserted);
    }
    cursor.endEditBlock();
    cursor = m_editor->textCursor();
    // The restored cursor is capped at the last position, because the written text may be shorter.
    cursor.setPosition(
        std::min(place, static_cast<int>(m_editor->document()->characterCount() - 1)));
    m_editor->setTextCursor(cursor);
    bar->setValue(scrolled);
    m_dirty = false;
}

void UndoRecorder::snapshotPending()
{
    // Text typed since the last pause is in no slot yet; stepping away without taking it
    // would lose it for good (Redo could not bring it back).
    if (m_timer->isActive())
        tick();
}

void UndoRecorder::undo()
{
    snapshotPending();
    if (!m_history.canUndo())
        return;
    // noteContents ignores the write-back while m_busy is set. textChanged still restarts the
    // timer, so it is stopped before m_busy clears.
    m_busy = true;
    writeBack(m_history.undoEdits());
    m_timer->stop();
    m_busy = false;
}

void UndoRecorder::redo()
{
    snapshotPending();
    if (!m_history.canRedo())
        return;
    m_busy = true;
    writeBack(m_history.redoEdits());
    m_timer->stop();
    m_busy = false;
}

} // namespace ink
