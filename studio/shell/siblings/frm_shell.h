#pragma once
// frmShell: the black "Shell Out" window that keeps the studio waiting while another program
// of the suite (Setmoor) runs. It starts ShellOutPath 100 ms after it shows, waits for the
// program to end and closes; "Override" closes it at once and leaves the program running.

#include <QDialog>
#include <QString>
#include <functional>

class QTimer;

namespace ks {
class uButton;
}

namespace pixmoor {

class frmShell : public QDialog {
    Q_OBJECT
public:
    using ShowMessageFn = std::function<void(const QString& text)>;

    explicit frmShell(ShowMessageFn showMessage, QWidget* owner = nullptr);
    ~frmShell() override;

    QString ShellOutPath;

    // Starts the file as a program; with wait, returns when it has ended or Override was
    // pressed, letting window events run meanwhile. False when it could not be started.
    bool ShellExecAndWait(const QString& file, bool wait);

    ks::uButton* overrideButton() const { return m_override; }
    static QString UnableToOpenText(const QString& file);

Q_SIGNALS:
    void overridden();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void runTick();

    ShowMessageFn m_showMessage;
    ks::uButton* m_override = nullptr;
    QTimer* tRun = nullptr;
    bool m_ran = false;
};

} // namespace pixmoor
