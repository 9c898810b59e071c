// Inkmoor, the suite's text pad.

#include "suite/settings_store.h"
#include "textpad/textpad_app.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char* argv[])
{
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
