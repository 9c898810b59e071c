/*
 * Builds and drives the file viewer. The constructor reads the stored folder and the file-info
 * setting, builds the menus, the image grid and the audio grid, and connects the rename box, the
 * timers and the folder watcher. FillList reads and filters the folder and turns its entries into
 * rows, either at once or on worker threads, then hands them to showRows. showRows keeps the
 * selection, adds the dates taken, reapplies the stored sort and tells the host. A fill counter
 * ties each asynchronous result to the fill that started it, so a result from an earlier fill is
 * dropped.
 */
#include "frm_file_view.h"

#include "browsing_keys.h"
#include "file_list_rules.h"
#include "name_edit_box.h"
#include "platform/process/thread_priority.h"
#include "platform/ui/grid.h"
#include "suite/app_identity.h"
#include "suite/file_helpers.h"
#include "suite/settings_store.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QStorageInfo>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace pixmoor {
namespace {

using ks::platform::Grid;

// Grid column numbers count from 1 in the order of ImageListColumns, as applyColumnVisibility
// counts them. A row's cell vector holds column N at index N - 1.
enum Column { Files = 1, Size, Mdate, Adate, Cdate, Attrib, Directory, Path, Type, Taken };

// How long a chosen row settles before its image opens.
constexpr int kSettleMs = 100;

// Above this many files the times are read and formatted on a worker thread, so the window
// stays responsive and the busy animation moves.
constexpr size_t kWorkerFill = 2000;

} // namespace

frmFileView::frmFileView(ToolWindowServices& services, QWidget* owner)
    : StudioToolWindow(services, owner, QStringLiteral("File Viewer"), &StudioState::FileViewerOpen)
{
    setObjectName(QStringLiteral("frmFileView"));
    // With one thread, the reads of dates taken run one at a time and never in parallel with each
    // other.
    m_datesReader.setMaxThreadCount(1);
    m_patterns = ImagePatterns();
    const QString stored = ks::SettingsRead(ks::app::kPixmoor, keys::kExplorerFolder);
    // A stored folder that no longer exists falls back to the home folder.
    m_folder = ks::FolderExists(stored) ? stored : QDir::homePath();
    m_fileInfo = ks::SettingsRead(ks::app::kPixmoor, keys::kFileInfo);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenus();
    buildList();
    // The audio grid must exist before the side-by-side layout below adds m_music.
    buildAudioList();
    // The two lists side by side, each half of the window, while the audio list shows.
    auto* lists = new QHBoxLayout;
    lists->setSpacing(0);
    lists->addWidget(m_list, 1);
    lists->addWidget(m_music, 1);
    layout->addLayout(lists);
    // The label is a loose child over the lists, not in the layout. layOut centres it, and
    // showRows hides it again after a worker fill.
    m_loading = new QLabel(QStringLiteral("Loading List..."), this);
    m_loading->hide();
    m_edit = new NameEditBox(m_list);
    connect(m_edit, &NameEditBox::confirmed, this, &frmFileView::commitRename);
    connect(m_edit, &NameEditBox::cancelled, this, [this] {
        m_list->endEdit();
        m_list->setFocus();
    });
    // While commitRename runs, a loss of focus leaves the edit open so the commit can finish on
    // it.
    connect(m_edit, &NameEditBox::focusLost, this, [this] {
        if (!m_committing)
            m_list->endEdit();
    });
    connect(m_list, &Grid::editEnded, this, &frmFileView::endRename);

    // The single shot restarts on every selection change, so only the row the selection settles on
    // is opened.
    m_selectImage.setSingleShot(true);
    m_selectImage.setInterval(kSettleMs);
    connect(&m_selectImage, &QTimer::timeout, this, &frmFileView::openSelected);
    // Each directoryChanged restarts this 150 ms single shot. A burst of changes therefore causes
    // one refill, 150 ms after the last change.
    m_changed.setSingleShot(true);
    m_changed.setInterval(150);
    connect(&m_changed, &QTimer::timeout, this, &frmFileView::folderChanged);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_changed.start(); });
    // Only watchFolder starts this poll, and only for folders whose file system needs polling.
    m_poll.setInterval(2000);
    connect(&m_poll, &QTimer::timeout, this, &frmFileView::pollFolder);
    RefreshFull();
}

