/*
 * Draws and drives uButton, a flat black button whose caption rectangle is the only part that
 * takes the mouse. LayoutFlatButton turns twip offsets into pixels for the current size, and
 * painting, press and release all read that same parts() geometry. A click therefore counts only
 * when both the press and the release land inside the caption. m_pressed links the mouse handlers
 * to painting: it turns the outline red until a release or an enable change clears it.
 */
#include "suite/flat_button.h"

#include "suite/skin_units.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace ks {

namespace {

const QColor kRest(255, 255, 255);
const QColor kPressed(255, 0, 0);
const QColor kFocus(192, 192, 192);
const QColor kDisabledText(128, 128, 128);

} // namespace

FlatButtonGeometry LayoutFlatButton(const QSize& size, qreal dpi)
{
    auto px = [dpi](int twips) { return TwipsToPixels(twips, dpi); };
    FlatButtonGeometry g;
    g.outline = QRect(0, 0, size.width(), size.height());
    g.focusMark = QRect(px(20), px(20), size.width() - px(40), size.height() - px(40));
    // std::max keeps the caption width at zero, never negative, on buttons narrower than 180
    // twips.
    g.caption = QRect(px(90), px(20), std::max(0, size.width() - px(180)), size.height());
    return g;
}

uButton::uButton(QWidget* parent) : uButton(QString::fromLatin1(kDefaultCaption), parent)
{
}

uButton::uButton(const QString& caption, QWidget* parent) : QWidget(parent), m_caption(caption)
{
    setFocusPolicy(Qt::StrongFocus);
    // A small, slightly condensed face keeps captions like "Dont Save" inside 975 twips.
    QFont captionFont = font();
    captionFont.setPointSizeF(8);
    captionFont.setStretch(QFont::SemiCondensed);
    setFont(captionFont);
    // Allowed because paintEvent fills the whole rect black first, so Qt need not clear the
    // background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Starts at 975 by 255 twips, each axis converted with its own logical dpi.
    resize(TwipsToPixels(975, logicalDpiX()), TwipsToPixels(255, logicalDpiY()));
}

void uButton::setCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

QSize uButton::sizeHint() const
{
    // The width exceeds 975 twips only when the caption plus 240 twips of margin needs it; the
    // height likewise takes the font height plus 6 pixels when that is larger.
    const int textWidth = fontMetrics().horizontalAdvance(m_caption);
    return QSize(
        std::max(TwipsToPixels(975, logicalDpiX()), textWidth + TwipsToPixels(240, logicalDpiX())),
        std::max(TwipsToPixels(255, logicalDpiY()), fontMetrics().height() + 6));
}

FlatButtonGeometry uButton::parts() const
{
    // The horizontal dpi serves both axes.
    return LayoutFlatButton(size(), logicalDpiX());
}

void uButton::paintEvent(QPaintEvent*)
{
    const FlatButtonGeometry g = parts();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setPen(m_pressed ? kPressed : kRest);
    painter.setBrush(Qt::NoBrush);
    // Shrinking by one pixel keeps a 1-pixel pen's right and bottom edges inside the widget.
    painter.drawRect(g.outline.adjusted(0, 0, -1, -1));
    if (hasFocus()) {
        QPen dotted(kFocus, 1, Qt::DotLine);
        painter.setPen(dotted);
        painter.drawRect(g.focusMark.adjusted(0, 0, -1, -1));
    }
    // The caption part's own bounds cut a caption that is too long.
    painter.setClipRect(g.caption);
    painter.setPen(isEnabled() ? kRest : kDisabledText);
    painter.drawText(g.caption, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                     m_caption);
}

void uButton::mousePressEvent(QMouseEvent* event)
{
    // A press on the border strip outside the caption is ignored and does not arm m_pressed.
    if (event->button() == Qt::LeftButton &&
        parts().caption.contains(event->position().toPoint())) {
        m_pressed = true;
        update();
    }
}

void uButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Without an armed press the release is ignored, so a press that began outside the caption
    // never clicks.
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    update();
    // Releasing outside the caption clears the red look but emits nothing, so dragging off cancels
    // the click.
    if (parts().caption.contains(event->position().toPoint()))
        Q_EMIT Click();
}

void uButton::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter click at once, without the pressed look; other keys go to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Q_EMIT Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void uButton::focusInEvent(QFocusEvent* event)
{
    // Repaints so the dotted focus mark appears or disappears.
    QWidget::focusInEvent(event);
    update();
}

void uButton::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void uButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Disabling mid-press clears m_pressed, so the outline does not stay red.
        m_pressed = false;
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace ks
