#pragma once
// Inkmoor's start-up and end: the instance lock (taken, but every start opens its own
// window), the command line as the file path, the window made on first use, ShutdownTextpad.

#include "textpad/textpad_state.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace ks {
class InstanceLock;
}

namespace ink {

class frmTextpad;

// The command line as a path: the arguments joined by single spaces, so a path with spaces
// arrives whole even when the caller did not quote it.
QString CommandLineText(const QStringList& arguments);

class TextpadApp : public QObject {
    Q_OBJECT
public:
    TextpadApp();
    ~TextpadApp() override;

    // Start-up steps 1 to 4 for the program's own arguments (without the program name).
    void start(const QStringList& arguments);
    // The command window's handling of a command text: the whole text is a file path.
    void ParseCommand(const QString& text);
    void ShutdownTextpad();

    TextpadState& state() { return m_state; }
    frmTextpad* window() const { return m_window.get(); }

private:
    frmTextpad* textpadWindow(); // made on first use

    TextpadState m_state;
    std::unique_ptr<ks::InstanceLock> m_lock;
    std::unique_ptr<frmTextpad> m_window;
};

} // namespace ink
