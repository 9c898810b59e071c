// Purgano: erases the stored settings of the chosen suite programs.

#include "frm_reg_clear.h"
#include "suite/command_line_info.h"
#include "suite/skin.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    static constexpr ks::ProgramUsage usage{
        "purgano", "",
        "Purgano, the settings cleaner of Kelbrin Studio: erases the stored settings of the\n"
        "suite's programs you tick.",
        nullptr};
    // Help and version requests are answered from the usage text before any QApplication exists,
    // returning their exit code; an empty optional means the window should open.
    if (const std::optional<int> exitCode = ks::AnswerHelpOrVersion(argc, argv, usage))
        return *exitCode;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Purgano"));
    QApplication::setWindowIcon(ks::SuiteIcon(QStringLiteral("purgano")));
    purgano::frmRegClear window;
    window.show();
    // Runs until the last window closes, as Qt does by default, and returns the loop's exit code.
    return QApplication::exec();
}
