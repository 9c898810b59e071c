#include "frm_thumbnail.h"

namespace pixmoor {

frmThumbnail::frmThumbnail(ToolWindowServices& services, QWidget* owner)
    : StudioToolWindow(services, owner, QStringLiteral("ThumbnailView"),
                       &StudioState::ThumbnailViewOpen)
{
    setObjectName(QStringLiteral("frmThumbnail"));
}

} // namespace pixmoor