frmFileView::~frmFileView()
{
    // A worker still reading dates taken stops at its next file.
    m_takenFill->store(~quint64(0));
}

void frmFileView::buildMenus()
{
    auto* menus = new QMenuBar(this);
    QMenu* slideShow = menus->addMenu(QStringLiteral("&Slide Show"));
    m_slideShowMenu = slideShow;
    m_playForItem = slideShow->addAction(QStringLiteral("&Play Forward"));
    m_playForItem->setCheckable(true);
    connect(m_playForItem, &QAction::triggered, this, [this](bool on) {
        // A show started from the menu is never the full-screen show.
        m_fullScreenShow = false;
        on ? StartPlayFor() : StopPlayFor();
    });
    buildSlideShowItems(slideShow);
    QMenu* view = menus->addMenu(QStringLiteral("&View"));
    m_findItem = view->addAction(QStringLiteral("Find Files"));
    m_findItem->setCheckable(true);
    connect(m_findItem, &QAction::triggered, this, [this](bool on) { FindFiles(on); });
    m_audioItem = view->addAction(QStringLiteral("&Audio List"));
    m_audioItem->setCheckable(true);
    connect(m_audioItem, &QAction::triggered, this, [this](bool on) { setAudioListShown(on); });
    QMenu* options = menus->addMenu(QStringLiteral("&Options"));
    // The show waits while the user works in these menus.
    connect(slideShow, &QMenu::aboutToShow, this, &frmFileView::PauseTime);
    connect(options, &QMenu::aboutToShow, this, &frmFileView::PauseTime);
    m_loadFileInfo = options->addAction(QStringLiteral("Load File Info"));
    m_loadFileInfo->setCheckable(true);
    m_loadFileInfo->setChecked(m_fileInfo);
    connect(m_loadFileInfo, &QAction::triggered, this, [this](bool on) { setFileInfo(on); });
    options->addSeparator();
    m_filterMenu = options->addMenu(QStringLiteral("Filter"));
    // The filter items are built from m_patterns, which the constructor set before buildMenus.
    LoadFilterMenu();
    m_toolsMenu = menus->addMenu(QStringLiteral("&Tools"));
    m_toolsMenu->addAction(QStringLiteral("&Batch..."), this, [this] { openBatch(); });
    connect(m_toolsMenu, &QMenu::aboutToShow, this, &frmFileView::PauseTime);
    layout()->setMenuBar(menus);
}

void frmFileView::LoadFilterMenu()
{
    // One checkable item per pattern, checked when nothing is stored. m_typeItems stays parallel
    // to m_patterns, which TypeIsChecked and FillList rely on when they build their checked lists.
    for (const QString& pattern : std::as_const(m_patterns)) {
        QAction* item = m_filterMenu->addAction(pattern);
        item->setCheckable(true);
        item->setChecked(ks::SettingsGetBool(
            ks::app::kPixmoor, QString::fromLatin1(keys::kFilterSection), pattern, true));
        const int index = static_cast<int>(m_typeItems.size());
        // The captured index is the item's position in m_typeItems at the time it is added.
        connect(item, &QAction::triggered, this,
                [this, index](bool on) { setTypeChecked(index, on); });
        m_typeItems << item;
    }
    m_filterMenu->addSeparator();
    m_filterMenu->addAction(QStringLiteral("Select All"), this, [this] { selectAllTypes(true); });
    m_filterMenu->addAction(QStringLiteral("Deselect All"), this,
                            [this] { selectAllTypes(false); });
}

