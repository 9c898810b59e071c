#pragma once
// The thumbnail view, the column at the right of the studio. This is its frame; the pages
// of thumbnails arrive with the browsing windows.

#include "studio/common/tool_window.h"

namespace pixmoor {

class PIXMOOR_EXPORT frmThumbnail : public StudioToolWindow {
    Q_OBJECT
public:
    frmThumbnail(ToolWindowServices& services, QWidget* owner);
};

} // namespace pixmoor
