// The explorer: a folder chosen in the tree, by path or from the places at its top reaches
// the file viewer and is remembered for the next start.
#include "studio/browsing/frm_explorer_view.h"
#include "studio/common/open_windows.h"
#include "suite/app_identity.h"
#include "suite/settings_store.h"
#include "test_browsing_host.h"

#include <QDir>
#include <QFileSystemModel>
#include <QListWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace pixmoor;

class ExplorerViewTest : public QObject {
    Q_OBJECT
    StudioState m_state;
    OpenWindows m_windows;
    ToolWindowServices m_services{m_state, m_windows, {}};

private Q_SLOTS:
    void cleanup() { ks::SettingsDeleteApplication(ks::app::kPixmoor); }

    void aChosenFolderReachesTheFileViewerAndIsRemembered()
    {
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("trip")));
        const QString trip = folder.filePath(QStringLiteral("trip"));
        QStringList chosen;
        {
            frmExplorerView explorer(m_services, nullptr);
            TestBrowsingHost host;
            host.onFolderChosen = [&](const QString& path) { chosen << path; };
            explorer.setHost(host);
            explorer.SelectFolder(trip);
            QCOMPARE(chosen, QStringList{trip});
            QCOMPARE(explorer.selectedFolder(), trip);
            auto* model = static_cast<QFileSystemModel*>(explorer.tree()->model());
            QCOMPARE(model->filePath(explorer.tree()->currentIndex()), trip);
            QVERIFY(!model->filter().testFlag(QDir::Files));
            // The same folder again still reaches the file viewer.
            explorer.SelectFolder(trip);
            QCOMPARE(chosen.size(), 2);
            QCOMPARE(ks::SettingsGet(ks::app::kPixmoor, QStringLiteral("SettingsPath"),
                                     QStringLiteral("pExplorer")),
                     trip);

            // The places at the top: Home, Desktop and the root.
            auto* places = explorer.findChild<QListWidget*>(QStringLiteral("places"));
            QVERIFY(places);
            QCOMPARE(places->count(), 3);
            QCOMPARE(places->item(0)->text(), QStringLiteral("Home"));
            QCOMPARE(places->item(2)->text(), QStringLiteral("/"));
            Q_EMIT places->itemClicked(places->item(0));
            QCOMPARE(chosen.last(), QDir::homePath());
        }
        // Following the file viewer's folder neither stores it nor chooses it again.
        {
            frmExplorerView explorer(m_services, nullptr);
            TestBrowsingHost host;
            host.onFolderChosen = [&](const QString& path) { chosen << path; };
            explorer.setHost(host);
            const qsizetype before = chosen.size();
            explorer.FollowFolder(trip);
            QCOMPARE(explorer.selectedFolder(), trip);
            QCOMPARE(chosen.size(), before);
        }
        // The next start shows the folder chosen last.
        frmExplorerView again(m_services, nullptr);
        QCOMPARE(again.selectedFolder(), QDir::homePath());
    }
};

QTEST_MAIN(ExplorerViewTest)
#include "explorer_view_test.moc"