void frmFileView::buildList()
{
    m_list = new Grid(this);
    m_list->setObjectName(QStringLiteral("Lv"));
    m_list->setImageList({QApplication::style()->standardIcon(QStyle::SP_FileIcon)});
    // Ctrl and Shift with a click or an arrow choose several files for the batch window.
    m_list->setMultiSelect(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &frmFileView::showListMenu);
    m_list->setBackColour(state().ListReferenceColour);
    // Drawing is held off while the columns are added one by one.
    m_list->setRedraw(false);
    for (const FileListColumn& column : ImageListColumns()) {
        m_list->addColumn(QString::fromLatin1(column.key), QString::fromLatin1(column.header));
    }
    m_list->setRedraw(true);
    // Stored positions are applied only after every column exists. Columns without a posKey keep
    // the place they were added in.
    for (const FileListColumn& column : ImageListColumns()) {
        if (!column.posKey)
            continue;
        const int position =
            ks::SettingsGetInt(ks::app::kPixmoor, QString::fromLatin1(keys::kSizeSection),
                               QString::fromLatin1(column.posKey), column.defaultPosition);
        m_list->setColumnPosition(m_list->columnOfKey(QString::fromLatin1(column.key)), position);
    }
    applyColumnVisibility();
    connect(m_list, &Grid::headerClicked, this, &frmFileView::sortByColumn);
    connect(m_list, &Grid::columnOrderChanged, this, &frmFileView::saveColumnPositions);
    connect(m_list, &Grid::selectionChanged, this, [this] {
        // Shift held during a selection change marks the next image to open in a new window.
        if (QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier))
            state().OpenInNewWindow = true;
        openSoon();
    });
    // A row dragged out gives other programs its file.
    m_list->setRowFiles([this](int row) {
        const QString path = FileNameForRow(row);
        return ks::FileExists(path) ? QStringList{path} : QStringList();
    });
    // Only the Files column can be renamed in place. Edit requests on other columns are ignored.
    connect(m_list, &Grid::editRequested, this, [this](int row, int column, QChar typed) {
        if (column == Files)
            startRename(row, typed);
    });
    // The filter handles Delete and the Shift key; see eventFilter.
    m_list->installEventFilter(this);
}

void frmFileView::applyColumnWidths()
{
    // Widths follow the window's size when it is first shown, where the layout put it.
    const int client = width();
    const int grid = m_list->viewport()->width();
    for (int i = 0; i < static_cast<int>(ImageListColumns().size()); ++i)
        m_list->setColumnWidth(i, ColumnWidth(ImageListColumns()[i].width, client, grid));
}

void frmFileView::showEvent(QShowEvent* event)
{
    StudioToolWindow::showEvent(event);
    // Runs only on the first show; later shows keep the user's widths and the list as it is.
    if (!m_widthsSet) {
        m_widthsSet = true;
        applyColumnWidths();
        // The list shows its folder once the window is up, unless a folder was asked for.
        QTimer::singleShot(0, this, &frmFileView::fillWhenArranged);
    }
}

void frmFileView::fillWhenArranged()
{
    // A non-empty m_oldPPath means a fill has already run or a folder was asked for, so nothing
    // more is needed.
    if (!m_oldPPath.isEmpty())
        return;
    // The studio's start shows the window in the middle of the arrangement, when no fill runs.
    if (state().ArrangingWindows) {
        // FillList itself returns while the windows are being arranged, so this retries every 50
        // ms until the arrangement is done.
        QTimer::singleShot(50, this, &frmFileView::fillWhenArranged);
        return;
    }
    FillList();
}

void frmFileView::applyColumnVisibility()
{
    int column = 1;
    for (const FileListColumn& spec : ImageListColumns()) {
        const bool attrib = column == Attrib;
        // Attrib is never shown. Columns flagged onlyWithInfo show only while file info is on.
        m_list->setColumnVisible(column, !attrib && (!spec.onlyWithInfo || m_fileInfo));
        ++column;
    }
}

void frmFileView::saveColumnPositions()
{
    for (const FileListColumn& column : ImageListColumns()) {
        if (!column.posKey)
            continue;
        ks::SettingsSave(
            ks::app::kPixmoor, QString::fromLatin1(keys::kSizeSection),
            QString::fromLatin1(column.posKey),
            m_list->columnPosition(m_list->columnOfKey(QString::fromLatin1(column.key))));
    }
}

void frmFileView::setFileInfo(bool on)
{
    m_fileInfo = on;
    ks::SettingsSave(ks::app::kPixmoor, QString::fromLatin1(keys::kFileInfo.section),
                     QString::fromLatin1(keys::kFileInfo.name), on ? 1 : 0);
    m_loadFileInfo->setChecked(on);
    applyColumnVisibility();
    if (m_music->isVisible())
        fillAudioList();
    // RefreshList clears m_oldPPath, so the list is re-read even though the folder is the same.
    RefreshList();
}

bool frmFileView::TypeIsChecked(const QString& type) const
{
    QList<bool> checked;
    for (const QAction* item : m_typeItems)
        checked << item->isChecked();
    // The checked flags follow m_typeItems' order, which is the order of m_patterns.
    return pixmoor::TypeIsChecked(type, m_patterns, checked);
}

