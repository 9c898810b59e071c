// Inkmoor, the suite's text pad.

#include "suite/command_line_info.h"
#include "suite/settings_store.h"
#include "textpad/textpad_app.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char* argv[])
{
    static constexpr ks::ProgramUsage usage{
        "inkmoor", "[TEXT-FILE]",
        "Inkmoor, the text pad of Kelbrin Studio: edits, previews and prints plain text.", nullptr};
    if (const std::optional<int> exitCode = ks::AnswerHelpOrVersion(argc, argv, usage))
        return *exitCode;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Inkmoor"));
    QApplication::setApplicationVersion(QStringLiteral(KELBRIN_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);
    // Not modal: a failed save of the place on the way out must not hold up the exit.
    ks::SetSettingsSaveReporter([](const QString& text) {
        auto* box =
            new QMessageBox(QMessageBox::Information, QApplication::applicationName(), text);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    });

    ink::TextpadApp textpad;
    textpad.start(QApplication::arguments().mid(1));
    return QApplication::exec();
}
