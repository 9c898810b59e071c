/*
 * The Explorer tool window shows a folder-only tree over the file system with a short list of
 * places above it. A folder the user selects goes through chosen(), which records it in m_folder,
 * stores it in settings while the image list is active and tells the host. FollowFolder moves the
 * tree to a folder without telling the host, by setting m_following around SelectFolder. The
 * folder stored in settings is selected when the window is built.
 */
#include "frm_explorer_view.h"

#include "browsing_keys.h"
#include "suite/app_identity.h"
#include "suite/file_helpers.h"
#include "suite/settings_store.h"

#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListWidget>
#include <QStandardPaths>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace pixmoor {

frmExplorerView::frmExplorerView(ToolWindowServices& services, QWidget* owner)
    : StudioToolWindow(services, owner, QStringLiteral("Explorer"), &StudioState::ExplorerOpen,
                       Qt::Tool),
      m_model(new QFileSystemModel(this)), m_tree(new QTreeView(this))
{
    setObjectName(QStringLiteral("frmExplorerView"));
    // Folders and drives only, without "." and "..".
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QStringLiteral("/"));
    m_tree->setObjectName(QStringLiteral("FolderTreeview1"));
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    // Only the name column is shown.
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_tree->hideColumn(column);
    // The root itself is the tree's top item.
    m_tree->setRootIndex(m_model->index(QStringLiteral("/")).parent());

    // Home, Desktop and the root stand above the tree, one click from anywhere in it.
    auto* places = new QListWidget(this);
    places->setObjectName(QStringLiteral("places"));
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QList<std::pair<QString, QString>> tops{
        {QStringLiteral("Home"), QDir::homePath()},
        {QStringLiteral("Desktop"), desktop.isEmpty() ? QDir::homePath() : desktop},
        {QStringLiteral("/"), QStringLiteral("/")}};
    for (const auto& [label, folder] : tops) {
        auto* item = new QListWidgetItem(style()->standardIcon(QStyle::SP_DirIcon), label, places);
        item->setData(Qt::UserRole, folder);
    }
    places->setFrameShape(QFrame::NoFrame);
    // Sized for exactly three rows plus a little margin, with no scroll bar.
    places->setFixedHeight(places->sizeHintForRow(0) * 3 + 4);
    places->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(places, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { SelectFolder(item->data(Qt::UserRole).toString()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(places);
    layout->addWidget(m_tree);

    // The selection, not the current item: focus alone gives the tree a current item, and
    // that is no folder the user chose.
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList picked = m_tree->selectionModel()->selectedRows();
        if (!picked.isEmpty())
            chosen(m_model->filePath(picked.first()));
    });
    const QString stored = ks::SettingsRead(ks::app::kPixmoor, keys::kExplorerFolder);
    // A stored folder that no longer exists is ignored.
    if (ks::FolderExists(stored))
        SelectFolder(stored);
    RefreshFull();
}

void frmExplorerView::SelectFolder(const QString& path)
{
    const QString folder = QDir::cleanPath(path);
    const QModelIndex index = m_model->index(folder);
    if (!index.isValid())
        return;
    // Taken before setCurrentIndex, whose selection change can reach chosen() and update m_folder.
    const bool same = folder == m_folder;
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index);
    m_tree->expand(index);
    // The same folder again still counts as chosen: the file viewer may not have shown it.
    if (same && !m_following)
        m_host->folderChosen(folder);
}

void frmExplorerView::FollowFolder(const QString& path)
{
    m_following = true;
    SelectFolder(path);
    // m_following is cleared again, so later user selections are reported.
    m_following = false;
}

void frmExplorerView::chosen(const QString& folder)
{
    // Empty paths and the folder already recorded are ignored, so each choice is reported once.
    if (folder.isEmpty() || folder == m_folder)
        return;
    m_folder = folder;
    // While following, the folder is recorded but neither stored nor reported.
    if (m_following)
        return;
    // The folder is stored only while the image list is active.
    if (m_host->imageListActive())
        ks::SettingsWrite(ks::app::kPixmoor, keys::kExplorerFolder, folder);
    m_host->folderChosen(folder);
}

void frmExplorerView::changeEvent(QEvent* event)
{
    StudioToolWindow::changeEvent(event);
    // Only gaining activation is reported, not losing it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_host->explorerActivated();
}

} // namespace pixmoor