void frmFileView::setTypeChecked(int index, bool checked)
{
    // An index outside the filter items is ignored.
    if (index < 0 || index >= m_typeItems.size())
        return;
    QAction* item = m_typeItems.at(index);
    item->setChecked(checked);
    ks::SettingsSave(ks::app::kPixmoor, QString::fromLatin1(keys::kFilterSection), item->text(),
                     ks::FromTruthValue(checked));
    RefreshList();
}

void frmFileView::selectAllTypes(bool checked)
{
    for (QAction* item : std::as_const(m_typeItems)) {
        item->setChecked(checked);
        ks::SettingsSave(ks::app::kPixmoor, QString::fromLatin1(keys::kFilterSection), item->text(),
                         ks::FromTruthValue(checked));
    }
    RefreshList();
}

void frmFileView::OpenDirPath(const QString& path)
{
    if (!ks::FolderExists(path))
        return;
    // A folder asked for ends the search results (the explorer's activation asks for one).
    if (state().FindingFiles) {
        // Leaving the search results clears m_oldPPath, so FillList reads the folder again even
        // when m_folder has not changed.
        leaveFindResults();
        m_oldPPath.clear();
    }
    if (audioListActive()) {
        // While the audio list is active, the folder goes to it alone, and the image folder and
        // its list stay as they were.
        m_audioFolder = QDir::cleanPath(path);
        ks::SettingsSave(ks::app::kPixmoor, QString::fromLatin1(keys::kAudioFolder.section),
                         QString::fromLatin1(keys::kAudioFolder.name), m_audioFolder);
        fillAudioList();
        return;
    }
    m_folder = QDir::cleanPath(path);
    m_host->prefetchImages(m_folder, {});
    FillList();
}

bool frmFileView::audioListActive() const
{
    return m_music->isVisible() && m_audioActive;
}

void frmFileView::RefreshList()
{
    // FillList skips a folder equal to m_oldPPath, so clearing it forces the refill.
    m_oldPPath.clear();
    FillList();
}

void frmFileView::FillList()
{
    // Nothing is read while the windows are being arranged. fillWhenArranged calls again once the
    // arrangement is done.
    if (state().ArrangingWindows)
        return;
    if (state().FindingFiles) {
        // The list holds search results: no folder of its own to read or follow.
        if (!m_watcher.directories().isEmpty())
            m_watcher.removePaths(m_watcher.directories());
        m_poll.stop();
        // An open thumbnail view shows the results as they stand.
        if (state().ThumbnailViewOpen)
            m_host->imageListFilled(m_list->rowCount());
        return;
    }
    // The same folder again is cheap: nothing is read until something asks for a refill.
    if (!m_oldPPath.isEmpty() && m_folder == m_oldPPath)
        return;
    // Recorded before the read, so a repeat call for the same folder returns at once, even while a
    // worker fill is still running.
    m_oldPPath = m_folder;
    QList<bool> checked;
    for (const QAction* item : std::as_const(m_typeItems))
        checked << item->isChecked();
    FilterResult shown = FilterByType(ListFolder(m_folder, m_patterns), m_patterns, checked);
    // The count of files hidden by the filter feeds the caption and pollFolder's comparison.
    m_filterOut = shown.filteredOut;
    watchFolder();
    // Every fill that gets past the checks takes a new number. Worker results compare against it
    // when they finish.
    const quint64 fill = ++m_fillNumber;
    const bool withInfo = m_fileInfo;
    // Without file info, or below kWorkerFill files, the rows are built here. For example, 1999
    // files with info are read on this thread, and 2000 go to the worker.
    if (!withInfo || shown.kept.size() < kWorkerFill) {
        if (withInfo)
            ReadFileInfo(shown.kept);
        showRows(ImageListRows(shown.kept, withInfo));
        return;
    }
    // The busy state is cleared in showRows with an empty message.
    m_host->busy(QStringLiteral("Loading FileView List"));
    m_loading->show();
    m_loading->raise();
    const QPointer<frmFileView> self(this);
    auto work = [](std::vector<FileEntry> entries) -> Rows {
        // The second half on another core meanwhile; the halves join in name order.
        const auto middle = entries.begin() + static_cast<std::ptrdiff_t>(entries.size() / 2);
        std::vector<FileEntry> later(std::make_move_iterator(middle),
                                     std::make_move_iterator(entries.end()));
        entries.erase(middle, entries.end());
        QFuture<Rows> second = QtConcurrent::run(
            [](std::vector<FileEntry> part) -> Rows {
                ReadFileInfo(part);
                return ImageListRows(part, true);
            },
            std::move(later));
        ReadFileInfo(entries);
        Rows rows = ImageListRows(entries, true);
        // takeResult waits until the second half has finished.
        Rows rest = second.takeResult();
        rows.insert(rows.end(), std::make_move_iterator(rest.begin()),
                    std::make_move_iterator(rest.end()));
        return rows;
    };
    // The watcher is parented to this window and deletes itself once its result is handled.
    auto* watcher = new QFutureWatcher<Rows>(this);
    connect(watcher, &QFutureWatcher<Rows>::finished, this, [this, watcher, fill] {
        watcher->deleteLater();
        // A later fill has taken over; its rows are the ones to show.
        if (fill != m_fillNumber)
            return;
        showRows(watcher->future().takeResult());
    });
    watcher->setFuture(QtConcurrent::run(work, std::move(shown.kept)));
}

