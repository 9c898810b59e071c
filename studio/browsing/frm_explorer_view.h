#pragma once
// The explorer: the folder tree down the left of the studio. Choosing a folder shows it in
// the file viewer; Home, Desktop and the file system's root stand at the top.

#include "browsing_host.h"
#include "studio/common/tool_window.h"

#include <functional>

class QFileSystemModel;
class QTreeView;

namespace pixmoor {

class PIXMOOR_EXPORT frmExplorerView : public StudioToolWindow {
    Q_OBJECT
public:
    frmExplorerView(ToolWindowServices& services, QWidget* owner);
    void setHost(BrowsingHost& host) { m_host = &host; }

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

    BrowsingHost* m_host = &BrowsingHost::none();
    QFileSystemModel* m_model;
    QTreeView* m_tree;
    QString m_folder;
    bool m_following = false;
};

} // namespace pixmoor
