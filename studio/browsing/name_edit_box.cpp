/*
 * A one-line edit box that stays hidden until begin places it over a cell, fills it and selects
 * the part of the name before the extension. Key and focus events become the three signals its
 * owner listens to.
 */
#include "name_edit_box.h"

#include <QKeyEvent>

namespace pixmoor {

NameEditBox::NameEditBox(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("txtEdit"));
    hide();
}

void NameEditBox::begin(const QRect& place, const QString& text, const QString& extension,
                        QChar typed)
{
    // The dot before the extension is not part of the name the user means to retype.
    const int extensionPart = extension.isEmpty() ? 0 : static_cast<int>(extension.size()) + 1;
    // For "photo.jpg" with extension "jpg", extensionPart is 4, so 5 characters are selected
    // ("photo"). With a typed character in front, the same 5 characters are selected, starting one
    // place later.
    if (!typed.isNull()) {
        setText(typed + text);
        const int length = std::max(0, static_cast<int>(text.size()) - extensionPart);
        setSelection(1, length);
    } else {
        setText(text);
        setSelection(0, std::max(0, static_cast<int>(text.size()) - extensionPart));
    }
    setGeometry(place);
    show();
    raise();
    setFocus();
}

void NameEditBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return, Enter and Escape are consumed here and never reach QLineEdit.
        Q_EMIT confirmed();
        return;
    case Qt::Key_Escape:
        Q_EMIT cancelled();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void NameEditBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Emitted only after QLineEdit has handled the focus loss itself.
    Q_EMIT focusLost();
}

} // namespace pixmoor