void frmFileView::showRows(Rows rows)
{
    // Keep the chosen file chosen across a refill, without opening it again.
    const QString chosen = FileNameForRow(m_list->selectedRow());
    int chosenRow = 0;
    for (size_t i = 0; i < rows.size() && !chosen.isEmpty(); ++i) {
        // Cells are indexed from 0, so Path - 1 is the path cell. A match gives i + 1 because grid
        // rows count from 1.
        if (rows[i].size() >= Path && rows[i][Path - 1].text == chosen) {
            chosenRow = static_cast<int>(i) + 1;
            break;
        }
    }
    m_list->setRows(std::move(rows));
    m_loading->hide();
    if (chosenRow > 0) {
        // Blocking signals restores the selection without selectionChanged, so openSoon does not
        // open the file again.
        const QSignalBlocker quiet(m_list);
        m_list->setSelectedRow(chosenRow);
    }
    // readDatesTaken fills the Taken cells from the cache before the sort, so a sort on Taken uses
    // the dates already known.
    readDatesTaken(); // the dates already known go in before the sort
    applyStoredSort();
    followEditedFile();
    setWindowTitle(FileViewCaption(m_list->rowCount(), m_filterOut));
    m_host->busy(QString());
    if (state().ThumbnailViewOpen)
        m_host->imageListFilled(m_list->rowCount());
}

void frmFileView::readDatesTaken()
{
    // A fill still reading dates gives way to this one.
    m_takenFill->store(m_fillNumber);
    if (!m_fileInfo || m_list->rowCount() == 0)
        return;
    // The cache belongs to one folder. Moving to another folder empties it.
    if (m_datesFolder != m_folder) {
        m_datesTaken.clear();
        m_datesFolder = m_folder;
    }
    // A refill (a file added or renamed) opens only the files not read at their time.
    QStringList paths;
    std::vector<qint64> written;
    for (int row = 1; row <= m_list->rowCount(); ++row) {
        const QString path = FileNameForRow(row);
        const qint64 at = m_list->cell(row, Mdate).sortValue;
        const auto known = m_datesTaken.constFind(path);
        // The modified time is the cache's check. A file whose Mdate sort value changed since its
        // date was read is read again.
        if (known == m_datesTaken.cend() || known->first != at) {
            paths << path;
            written.push_back(at);
        }
    }
    // The cached dates go into the rows at once, before the worker reads the rest.
    showDatesTaken();
    if (paths.isEmpty())
        return;
    const quint64 fill = m_fillNumber;
    auto* watcher = new QFutureWatcher<std::vector<qint64>>(this);
    connect(watcher, &QFutureWatcher<std::vector<qint64>>::finished, this,
            [this, watcher, fill, paths, written] {
                watcher->deleteLater();
                // The result is dropped when a later fill has started or file info was turned off
                // in the meantime.
                if (fill != m_fillNumber || !m_fileInfo)
                    return;
                const std::vector<qint64> dates = watcher->future().takeResult();
                for (qsizetype i = 0; i < paths.size(); ++i) {
                    const auto at = static_cast<size_t>(i);
                    m_datesTaken.insert(paths.at(i), {written[at], dates[at]});
                }
                showDatesTaken();
                // A sort on Taken is redone once the new dates are in, and the thumbnail view
                // follows the new order.
                if (m_list->columnOfKey(
                        ks::SettingsRead(ks::app::kPixmoor, keys::kFileSortColumn)) == Taken) {
                    applyStoredSort();
                    listReordered();
                }
            });
    // The worker gets its own copy of the shared pointer, so the atomic stays valid after the
    // window has gone.
    const auto current = m_takenFill;
    // Opening every file of a large folder takes seconds of a core, which the first page of
    // thumbnails would otherwise share evenly.
    watcher->setFuture(QtConcurrent::run(&m_datesReader, [paths, current, fill] {
        ks::platform::LowerThisThreadsPriority();
        // The stop check turns true as soon as m_takenFill names another fill, or the destructor's
        // ~0.
        return ReadDatesTaken(paths, [&] { return current->load() != fill; });
    }));
}

