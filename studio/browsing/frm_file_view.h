#pragma once
// The file viewer across the bottom of the studio: the image files of one folder in a grid,
// with their size and times, a type filter, sorting by any column, renaming in place,
// Delete to the Trash, and the selected image opened in an image window.

#include "platform/grid.h"
#include "studio/common/tool_window.h"

#include <QFileSystemWatcher>
#include <QTimer>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMenu;

namespace pixmoor {

class NameEditBox;
struct FileEntry;

// What the file viewer asks of the studio, handed in by the composition root.
struct FileViewHooks {
    // Image open routing; row and count go into the image window's caption.
    std::function<void(const QString& path, bool newWindow, int row, int count)> openImage;
    std::function<void(const QString& word)> runWord;
    // The focused list's folder, for an open explorer to follow.
    std::function<void(const QString& folder)> followFolder;
    std::function<int(const QString& text, const QString& buttons)> showMessage;
    // The main window's busy animation: a hint to start it, an empty text to stop it.
    std::function<void(const QString& hint)> busy;
    // After every fill of the image list, with its row count (the thumbnail view reloads).
    std::function<void(int rows)> listFilled;
};

class PIXMOOR_EXPORT frmFileView : public StudioToolWindow {
    Q_OBJECT
public:
    frmFileView(ToolWindowServices& services, QWidget* owner);
    ~frmFileView() override;
    void setHooks(FileViewHooks hooks) { m_hooks = std::move(hooks); }

    // Shows a folder; an invalid path changes nothing.
    void OpenDirPath(const QString& path);
    // Reads the folder again and refills the list.
    void RefreshList();
    void FillList();
    // Full path of a row (from 1); empty for a row that does not exist.
    QString FileNameForRow(int row) const;
    bool TypeIsChecked(const QString& type) const;
    void setTypeChecked(int index, bool checked); // as a click on the filter item
    void selectAllTypes(bool checked);            // "Select All" / "Deselect All"
    void setFileInfo(bool on);                    // "Load File Info"
    bool fileInfo() const { return m_fileInfo; }
    QString imageFolder() const { return m_folder; }
    int filteredOut() const { return m_filterOut; }
    ks::platform::Grid* imageList() const { return m_list; }
    QMenu* filterMenu() const { return m_filterMenu; }
    void sortByColumn(int column); // as a click on its header
    // Starts the name edit of a row as the grid's edit request does (typed may be null).
    void startRename(int row, QChar typed = {});
    NameEditBox* nameEditBox() const { return m_edit; }

    // Audio list
    void NextAudio();
    void PreviouseAudio();
    void ShowAudioList();
    void HideAudioList();
    // Slide show ("playfor" / "playstop", and the pause while the studio is minimised)
    void StartPlayFor();
    void StopPlayFor();
    bool PlayForRunning() const { return m_playFor; }
    // The audio list's rows and its selected row (from 1; -1 for none), sent to the player.
    int audioRowCount() const { return 0; }
    int audioSelectedRow() const { return -1; }
    // "Export Playlist": 0 HTML, 1 text
    void ExportList(int style);
    // The grids the words "selectaudiolist" / "selectimagelist" focus; null until they exist.
    QWidget* audioListGrid() const { return nullptr; }
    QWidget* fileListGrid() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void layOut() override;

private:
    void buildMenus();
    void buildList();
    void LoadFilterMenu();
    void applyColumnVisibility();
    void applyColumnWidths();
    void saveColumnPositions();
    using Rows = std::vector<std::vector<ks::platform::GridCell>>;
    void showRows(Rows rows);
    void watchFolder();
    void folderChanged();
    void pollFolder();
    void openSelected();
    void deleteSelected();
    void commitRename();
    void endRename();

    FileViewHooks m_hooks;
    ks::platform::Grid* m_list = nullptr;
    QLabel* m_loading = nullptr;
    NameEditBox* m_edit = nullptr;
    QMenu* m_filterMenu = nullptr;
    QAction* m_loadFileInfo = nullptr;
    QList<QAction*> m_typeItems;
    QStringList m_patterns;
    QString m_folder;
    QString m_oldPPath;
    int m_filterOut = 0;
    bool m_fileInfo = true;
    bool m_playFor = false;
    QTimer m_selectImage;
    QFileSystemWatcher m_watcher;
    QTimer m_changed; // gathers a burst of changes into one refill
    QTimer m_poll;    // folders the watcher cannot see into
    int m_editRow = 0;
    QString m_editOldText;
    QString m_editExtension;
    bool m_committing = false;
    bool m_widthsSet = false;
    quint64 m_fillNumber = 0; // the fill whose rows are to be shown
};

} // namespace pixmoor
