#include "frm_main.h"

#include "studio.h"

#include <QCloseEvent>
#include <QMenuBar>

namespace pixmoor {

frmMain::frmMain(Studio& studio) : m_studio(studio)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(Caption());
    buildMenus();
}

QString frmMain::Caption()
{
    return QStringLiteral("Pixmoor Studio v") + QStringLiteral(KELBRIN_VERSION);
}

void frmMain::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* exit = file->addAction(QStringLiteral("&Exit Program"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    connect(exit, &QAction::triggered, this, [this] { m_studio.ShutdownStudio(); });
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // The main window never unloads itself: closing it runs the studio's shutdown, which
    // ends the process.
    event->ignore();
    m_studio.ShutdownStudio();
}

} // namespace pixmoor