void frmFileView::showDatesTaken()
{
    // The rows may have been sorted or renamed meanwhile: each finds its own date.
    for (int row = 1; row <= m_list->rowCount(); ++row) {
        const auto found = m_datesTaken.constFind(FileNameForRow(row));
        // A stored date of 0 means the file has no date taken, and its cell is left as it is.
        if (found != m_datesTaken.cend() && found->second != 0)
            m_list->setCell(row, Taken,
                            DateTakenCell(QDateTime::fromMSecsSinceEpoch(found->second)));
    }
}

QString frmFileView::FileNameForRow(int row) const
{
    // The Path column holds the full path. A row that does not exist gives an empty path.
    return m_list->cellText(row, Path);
}

void frmFileView::watchFolder()
{
    const QStringList watched = m_watcher.directories();
    // When exactly this folder is already watched, nothing changes.
    if (watched.size() == 1 && watched.first() == m_folder)
        return;
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    m_poll.stop();
    // Network folders change without telling this machine's kernel: they are polled.
    if (NeedsPolling(QString::fromUtf8(QStorageInfo(m_folder).fileSystemType())))
        m_poll.start();
    else
        m_watcher.addPath(m_folder);
}

void frmFileView::folderChanged()
{
    // A folder that has disappeared is not refilled, and the list keeps its last rows.
    if (!ks::FolderExists(m_folder))
        return;
    RefreshList();
}

void frmFileView::pollFolder()
{
    const auto found = static_cast<int>(ReadFolder(m_folder, m_patterns, false).size());
    // For example, 10 rows plus 3 filtered out make 13. A count of 12 or 14 triggers a refill, but
    // a rename that keeps the count does not.
    if (found != m_list->rowCount() + m_filterOut)
        RefreshList();
}

void frmFileView::sortByColumn(int column)
{
    const QString key = m_list->columnKey(column);
    if (key.isEmpty())
        return;
    // The column's tag records the last direction, so repeated clicks on the same header alternate
    // it.
    const SortStep step = NextSortStep(m_list->columnTag(column));
    m_list->setColumnTag(column, step.newTag);
    sortList(column, step.ascending);
    listReordered();
    ks::SettingsSave(ks::app::kPixmoor, QString::fromLatin1(keys::kFileSortColumn.section),
                     QString::fromLatin1(keys::kFileSortColumn.name), key);
    ks::SettingsSave(ks::app::kPixmoor, QString::fromLatin1(keys::kFileSortDescending.section),
                     QString::fromLatin1(keys::kFileSortDescending.name), step.ascending ? 0 : 1);
}

void frmFileView::applyStoredSort()
{
    const int column =
        m_list->columnOfKey(ks::SettingsRead(ks::app::kPixmoor, keys::kFileSortColumn));
    // When no sort column is stored or the stored key is unknown, the column number is 0 or less
    // and no sort runs.
    if (column <= 0)
        return;
    const bool ascending = !ks::SettingsRead(ks::app::kPixmoor, keys::kFileSortDescending);
    // The next click on the header turns the direction, as after a click of its own.
    m_list->setColumnTag(column, ascending ? QStringLiteral("DESC") : QString());
    sortList(column, ascending);
}

