#pragma once
// The skinned message box: every message and multiple-choice question of the studio. Its
// buttons come from a comma-separated caption list; the answer is the pressed button's index.

#include "platform/ui/caption_skin.h"
#include "suite/skin.h"

#include <QDialog>
#include <QLabel>
#include <QList>
#include <QStringList>
#include <functional>

class QKeyEvent;

namespace ks {

class uButton;

// ---- what the suite's dialogs share: the program's skin, owner and keyboard map ----

// The program's skin number (kept by its state object) and painter. Without it the boxes paint
// with a skin number of their own, 6.
void SetDialogSkin(int* skinNumber, SkinPainter painter = SkinPainter::Pixmoor);
// The window the boxes stay above (Pixmoor's main window); null for none.
void SetDialogOwner(QWidget* owner);
// Every key a box sees is also handed here (the studio's keyboard map, so Esc ends Pixmoor).
void SetDialogKeyMap(std::function<void(QKeyEvent*)> keyMap);
// Runs when a message box closes (the studio refreshes its task bar list).
void SetMessageClosedHook(std::function<void()> hook);

// ---- rules, in twips, for the tests and the window ----

// "Save,Save As,Dont Save,Cancel" -> its four captions as given (spaces kept); a trailing comma
// gives an empty last caption; an empty list gives the single "Ok".
QStringList MessageButtonCaptions(const QString& buttonList);

struct MessageBoxLayout {
    int buttonTop = 0;
    int step = 0;      // button width + 50
    int firstLeft = 0; // left of button 0
    QList<int> buttonLefts;
    int innerWidth = 0; // the inner width the box needs (wider than given when widened)
    bool widened = false;
};
MessageBoxLayout LayoutMessageBox(int innerWidth, int innerHeight, int buttonWidth,
                                  int buttonHeight, int buttonCount);

inline constexpr int kButtonWidthTwips = 975;
inline constexpr int kButtonHeightTwips = 255;

// ---- the window ----

class frmMsgBox : public QDialog, public SkinnedWindow {
    Q_OBJECT
public:
    frmMsgBox(const QString& text, const QString& buttonList, QWidget* owner = nullptr);
    ~frmMsgBox() override;

    void RefreshFull() override;

    QLabel* lblMsg() const { return m_lblMsg; }
    const QList<uButton*>& cmd() const { return m_cmd; }
    QString sLoad() const { return m_sLoad; }
    bool answered() const { return m_answered; } // closed by one of its buttons
    platform::CaptionSkin& skin() { return m_skin; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutBox();
    void pressButton(int index);

    platform::CaptionSkin m_skin;
    QLabel* m_lblMsg = nullptr;
    QList<uButton*> m_cmd;
    QString m_sLoad;
    bool m_layingOut = false;
    bool m_answered = false;
};

// What ShowMessage returns for a box closed without a button (Enter, its close box, its owner
// going away): no button has this index, so a caller never takes an earlier box's answer.
inline constexpr int kNoMessageAnswer = -1;

// Shows a fresh message box modally and returns when it closes: the pressed button's index,
// or kNoMessageAnswer.
int ShowMessage(const QString& text, const QString& buttonList = QString());
// Index (from 0) of the button last pressed in any message box; only a button press sets it.
int MessageResult();
// The box ShowMessage has open now, or null.
frmMsgBox* CurrentMessageBox();

} // namespace ks
