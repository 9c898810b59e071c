// Purgano: erases the stored settings of the chosen suite programs.

#include "frm_reg_clear.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Purgano"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kelbrin/icons/purgano.png")));
    purgano::frmRegClear window;
    window.show();
    return QApplication::exec();
}
