/*
 * Builds and runs the suite's modal message box. Settings shared by the dialogs (skin number,
 * painter, owner, key map, closed hook) live in one DialogState reached through Dialogs(); the Set
 * functions fill it, and the box reads it when it is parented, painted and previews keys.
 * ShowMessage creates a frmMsgBox, centres it, runs it modally, deletes it if it still exists,
 * runs the closed hook and returns the pressed index or kNoMessageAnswer. The box turns the
 * caption list into buttons, and layoutBox places them in twips through LayoutMessageBox, widening
 * the box when the row does not fit.
 */
#include "suite/message_box.h"

#include "suite/flat_button.h"
#include "suite/message_box_p.h"
#include "suite/skin_units.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>

namespace ks {

namespace detail {

DialogState& Dialogs()
{
    // Function-local static, so the state is built on first use and shared by every caller.
    static DialogState state;
    return state;
}

} // namespace detail

namespace {

// Shared by all boxes and written only by pressButton, so it keeps the last pressed index across
// boxes; ShowMessage returns it only when its own box was answered.
int gMessageResult = 0;
// A QPointer, so CurrentMessageBox gives null once the box is deleted.
QPointer<frmMsgBox> gCurrentBox;

// The design size of the box's inner area, in twips.
constexpr int kInnerWidthTwips = 8025;
constexpr int kInnerHeightTwips = 1665;

} // namespace

void SetDialogSkin(int* skinNumber, SkinPainter painter)
{
    // The pointer is kept rather than the number, so a later change to the program's skin number
    // is seen at the next RefreshFull; while it is null, skin() falls back to ownSkinNumber.
    detail::Dialogs().skinNumber = skinNumber;
    detail::Dialogs().painter = painter;
}

void SetDialogOwner(QWidget* owner)
{
    // Kept in a QPointer, so once the owner is destroyed later boxes are created without a parent.
    detail::Dialogs().owner = owner;
}

void SetDialogKeyMap(std::function<void(QKeyEvent*)> keyMap)
{
    detail::Dialogs().keyMap = std::move(keyMap);
}

void SetMessageClosedHook(std::function<void()> hook)
{
    detail::Dialogs().messageClosed = std::move(hook);
}

QStringList MessageButtonCaptions(const QString& buttonList)
{
    if (buttonList.isEmpty())
        return {QStringLiteral("Ok")};
    // Parts are kept as written: "Change, Convert" gives " Convert" with its space.
    return buttonList.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

MessageBoxLayout LayoutMessageBox(int innerWidth, int innerHeight, int buttonWidth,
                                  int buttonHeight, int buttonCount)
{
    MessageBoxLayout layout;
    // Design size 8025 by 1665 with four 975 by 255 buttons: buttonTop 1360, step 1025, total
    // 4100, firstLeft 3875, lefts 3875, 4900, 5925, 6950.
    layout.buttonTop = innerHeight - buttonHeight - 50;
    layout.step = buttonWidth + 50;
    const int total = layout.step * buttonCount;
    layout.innerWidth = innerWidth;
    layout.firstLeft = innerWidth - total - 50;
    // Eight such buttons: total 8200, firstLeft -225, so innerWidth becomes 8250 and the last
    // button ends at 8200.
    if (layout.firstLeft < 50) {
        // Widened so the row fits with the same 50 twips on both sides.
        layout.innerWidth = total + 50;
        layout.firstLeft = 50;
        layout.widened = true;
    }
    for (int i = 0; i < buttonCount; ++i)
        layout.buttonLefts.append(layout.firstLeft + i * layout.step);
    return layout;
}

frmMsgBox::frmMsgBox(const QString& text, const QString& buttonList, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      m_sLoad(buttonList)
{
    setWindowTitle(QStringLiteral("Message"));
    setObjectName(QStringLiteral("frmMsgBox"));
    const qreal dpi = logicalDpiX();
    // Both dimensions are converted with the horizontal logical DPI.
    setFixedSize(TwipsToPixels(kInnerWidthTwips, dpi), TwipsToPixels(kInnerHeightTwips, dpi));

    m_lblMsg = new QLabel(text, this);
    m_lblMsg->setObjectName(QStringLiteral("lblMsg"));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    m_lblMsg->setFont(font);
    m_lblMsg->setWordWrap(true);
    m_lblMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblMsg->setAttribute(Qt::WA_TranslucentBackground);
    // Plain text, so markup in a message shows as typed.
    m_lblMsg->setTextFormat(Qt::PlainText);

    const QStringList captions = MessageButtonCaptions(m_sLoad);
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new uButton(captions[i], this);
        button->setObjectName(QStringLiteral("cmd_%1").arg(i));
        button->resize(TwipsToPixels(kButtonWidthTwips, dpi),
                       TwipsToPixels(kButtonHeightTwips, dpi));
        // Each lambda captures its own index for pressButton; the filter on each button lets the
        // box preview keys sent to it.
        connect(button, &uButton::Click, this, [this, i] { pressButton(i); });
        button->installEventFilter(this);
        m_cmd.append(button);
    }
    installEventFilter(this);

    // Paints the skin and lays out the buttons before the first show.
    RefreshFull();
    if (!m_cmd.isEmpty())
        m_cmd.first()->setFocus();
}

// The skin object's own end drops its parts; detaching here would only give a dying box its
// native frame back (and show it again while visible).
frmMsgBox::~frmMsgBox() = default;

void frmMsgBox::RefreshFull()
{
    PaintSkin(this, m_skin, detail::Dialogs().skin(), detail::Dialogs().painter);
    QPalette palette = m_lblMsg->palette();
    // The label takes the skin's text colour only while the skin is attached.
    palette.setColor(QPalette::WindowText, m_skin.isAttached()
                                               ? m_skin.textColor()
                                               : this->palette().color(QPalette::WindowText));
    m_lblMsg->setPalette(palette);
    update();
    layoutBox();
}

void frmMsgBox::layoutBox()
{
    // The flag blocks re-entry, since the setFixedWidth below can resize the box and resizeEvent
    // calls back here.
    if (m_layingOut || m_cmd.isEmpty())
        return;
    m_layingOut = true;
    const qreal dpi = logicalDpiX();
    const QRect inner = contentsRect();
    const MessageBoxLayout layout =
        LayoutMessageBox(PixelsToTwips(inner.width(), dpi), PixelsToTwips(inner.height(), dpi),
                         kButtonWidthTwips, kButtonHeightTwips, int(m_cmd.size()));
    if (layout.widened) {
        const QMargins m = contentsMargins();
        setFixedWidth(TwipsToPixels(layout.innerWidth, dpi) + m.left() + m.right());
    }
    // Read again after a possible widening, so the label and buttons use the new width.
    const QRect area = contentsRect();
    // The label is inset 20 twips on each side, starts 5 twips down and ends 25 twips above the
    // buttons' top.
    m_lblMsg->setGeometry(area.left() + TwipsToPixels(20, dpi), area.top() + TwipsToPixels(5, dpi),
                          area.width() - TwipsToPixels(40, dpi),
                          TwipsToPixels(layout.buttonTop, dpi) - TwipsToPixels(25, dpi));
    for (int i = 0; i < m_cmd.size(); ++i)
        m_cmd[i]->move(area.left() + TwipsToPixels(layout.buttonLefts[i], dpi),
                       area.top() + TwipsToPixels(layout.buttonTop, dpi));
    m_layingOut = false;
}

void frmMsgBox::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutBox();
}

void frmMsgBox::pressButton(int index)
{
    // Set before accept so ShowMessage sees it once exec returns; m_answered shows this box, not
    // an earlier one, set it.
    gMessageResult = index;
    m_answered = true;
    accept();
}

bool frmMsgBox::eventFilter(QObject* watched, QEvent* event)
{
    // Key preview: the key's first receiver is the focused control (or the box itself).
    QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
    // The filter is on the box and on every button, so a key a button ignores and passes up to the
    // box would otherwise be handled twice.
    if (event->type() == QEvent::KeyPress && watched == first &&
        (watched == this || m_cmd.contains(watched))) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The key map sees every previewed key before Return and Escape are handled here.
        if (detail::Dialogs().keyMap)
            detail::Dialogs().keyMap(key);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter closes without an answer, even on a focused button.
            reject();
            return true;
        }
        if (key->key() == Qt::Key_Escape)
            return true; // the keyboard map decides what Esc does
    }
    return QDialog::eventFilter(watched, event);
}

int ShowMessage(const QString& text, const QString& buttonList)
{
    auto* box = new frmMsgBox(text, buttonList, detail::Dialogs().owner);
    gCurrentBox = box;
    if (const QScreen* screen = box->screen()) {
        const QRect available = screen->availableGeometry();
        // Centres the box on its screen's available area.
        box->move(available.center() - QPoint(box->width() / 2, box->height() / 2));
    }
    // The owner may be destroyed while the box waits (the studio shutting down), taking the
    // box with it; only a box that is still there is deleted here.
    QPointer<frmMsgBox> alive(box);
    box->exec();
    // Read before the delete; a box destroyed with its owner counts as unanswered.
    const bool answered = alive && alive->answered();
    // When the owner already destroyed the box, data() is null and the delete does nothing.
    delete alive.data();
    // Runs after every close, answered or not, once the box is deleted.
    if (detail::Dialogs().messageClosed)
        detail::Dialogs().messageClosed();
    return answered ? gMessageResult : kNoMessageAnswer;
}

int MessageResult()
{
    return gMessageResult;
}

frmMsgBox* CurrentMessageBox()
{
    return gCurrentBox.data();
}

} // namespace ks
