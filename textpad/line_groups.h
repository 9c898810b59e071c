#pragma once
// A large text goes into the editor with its lines gathered a few at a time into one paragraph,
// joined by U+2028, which the editor lays out as a line break. Its document costs some 150 bytes
// and a few microseconds a paragraph, so half a million short lines one paragraph each would
// take more memory than their text and seconds to put in; gathered, they take neither.

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <vector>

class QPlainTextEdit;
class QTextDocument;

namespace ink {

// A paragraph of gathered lines stays this short, so it lays out at once when typed into.
inline constexpr qsizetype kGroupChars = 2048;

// Turns the "\n" breaks inside each run of lines of `text` that fits in kGroupChars into
// U+2028 (a longer line stays on its own; a closing break stays). Returns how many lines each
// paragraph holds, the empty one after a closing break included.
std::vector<int> GatherLines(QString& text);

// Puts `text` ("\n" breaks) into `document` at `position` with its lines gathered, telling the
// editor's layout how many lines each new paragraph holds so its scroll range is right before
// they are laid out.
void InsertGathered(QTextDocument* document, qsizetype position, QString text);

// Sets the line count of every paragraph the layout has not broken into lines itself to the
// lines it holds. Returns whether any count changed.
bool RecountGatheredLines(QTextDocument* document);

// The editor forgets its paragraphs' line counts whenever its width changes; while the document
// holds gathered lines, this counts them again once the resizing has settled, so the scroll
// range keeps counting every line. A triple click, which selects a paragraph, selects the
// clicked line of one, as it does where every line is a paragraph.
class GatheredLines : public QObject {
public:
    explicit GatheredLines(QPlainTextEdit* editor);
    void setActive(bool active);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recount();
    void selectLineAt(int position);

    QPlainTextEdit* m_editor;
    QTimer m_settle;
    bool m_active = false;
    QElapsedTimer m_sinceDoubleClick;
    QPoint m_doubleClickAt;
};

} // namespace ink
