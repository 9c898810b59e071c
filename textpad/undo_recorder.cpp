#include "undo_recorder.h"

#include "textpad/page_formatter.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>

namespace ink {

QString EditorText(const QTextEdit* editor)
{
    return DocumentText(*editor->document());
}

UndoRecorder::UndoRecorder(QTextEdit* editor, std::unique_ptr<UndoTimer> timer, QObject* parent)
    : QObject(parent), m_editor(editor), m_timer(std::move(timer))
{
    m_timer->setTimeoutHandler([this] { tick(); });
    connect(m_editor, &QTextEdit::textChanged, this, &UndoRecorder::noteChange);
    m_timer->restart();
}

UndoRecorder::~UndoRecorder() = default;

void UndoRecorder::noteChange()
{
    m_timer->restart();
}

void UndoRecorder::tick()
{
    if (!m_busy)
        m_history.record(EditorText(m_editor));
    m_timer->stop();
}

void UndoRecorder::writeBack(const QString& text)
{
    const int place = m_editor->textCursor().position();
    m_editor->setPlainText(text);
    QTextCursor cursor = m_editor->textCursor();
    cursor.setPosition(
        std::min(place, static_cast<int>(m_editor->document()->characterCount() - 1)));
    m_editor->setTextCursor(cursor);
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
    m_busy = true;
    writeBack(m_history.undo());
    m_timer->stop();
    m_busy = false;
}

void UndoRecorder::redo()
{
    snapshotPending();
    if (!m_history.canRedo())
        return;
    m_busy = true;
    writeBack(m_history.redo());
    m_timer->stop();
    m_busy = false;
}

} // namespace ink
