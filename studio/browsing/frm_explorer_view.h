#pragma once
// The explorer: the folder tree down the left of the studio. This is its frame in the
// studio; the tree itself arrives with the browsing windows.

#include "studio/common/tool_window.h"

namespace pixmoor {

class PIXMOOR_EXPORT frmExplorerView : public StudioToolWindow {
    Q_OBJECT
public:
    frmExplorerView(ToolWindowServices& services, QWidget* owner);

    // "selectdir:": make the folder the tree's current folder.
    void SelectFolder(const QString& path);
    QString selectedFolder() const { return m_folder; }

private:
    QString m_folder;
};

} // namespace pixmoor
