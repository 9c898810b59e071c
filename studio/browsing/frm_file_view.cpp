#include "frm_file_view.h"

namespace pixmoor {

frmFileView::frmFileView(ToolWindowServices& services, QWidget* owner)
    : StudioToolWindow(services, owner, QStringLiteral("File Viewer"), &StudioState::FileViewerOpen)
{
    setObjectName(QStringLiteral("frmFileView"));
}

void frmFileView::NextAudio()
{
}
void frmFileView::PreviouseAudio()
{
}
void frmFileView::ShowAudioList()
{
}
void frmFileView::HideAudioList()
{
}
void frmFileView::RefreshList()
{
}
void frmFileView::ExportList(int style)
{
    Q_UNUSED(style)
}

void frmFileView::StartPlayFor()
{
    m_playFor = true;
}

void frmFileView::StopPlayFor()
{
    m_playFor = false;
}

} // namespace pixmoor
