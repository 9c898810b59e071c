#pragma once
// The value prompt: asks for one whole number without blocking the studio. The caller shows it,
// sets Text1 to the proposed value and polls ValueResult().

#include "platform/ui/caption_skin.h"
#include "suite/skin.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <optional>

namespace ks {

class uButton;

inline constexpr int kValueRejected = -1234321;

// The whole number a prompt text stands for: digits with an optional sign, within 32 bits.
std::optional<int> ValueFromText(const QString& text);
// The text after an edit: the edited text when it converts, else the text before the key.
QString ValueTextAfterEdit(const QString& before, const QString& edited);
// What "Accept" leaves in ValueResult.
int AcceptedValue(const QString& text);

// The prompt's last answer: the number on Accept, kValueRejected on Reject, on a text that
// does not convert or on the close box; callers reset it to 0 when they have picked it up.
int& ValueResult();

class frmValue : public QDialog, public SkinnedWindow {
    Q_OBJECT
public:
    explicit frmValue(QWidget* owner = nullptr);
    ~frmValue() override;

    void RefreshFull() override;

    QLineEdit* Text1() const { return m_text1; }
    QLabel* lblValue() const { return m_lblValue; }
    uButton* Command1() const { return m_accept; } // "Accept"
    uButton* Command2() const { return m_reject; } // "Reject"
    platform::CaptionSkin& skin() { return m_skin; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override; // Esc: as "Reject"

private:
    void textChanged(const QString& text);

    platform::CaptionSkin m_skin;
    QLabel* m_lblValue = nullptr;
    QLineEdit* m_text1 = nullptr;
    uButton* m_accept = nullptr;
    uButton* m_reject = nullptr;
    QString m_before;
    bool m_restoring = false;
    bool m_answered = false;
};

// Opens a new prompt (deleted when closed) with Text1 = proposed; returns it.
frmValue* ShowValuePrompt(const QString& proposed = QStringLiteral("1"));

} // namespace ks
