#pragma once
// frmPageSetup, the margins window: four boxes of margins in inches, OK, Cancel, Print...

#include "textpad/page_formatter.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QPushButton;

namespace ink {

struct TextpadState;

class frmPageSetup : public QDialog {
    Q_OBJECT
public:
    // `roomForText` says whether margins leave room for a line of text on the page; OK
    // refuses margins that do not, since no page could take a character.
    frmPageSetup(TextpadState& state, std::function<bool(const Margins&)> roomForText,
                 QWidget* parent = nullptr);

    QComboBox* leftBox() const { return m_left; }
    QComboBox* rightBox() const { return m_right; }
    QComboBox* topBox() const { return m_top; }
    QComboBox* bottomBox() const { return m_bottom; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* printButton() const { return m_print; }

    Margins chosenMargins() const;

private:
    void onOk();
    void onPrint();

    TextpadState& m_state;
    std::function<bool(const Margins&)> m_roomForText;
    QComboBox* m_left;
    QComboBox* m_right;
    QComboBox* m_top;
    QComboBox* m_bottom;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_print;
};

inline const QString kNoRoomMessage = QStringLiteral(
    "These margins leave no room for text on the page. Please choose smaller margins.");

} // namespace ink
