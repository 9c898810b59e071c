#pragma once
// The file viewer across the bottom of the studio: the image files of one folder in a grid,
// with their size and times, a type filter, sorting by any column, renaming in place,
// Delete to the Trash, and the selected image opened in an image window.

#include "browsing_host.h"
#include "platform/ui/grid.h"
#include "slide_show_rules.h"
#include "studio/common/tool_window.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;

namespace pixmoor {

class FileFinder;
class NameEditBox;
class frmBatch;
struct FileEntry;

class PIXMOOR_EXPORT frmFileView : public StudioToolWindow {
    Q_OBJECT
public:
    frmFileView(ToolWindowServices& services, QWidget* owner);
    ~frmFileView() override;
    void setHost(BrowsingHost& host) { m_host = &host; }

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
    void setAudioListShown(bool shown); // as the "&Audio List" item
    QString audioFolder() const { return m_audioFolder; }
    ks::platform::Grid* audioList() const { return m_music; }
    // Slide show ("playfor" / "playstop", and the pause while the studio is minimised)
    void StartPlayFor();
    void StopPlayFor();
    bool PlayForRunning() const { return m_show.running(); }
    void PauseTime(); // a menu of the window opened: the next slide waits longer
    SlideShowTimer& slideShow() { return m_show; }
    // The show in the image window, full screen; Esc there ends it.
    void StartFullScreenShow();
    bool fullScreenShow() const { return m_fullScreenShow; }
    // As the "&Interval" and "&Shuffle" items: used at once and stored.
    void setSlideSeconds(int seconds);
    void setShuffle(bool on);
    QMenu* slideShowMenu() const { return m_slideShowMenu; }
    QMenu* intervalMenu() const { return m_intervalMenu; }
    // The audio list's rows and its selected row (from 1; -1 for none), sent to the player.
    int audioRowCount() const;
    int audioSelectedRow() const;
    // "Export Playlist": 0 HTML, 1 text
    void ExportList(int style);
    // "Find Files": the image types under root ("/" from the menu); false stops a search.
    void FindFiles(bool on, const QString& root = QStringLiteral("/"));
    bool findingFiles() const;
    // The audio list is shown and has the focus: a chosen folder goes to it.
    bool audioListActive() const;
    // The grids the words "selectaudiolist" / "selectimagelist" focus; null until they exist.
    QWidget* audioListGrid() const { return m_music; }
    QWidget* fileListGrid() const;
    // The chosen rows' files, in the list's order.
    QStringList selectedFiles() const;
    // "&Batch...": the batch window over the chosen files; null (with a message) when none
    // is chosen.
    frmBatch* openBatch();
    frmBatch* batchWindow() const;
    QMenu* toolsMenu() const { return m_toolsMenu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void layOut() override;

private:
    void buildMenus();
    void buildSlideShowItems(QMenu* slideShow);
    void buildList();
    void LoadFilterMenu();
    void applyColumnVisibility();
    void fillWhenArranged();
    void applyColumnWidths();
    void saveColumnPositions();
    using Rows = std::vector<std::vector<ks::platform::GridCell>>;
    void showRows(Rows rows);
    void sortList(int column, bool ascending);
    void applyStoredSort(); // the sort last chosen, after every fill
    void listReordered();   // tells the views that follow the list
    void readDatesTaken();  // the "Date Taken" column, filled from a worker
    void showDatesTaken();  // the dates known so far into their rows
    void watchFolder();
    void folderChanged();
    void pollFolder();
    void openSoon(); // the selected row, after the settling wait unless decoded ahead
    void openSelected();
    void deleteSelected();
    void commitRename();
    void endRename();
    int rowOfPath(const QString& path) const; // 0 when no row shows that file
    void followEditedFile();                  // after a refill: the box goes with its file
    // Audio list, slide show, finder (frm_file_view_audio.cpp, frm_file_view_find.cpp)
    void buildAudioList();
    void fillAudioList();
    void selectAudioRow(int row);
    void audioFocused(bool audio);
    void playForTick();
    void syncPlayFor();
    void showListMenu(const QPoint& at);
    void findBegun(const QString& pattern);
    void findFound(const QStringList& paths);
    void findTick();
    void findFinished(bool limitReached);
    void leaveFindResults(); // a search still running is dropped
    void dropFinder();

    BrowsingHost* m_host = &BrowsingHost::none();
    ks::platform::Grid* m_list = nullptr;
    QLabel* m_loading = nullptr;
    NameEditBox* m_edit = nullptr;
    QMenu* m_filterMenu = nullptr;
    QMenu* m_toolsMenu = nullptr;
    QPointer<frmBatch> m_batch;
    QAction* m_loadFileInfo = nullptr;
    QList<QAction*> m_typeItems;
    QStringList m_patterns;
    QString m_folder;
    QString m_oldPPath;
    int m_filterOut = 0;
    bool m_fileInfo = true;
    SlideShowTimer m_show;
    QTimer m_playFor;
    QAction* m_playForItem = nullptr;
    QMenu* m_slideShowMenu = nullptr;
    QMenu* m_intervalMenu = nullptr;
    QAction* m_shuffleItem = nullptr;
    bool m_fullScreenShow = false;
    ks::platform::Grid* m_music = nullptr;
    QAction* m_audioItem = nullptr;
    QString m_audioFolder;
    bool m_audioActive = false;
    FileFinder* m_finder = nullptr;
    QAction* m_findItem = nullptr;
    QTimer m_findTick;
    QString m_findPattern;
    QTimer m_selectImage;
    QFileSystemWatcher m_watcher;
    QTimer m_changed;   // gathers a burst of changes into one refill
    QTimer m_poll;      // folders the watcher cannot see into
    QString m_editPath; // the file being renamed, kept from the start of the edit
    QString m_editOldText;
    QString m_editExtension;
    bool m_committing = false;
    bool m_widthsSet = false;
    quint64 m_fillNumber = 0; // the fill whose rows are to be shown
    // The fill whose dates taken are being read; a worker reading for another one stops.
    std::shared_ptr<std::atomic<quint64>> m_takenFill = std::make_shared<std::atomic<quint64>>(0);
    // Dates taken read in this folder: path -> (modified, taken) in ms since the epoch.
    QHash<QString, std::pair<qint64, qint64>> m_datesTaken;
    QString m_datesFolder;
    // The dates' reader, on a thread of its own that gives way to the thumbnails' workers.
    // Last, so that it ends first, with the reader stopped by the destructor.
    QThreadPool m_datesReader;
};

} // namespace pixmoor
