#pragma once
// The explorer: the folder tree down the left of the studio. Choosing a folder shows it in
// the file viewer; Home, Desktop and the file system's root stand at the top.

#include "studio/common/tool_window.h"

#include <functional>

class QFileSystemModel;
class QTreeView;

namespace pixmoor {

struct ExplorerHooks {
    // A folder was chosen in the tree.
    std::function<void(const QString& folder)> folderChosen;
    // The window became active: the file viewer shows its folder again, ending a search.
    std::function<void()> activated;
    // The image list is the file viewer's active list: only then is a chosen folder stored
    // as the image folder.
    std::function<bool()> imageListActive;
};

class PIXMOOR_EXPORT frmExplorerView : public StudioToolWindow {
    Q_OBJECT
public:
    frmExplorerView(ToolWindowServices& services, QWidget* owner);
    void setHooks(ExplorerHooks hooks) { m_hooks = std::move(hooks); }

    // "selectdir:": make the folder the tree's current folder (shown and selected).
    void SelectFolder(const QString& path);
    QString selectedFolder() const { return m_folder; }
    // The file viewer's folder, shown in the tree without choosing it again.
    void FollowFolder(const QString& path);
    QTreeView* tree() const { return m_tree; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void chosen(const QString& folder);

    ExplorerHooks m_hooks;
    QFileSystemModel* m_model;
    QTreeView* m_tree;
    QString m_folder;
    bool m_following = false;
};

} // namespace pixmoor
