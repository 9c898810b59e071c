// Purgano: erases the stored settings of the chosen suite programs.

#include "frm_reg_clear.h"
#include "suite/skin.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Purgano"));
    QApplication::setWindowIcon(ks::SuiteIcon(QStringLiteral("purgano")));
    purgano::frmRegClear window;
    window.show();
    return QApplication::exec();
}
