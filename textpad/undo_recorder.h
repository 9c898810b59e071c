#pragma once
// The editor's timed undo: every change restarts the snapshot timer; when it runs out the
// whole text goes into the next history slot. Undo and Redo write a snapshot back while
// marked busy, so the write-back itself is not recorded. A change still waiting for its pause
// is recorded before Undo or Redo moves, as if the pause had come.

#include "textpad/undo_history.h"
#include "textpad/undo_timer.h"

#include <QObject>
#include <memory>

class QTextEdit;

namespace ink {

class UndoRecorder : public QObject {
    Q_OBJECT
public:
    // Starts the timer at once: the first snapshot is taken one pause after the editor
    // appears, whatever it holds then.
    UndoRecorder(QTextEdit* editor, std::unique_ptr<UndoTimer> timer, QObject* parent = nullptr);
    ~UndoRecorder() override;

    void noteChange(); // the change notification's timer restart (wired to textChanged)
    void tick();       // tUndo ran out
    void undo();
    void redo();

    bool busy() const { return m_busy; }
    const UndoHistory& history() const { return m_history; }
    UndoTimer& timer() { return *m_timer; }

private:
    void writeBack(const QString& text);
    void snapshotPending(); // a change still waiting for its pause is recorded first

    QTextEdit* m_editor;
    std::unique_ptr<UndoTimer> m_timer;
    UndoHistory m_history;
    bool m_busy = false;
};

// The editor's whole text as the file holds it (DocumentText of its document).
QString EditorText(const QTextEdit* editor);

} // namespace ink
