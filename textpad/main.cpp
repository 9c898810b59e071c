// Inkmoor, the suite's text pad.

#include "textpad/textpad_app.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Inkmoor"));
    QApplication::setApplicationVersion(QStringLiteral(KELBRIN_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);

    ink::TextpadApp textpad;
    textpad.start(QApplication::arguments().mid(1));
    return QApplication::exec();
}