void frmFileView::listReordered()
{
    // The thumbnail view follows the list's order.
    if (state().ThumbnailViewOpen)
        m_host->imageListFilled(m_list->rowCount());
}

void frmFileView::sortList(int column, bool ascending)
{
    const QString key = m_list->columnKey(column);
    // Keys that are neither dates nor numbers sort as text.
    ks::platform::GridSortType type = ks::platform::GridSortType::Text;
    switch (SortKindForKey(key)) {
    case SortKind::Date:
        type = ks::platform::GridSortType::Date;
        break;
    case SortKind::Number:
        type = ks::platform::GridSortType::Number;
        break;
    case SortKind::Text:
        break;
    }
    // A wait cursor shows during the sort and is restored as soon as it ends.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_list->sortBy(column,
                   ascending ? ks::platform::GridSortOrder::Ascending
                             : ks::platform::GridSortOrder::Descending,
                   type);
    QApplication::restoreOverrideCursor();
}

void frmFileView::openSoon()
{
    // The wait spares decoding every row a held arrow key passes over; a row decoded ahead
    // costs nothing to show, so it opens at once.
    const int row = m_list->selectedRow();
    // A row already decoded ahead opens with a 0 ms wait. Any other row waits kSettleMs.
    const bool ready = row > 0 && m_host->decodedAhead(FileNameForRow(row));
    m_selectImage.start(ready ? 0 : kSettleMs);
}

void frmFileView::openSelected()
{
    // Nothing opens while the window is minimised or the studio is shutting down.
    if (isMinimized() || state().ShuttingDown)
        return;
    const int row = m_list->selectedRow();
    if (row <= 0)
        return;
    const QString path = FileNameForRow(row);
    if (!ks::FileExists(path))
        return;
    // self is checked after each host call. If the window was deleted during openImage, nothing
    // more touches it.
    const QPointer<frmFileView> self(this);
    m_host->openImage(path, state().OpenInNewWindow, row, m_list->rowCount());
    if (self && m_fullScreenShow && m_show.running())
        m_host->slideShowFullScreen();
    // The next rows first: the arrow keys and the slide show mostly go forward.
    if (self) {
        QStringList around;
        // The neighbours go in this order: the next row, the previous row, then two rows ahead.
        // Rows outside 1..rowCount are skipped.
        for (const int near : {row + 1, row - 1, row + 2}) {
            if (near >= 1 && near <= m_list->rowCount())
                around << FileNameForRow(near);
        }
        m_host->prefetchImages(m_folder, around);
    }
    // During a slide show the focus is left where it is. Otherwise it returns to the list.
    if (self && !m_show.running()) {
        activateWindow();
        m_list->setFocus();
    }
}

void frmFileView::deleteSelected()
{
    const int row = m_list->selectedRow();
    if (row <= 0)
        return;
    const QString path = FileNameForRow(row);
    // The watcher drops the row once the file has gone.
    if (!ks::DeleteToBin(path, true))
        m_host->showMessage(
            QStringLiteral("\"%1\" could not be moved to the Trash.").arg(ks::FileNamePart(path)),
            QString());
}

bool frmFileView::eventFilter(QObject* watched, QEvent* event)
{
    // Focus entering the audio list is reported with true, and focus entering the file list with
    // false.
    if (watched == m_music && event->type() == QEvent::FocusIn)
        audioFocused(true);
    if (watched != m_list)
        return StudioToolWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shift held sets the flag until any key is released or the list loses focus.
        if (key->key() == Qt::Key_Shift)
            state().OpenInNewWindow = true;
        // Only a plain Delete moves the file to the Trash, and that key is consumed.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            deleteSelected();
            return true;
        }
        break;
    }
    case QEvent::KeyRelease:
        state().OpenInNewWindow = false;
        break;
    case QEvent::FocusIn:
        audioFocused(false);
        break;
    case QEvent::FocusOut:
        state().OpenInNewWindow = false;
        break;
    default:
        break;
    }
    return StudioToolWindow::eventFilter(watched, event);
}

void frmFileView::layOut()
{
    if (m_loading)
        m_loading->move((width() - m_loading->sizeHint().width()) / 2, height() / 2);
}

QWidget* frmFileView::fileListGrid() const
{
    return m_list;
}

} // namespace pixmoor
