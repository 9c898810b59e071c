#pragma once
// The editor's timed undo: every change restarts the snapshot timer; when it runs out the
// text goes into the next history slot. Only the stretch the changes since the last
// snapshot touched is read from the editor, so a letter typed into a large file costs a
// letter. Undo and Redo write a snapshot back while
// marked busy, so the write-back itself is not recorded. A change still waiting for its pause
// is recorded before Undo or Redo moves, as if the pause had come.

#include "textpad/undo_history.h"
#include "textpad/undo_timer.h"

#include <QObject>
#include <memory>

class QPlainTextEdit;

namespace ink {

class UndoRecorder : public QObject {
    Q_OBJECT
public:
    // Starts the timer at once: the first snapshot is taken one pause after the editor
    // appears, whatever it holds then.
    UndoRecorder(QPlainTextEdit* editor, std::unique_ptr<UndoTimer> timer,
                 QObject* parent = nullptr);
    ~UndoRecorder() override;

    void noteChange(); // the change notification's timer restart (wired to textChanged)
    void tick();       // tUndo ran out
    void undo();
    void redo();

    // While held (a file still loading), the pause only starts again: the snapshot waits
    // for the whole text.
    void hold(bool held);
    // The editor was just given `text` whole (a file opened, a new document): the next
    // snapshot takes it as it is, unless the text changes again before.
    void takeWholeText(ChunkedText text);
    // The editor is being given a whole text that is not known yet (a file still loading):
    // unless takeWholeText comes first, the next snapshot reads the editor.
    void wholeTextComing();
    bool busy() const { return m_busy; }
    const UndoHistory& history() const { return m_history; }
    UndoTimer& timer() { return *m_timer; }

private:
    void writeBack(const std::vector<TextEdit>& edits);
    void snapshotPending(); // a change still waiting for its pause is recorded first
    void noteContents(int position, int removed, int added);
    // The changes since the last snapshot, as one edit of a text of `before` characters.
    TextEdit pendingEdit(qsizetype before) const;

    // The stretch changed since the last snapshot: from `m_dirtyStart` to `m_dirtyTail`
    // characters before the end (the same in the text before and after the changes).
    bool m_dirty = false;
    bool m_wholeText = true;   // the next snapshot takes the whole text
    bool m_knownWhole = false; // ... and it is m_knownText
    ChunkedText m_knownText;
    qsizetype m_dirtyStart = 0;
    qsizetype m_dirtyTail = 0;

    QPlainTextEdit* m_editor;
    std::unique_ptr<UndoTimer> m_timer;
    UndoHistory m_history;
    bool m_busy = false;
    bool m_held = false;
};

// The editor's whole text as the file holds it (DocumentText of its document).
QString EditorText(const QPlainTextEdit* editor);
// The same in compressed pieces, without ever spelling the whole text out.
ChunkedText EditorChunks(const QPlainTextEdit* editor);

} // namespace ink
