/*
 * Asks for one whole number without blocking the caller. Free functions hold the text rules, and
 * frmValue wires them to a label, an edit box and two flat buttons. Every change to the box runs
 * through textChanged, which falls back to the last text that converts, so the box always holds a
 * valid number. Accept, Reject, Esc and the close box each leave their answer in the process-wide
 * ValueResult(), and m_answered keeps a later close from overwriting it.
 */
#include "suite/value_prompt.h"

#include "suite/flat_button.h"
#include "suite/message_box_p.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <limits>

namespace ks {

// Trims the text, then allows a sign only as the first character and ASCII digits everywhere else.
// So " -42 " gives -42, while "4 2", "1e3" and "" give nothing. A lone "-" passes the scan but
// fails toLongLong.
std::optional<int> ValueFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (int i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        const bool sign = i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'));
        if (!sign && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return std::nullopt;
    }
    bool ok = false;
    // The text is parsed as 64 bits first, so "2147483648" is caught by the range check instead of
    // wrapping to a negative int.
    const qlonglong value = trimmed.toLongLong(&ok, 10);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

// With "12" before, an edit to "12a" gives back "12". An empty text does not convert, so deleting
// the last character is undone as well.
QString ValueTextAfterEdit(const QString& before, const QString& edited)
{
    return ValueFromText(edited) ? edited : before;
}

int AcceptedValue(const QString& text)
{
    return ValueFromText(text).value_or(kValueRejected);
}

int& ValueResult()
{
    static int result = 0;
    return result;
}

frmValue::frmValue(QWidget* owner)
    : QDialog(owner,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Form1"));
    setObjectName(QStringLiteral("frmValue"));
    setFixedSize(182, 70);

    m_lblValue = new QLabel(QStringLiteral("Enter Value:"), this);
    m_lblValue->setObjectName(QStringLiteral("lblValue"));
    m_text1 = new QLineEdit(QStringLiteral("1"), this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_reject = new uButton(QStringLiteral("Reject"), this);
    m_reject->setObjectName(QStringLiteral("Command2"));
    m_accept = new uButton(QStringLiteral("Accept"), this);
    m_accept->setObjectName(QStringLiteral("Command1"));
    m_before = m_text1->text();

    // textChanged also fires on setText, including the proposed value set by ShowValuePrompt and
    // the restore inside textChanged itself.
    connect(m_text1, &QLineEdit::textChanged, this, &frmValue::textChanged);
    // The answer and m_answered are set before close(), so closeEvent leaves them as they are.
    connect(m_accept, &uButton::Click, this, [this] {
        ValueResult() = AcceptedValue(m_text1->text());
        m_answered = true;
        close();
    });
    connect(m_reject, &uButton::Click, this, [this] {
        ValueResult() = kValueRejected;
        m_answered = true;
        close();
    });
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_text1),
                       static_cast<QWidget*>(m_accept), static_cast<QWidget*>(m_reject)})
        w->installEventFilter(this);

    RefreshFull();
}

// As the message box: the skin object's own end drops its parts without re-creating a frame.
frmValue::~frmValue() = default;

void frmValue::RefreshFull()
{
    // PaintSkin may rewrite the shared skin number (above 11 becomes 2). It also sets the dialog's
    // Window colour, which the label check below reads.
    PaintSkin(this, m_skin, detail::Dialogs().skin(), detail::Dialogs().painter);
    QPalette palette = m_lblValue->palette();
    // The label is white by design; on a light skin it would vanish, so it takes the skin's
    // text colour whenever white does not read.
    palette.setColor(QPalette::WindowText,
                     platform::ReadableOn(Qt::white, this->palette().color(QPalette::Window), 3.0));
    m_lblValue->setPalette(palette);
    const QRect area = contentsRect();
    const int x = area.left() + 8;
    m_lblValue->setGeometry(x, area.top() + 4, area.width() - 16, 16);
    m_text1->setGeometry(x, area.top() + 21, area.width() - 16, 21);
    // Two equal buttons with an 8-pixel gap inside 8-pixel margins. A 182-pixel-wide area gives
    // (182 - 24) / 2 = 79, which puts Reject at 8 and Accept at 95.
    const int buttonWidth = (area.width() - 16 - 8) / 2;
    m_reject->setGeometry(x, area.top() + 48, buttonWidth, 18);
    m_accept->setGeometry(x + buttonWidth + 8, area.top() + 48, buttonWidth, 18);
    update();
}

void frmValue::textChanged(const QString& text)
{
    if (m_restoring)
        return;
    const QString kept = ValueTextAfterEdit(m_before, text);
    if (kept != text) {
        m_restoring = true;
        const int cursor = m_text1->cursorPosition();
        m_text1->setText(kept);
        // Steps back one place, on the assumption that the refused edit added one character at the
        // cursor. Typing "a" at the end of "12" leaves the cursor after the "2".
        m_text1->setCursorPosition(std::clamp(cursor - 1, 0, int(kept.size())));
        m_restoring = false;
    }
    m_before = kept;
}

void frmValue::closeEvent(QCloseEvent* event)
{
    // Closed by its close box: answer as Reject, so whoever polls stops waiting.
    if (!m_answered)
        ValueResult() = kValueRejected;
    m_answered = true;
    QDialog::closeEvent(event);
}

void frmValue::reject()
{
    // Whoever polls hears "Reject", as from the button.
    if (!m_answered)
        ValueResult() = kValueRejected;
    m_answered = true;
    QDialog::reject();
}

bool frmValue::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
    // Only the widget with focus acts, so a key press that propagates from the edit box up to the
    // dialog is handled once.
    if (event->type() == QEvent::KeyPress && watched == first) {
        if (watched == m_text1)
            m_before = m_text1->text();
        if (detail::Dialogs().keyMap)
            detail::Dialogs().keyMap(static_cast<QKeyEvent*>(event));
    }
    return QDialog::eventFilter(watched, event);
}

frmValue* ShowValuePrompt(const QString& proposed)
{
    auto* prompt = new frmValue(detail::Dialogs().owner);
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    prompt->show();
    // The text is set after construction, so it passes through textChanged: a proposed text that
    // does not convert leaves "1" in the box.
    prompt->Text1()->setText(proposed);
    return prompt;
}

} // namespace ks
