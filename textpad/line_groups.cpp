#include "line_groups.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace ink {

std::vector<int> GatherLines(QString& text)
{
    std::vector<int> lines;
    char16_t* chars = reinterpret_cast<char16_t*>(text.data());
    const qsizetype size = text.size();
    qsizetype groupStart = 0;
    int groupLines = 1;
    qsizetype stop = text.indexOf(QLatin1Char('\n'));
    while (stop >= 0) {
        qsizetype next = text.indexOf(QLatin1Char('\n'), stop + 1);
        const qsizetype nextEnd = next < 0 ? size : next;
        // A closing break stays one, so the text ends where a paragraph does.
        if (stop + 1 < size && nextEnd - groupStart <= kGroupChars) {
            chars[stop] = QChar::LineSeparator;
            ++groupLines;
        } else {
            lines.push_back(groupLines);
            groupStart = stop + 1;
            groupLines = 1;
        }
        stop = next;
    }
    lines.push_back(groupLines);
    return lines;
}

void InsertGathered(QTextDocument* document, qsizetype position, QString text)
{
    const std::vector<int> lines = GatherLines(text);
    QTextCursor cursor(document);
    // Inside one edit block the layout hears of the new paragraphs only at its end, after
    // their line counts are set; it keeps a count that is not zero.
    cursor.beginEditBlock();
    cursor.setPosition(int(position));
    cursor.insertText(text);
    // After a closing break, the last paragraph is the one that was there already.
    const size_t ours = text.endsWith(QLatin1Char('\n')) ? lines.size() - 1 : lines.size();
    QTextBlock block = document->findBlock(int(position));
    for (size_t i = 0; i < ours; ++i) {
        const int count = lines[i];
        if (!block.isValid())
            break;
        block.setLineCount(count);
        block = block.next();
    }
    cursor.endEditBlock();
}

bool RecountGatheredLines(QTextDocument* document)
{
    bool changed = false;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.lineCount() != 1) // laid out into lines of its own, or hidden
            continue;
        const int lines = int(block.text().count(QChar::LineSeparator)) + 1;
        if (lines > 1) {
            block.setLineCount(lines);
            changed = true;
        }
    }
    return changed;
}

GatheredLines::GatheredLines(QPlainTextEdit* editor) : QObject(editor), m_editor(editor)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(100);
    connect(&m_settle, &QTimer::timeout, this, &GatheredLines::recount);
    m_editor->viewport()->installEventFilter(this);
}

void GatheredLines::setActive(bool active)
{
    m_active = active;
    if (!active)
        m_settle.stop();
}

bool GatheredLines::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_active)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Resize)
        m_settle.start();
    if (event->type() == QEvent::MouseButtonDblClick) {
        m_sinceDoubleClick.start();
        m_doubleClickAt = static_cast<QMouseEvent*>(event)->position().toPoint();
    }
    if (event->type() == QEvent::MouseButtonPress && m_sinceDoubleClick.isValid()) {
        const auto* press = static_cast<QMouseEvent*>(event);
        const QPoint at = press->position().toPoint();
        // The editor's own rule for a third click: soon after the second, close to it.
        if (press->button() == Qt::LeftButton &&
            m_sinceDoubleClick.elapsed() < QApplication::doubleClickInterval() &&
            (at - m_doubleClickAt).manhattanLength() < QApplication::startDragDistance()) {
            m_sinceDoubleClick.invalidate();
            // Where the click is in the text now: selecting the paragraph may scroll.
            const int clicked = m_editor->cursorForPosition(at).position();
            // After the editor has selected the paragraph.
            QTimer::singleShot(0, this, [this, clicked] { selectLineAt(clicked); });
        }
    }
    return QObject::eventFilter(watched, event);
}

void GatheredLines::selectLineAt(int position)
{
    QTextCursor cursor(m_editor->document());
    cursor.setPosition(std::min(position, m_editor->document()->characterCount() - 1));
    const QTextBlock block = cursor.block();
    const QString text = block.text();
    const int offset = cursor.positionInBlock();
    const int start = int(text.lastIndexOf(QChar::LineSeparator, offset - 1)) + 1;
    const int stop = int(text.indexOf(QChar::LineSeparator, offset));
    if (stop < 0 && start == 0)
        return; // the paragraph is one line: the editor's selection is that line
    cursor.setPosition(block.position() + start);
    if (stop >= 0)
        cursor.setPosition(block.position() + stop + 1, QTextCursor::KeepAnchor);
    else if (!cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor))
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
}

void GatheredLines::recount()
{
    QTextDocument* document = m_editor->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    // The editor takes its scroll range from the layout's size signal.
    if (RecountGatheredLines(document))
        Q_EMIT layout->documentSizeChanged(layout->documentSize());
}

} // namespace ink
