/*
 * A tool window registered as "ThumbnailView", whose open state is kept in
 * StudioState::ThumbnailViewOpen.
 */
#include "frm_thumbnail.h"

namespace pixmoor {

frmThumbnail::frmThumbnail(Studio& studio, QWidget* owner)
    : StudioToolWindow(studio, owner, QStringLiteral("ThumbnailView"),
                       &StudioState::ThumbnailViewOpen)
{
    setObjectName(QStringLiteral("frmThumbnail"));
}

} // namespace pixmoor
