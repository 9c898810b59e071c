#include "frm_explorer_view.h"

namespace pixmoor {

frmExplorerView::frmExplorerView(ToolWindowServices& services, QWidget* owner)
    : StudioToolWindow(services, owner, QStringLiteral("Explorer"), &StudioState::ExplorerOpen,
                       Qt::Tool)
{
    setObjectName(QStringLiteral("frmExplorerView"));
}

void frmExplorerView::SelectFolder(const QString& path)
{
    m_folder = path;
}

} // namespace pixmoor
