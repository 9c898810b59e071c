#pragma once
// The box a name is typed into over a list cell or a thumbnail caption: Enter confirms,
// Escape gives up, and losing the focus ends the edit.

#include "studio/studio_export.h"

#include <QLineEdit>

namespace pixmoor {

class PIXMOOR_EXPORT NameEditBox : public QLineEdit {
    Q_OBJECT
public:
    explicit NameEditBox(QWidget* parent = nullptr);

    // Shows the box over place with text; typed starts the edit with that character.
    // The name up to its extension's dot is selected (after the typed character).
    void begin(const QRect& place, const QString& text, const QString& extension, QChar typed);

Q_SIGNALS:
    void confirmed();
    void cancelled();
    void focusLost();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace pixmoor
