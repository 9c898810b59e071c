/*
 * Tool window where the user writes a script, one command per line. Run or Ctrl+Enter saves the
 * text, splits it into list entries with ScriptEntries, and steps through them on timer m_tL. Each
 * tick hides the window and runs the next entry through runWord. After the last entry, the saved
 * text is restored and the window shown again. Delay lines change the wait between steps instead
 * of running, and a zero delay stops the timer. Closing deletes the window and clears
 * ScriptingOpen, which the constructor sets.
 */
#include "frm_scripting.h"

#include "script_lines.h"
#include "studio/studio_state.h"
#include "suite/flat_button.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>

namespace pixmoor {

frmScripting::frmScripting(StudioState& state, std::function<void(const QString&)> runWord,
                           QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      m_state(state), m_runWord(std::move(runWord)), m_text(new QPlainTextEdit(this)),
      m_list(new QListWidget(this)), m_run(new ks::uButton(QStringLiteral("Run"), this))
{
    setObjectName(QStringLiteral("frmScripting"));
    setWindowTitle(QStringLiteral("Scripting Window"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kSize);
    m_text->setObjectName(QStringLiteral("Text1"));
    m_list->setObjectName(QStringLiteral("List1"));
    m_run->setObjectName(QStringLiteral("uButton1"));
    // The filter catches Ctrl+Enter before the text box types a line break.
    m_text->installEventFilter(this);
    m_tL.setInterval(kScriptStepMs);
    connect(&m_tL, &QTimer::timeout, this, &frmScripting::tick);
    connect(m_run, &ks::uButton::Click, this, &frmScripting::Run);
    // Clicking a line runs that line alone; a running script goes on from there.
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { runEntry(m_list->row(item)); });
    m_state.ScriptingOpen = true;
    m_skin.setFixedBorder(true);
    RefreshFull();
    layOut();
    // Opens in the middle of the screen, clear of the strip along the top.
    if (const QScreen* place = screen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(place->availableGeometry().center());
        move(frame.topLeft());
    }
}

frmScripting::~frmScripting() = default;

void frmScripting::RefreshFull()
{
    ks::PaintSkin(this, m_skin, m_state.SkinNumber);
    update();
}

void frmScripting::layOut()
{
    // Worked example: an inner width of 300 gives a list 100 wide and a text box 300 - 100 - 18 =
    // 182 wide, with the Run button 25 high along the bottom.
    const QRect inner = contentsRect();
    const int listWidth = inner.width() / 3;
    const int buttonHeight = 25;
    const int gap = 6;
    m_text->setGeometry(inner.left() + gap, inner.top() + gap, inner.width() - listWidth - 3 * gap,
                        inner.height() - buttonHeight - 3 * gap);
    m_list->setGeometry(inner.right() - listWidth - gap + 1, inner.top() + gap, listWidth,
                        inner.height() - buttonHeight - 3 * gap);
    m_run->setGeometry(inner.left() + gap, inner.bottom() - buttonHeight - gap + 1, 75,
                       buttonHeight);
}

void frmScripting::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void frmScripting::Run()
{
    m_saveText = m_text->toPlainText();
    startRun();
}

void frmScripting::startRun()
{
    // The list is rebuilt from the current text, and processEvents lets it paint before the first
    // entry runs.
    m_list->clear();
    m_list->addItems(ScriptEntries(m_text->toPlainText()));
    m_list->setCurrentRow(-1);
    QCoreApplication::processEvents();
    selectEntry(1);
    // A first line "delay:0" has halted the script before it began.
    if (m_tL.interval() > 0)
        m_tL.start();
}

void frmScripting::selectEntry(int index)
{
    m_list->setCurrentRow(index);
    runEntry(index);
}

void frmScripting::runEntry(int index)
{
    const QListWidgetItem* item = m_list->item(index);
    // An index past the list, or -1, runs nothing.
    if (!item)
        return;
    const QString line = item->text();
    if (IsDelayLine(line)) {
        // A rest that is no number leaves the wait as it was.
        if (const std::optional<int> delay = DelayOf(line)) {
            m_tL.stop();
            m_tL.setInterval(*delay);
            // A zero delay halts the script after this line.
            if (*delay > 0)
                m_tL.start();
        }
        return;
    }
    // An ordinary line puts the standard step back, so a delay lengthens only the wait that
    // follows it.
    m_tL.setInterval(kScriptStepMs);
    m_runWord(line);
}

void frmScripting::tick()
{
    const int current = m_list->currentRow();
    // With 3 entries, a current row of 1 runs row 2, and a current row of 2 ends the script.
    if (current < m_list->count() - 1) {
        // The text is locked and the window hidden while commands run.
        m_text->setEnabled(false);
        hide();
        selectEntry(current + 1);
        return;
    }
    m_text->setEnabled(true);
    m_tL.stop();
    m_text->setPlainText(m_saveText);
    m_text->selectAll();
    // The window system may have minimised it along with the strip it belongs to.
    showNormal();
    activateWindow();
    m_text->setFocus();
}

bool frmScripting::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The keypad modifier is masked out, so Ctrl with the keypad Enter also runs the script.
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            // Ctrl+Enter runs; the line break it would type never reaches the text.
            m_saveText = m_text->toPlainText();
            startRun();
            QCoreApplication::processEvents();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmScripting::closeEvent(QCloseEvent* event)
{
    // The timer stops before the window is deleted on close, so no tick reaches it afterwards.
    m_tL.stop();
    m_state.ScriptingOpen = false;
    m_skin.detach();
    QWidget::closeEvent(event);
}

} // namespace pixmoor
