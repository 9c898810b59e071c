// The file viewer's audio list beside the image list, and the slide show over the image list.
#include "browsing_keys.h"
#include "file_list_rules.h"
#include "frm_file_view.h"
#include "suite/app_identity.h"
#include "suite/file_helpers.h"
#include "suite/settings_store.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QStyle>

namespace pixmoor {
namespace {

using ks::platform::Grid;

// fillAudioList cuts every row from ImageListRows to this many cells, and buildAudioList copies
// this many entries of ImageListColumns() as the grid's columns.
constexpr int kAudioColumns = 8; // the image list's columns without "Type"
// The cell read with cellText for a picked row and sent to the host as the audio file's path.
constexpr int kPathColumn = 8;
constexpr int kAttribColumn = 6;

} // namespace

void frmFileView::buildAudioList()
{
    // An empty or vanished stored folder falls back to the viewer's own folder, m_folder.
    const QString stored = ks::SettingsRead(ks::app::kPixmoor, keys::kAudioFolder);
    m_audioFolder = ks::FolderExists(stored) ? stored : m_folder;

    m_music = new Grid(this);
    m_music->setObjectName(QStringLiteral("lMusic"));
    m_music->setImageList({QApplication::style()->standardIcon(QStyle::SP_MediaVolume)});
    m_music->setBackColour(palette().color(QPalette::Button));
    for (int i = 0; i < kAudioColumns; ++i) {
        const FileListColumn& column = ImageListColumns()[static_cast<size_t>(i)];
        m_music->addColumn(QString::fromLatin1(column.key), QString::fromLatin1(column.header));
    }
    m_music->hide();
    // Each click asks NextSortStep for the column's next tag and direction and stores the tag on
    // that column, so the next click on it carries on from there; date columns sort as dates, all
    // others as text.
    connect(m_music, &Grid::headerClicked, this, [this](int column) {
        // Each list keeps its own direction per column.
        const SortStep step = NextSortStep(m_music->columnTag(column));
        m_music->setColumnTag(column, step.newTag);
        const bool date = SortKindForKey(m_music->columnKey(column)) == SortKind::Date;
        m_music->sortBy(column,
                        step.ascending ? ks::platform::GridSortOrder::Ascending
                                       : ks::platform::GridSortOrder::Descending,
                        date ? ks::platform::GridSortType::Date : ks::platform::GridSortType::Text);
    });
    connect(m_music, &Grid::selectionChanged, this, [this](int row) {
        // Rows count from 1, so 0 or less means nothing is selected and nothing is sent.
        if (row > 0)
            m_host->sendAudioFile(m_music->cellText(row, kPathColumn));
    });
    m_music->installEventFilter(this);

    // The slide-show timer is only set up here; syncPlayFor and playForTick read its interval from
    // m_show again later.
    m_playFor.setInterval(m_show.interval());
    connect(&m_playFor, &QTimer::timeout, this, &frmFileView::playForTick);
}

void frmFileView::buildSlideShowItems(QMenu* slideShow)
{
    // The stored value is normalised first, and the show takes milliseconds, so 5 seconds becomes
    // 5000.
    const int seconds =
        SlideSecondsFromSetting(ks::SettingsRead(ks::app::kPixmoor, keys::kSlideSeconds));
    m_show.setSpeed(seconds * 1000);
    m_show.setShuffle(ks::SettingsRead(ks::app::kPixmoor, keys::kSlideShuffle));

    QAction* full = slideShow->addAction(QStringLiteral("Play &Full Screen"));
    full->setObjectName(QStringLiteral("mnuFullScreenShow"));
    connect(full, &QAction::triggered, this, &frmFileView::StartFullScreenShow);
    m_shuffleItem = slideShow->addAction(QStringLiteral("S&huffle"));
    m_shuffleItem->setCheckable(true);
    m_shuffleItem->setChecked(m_show.shuffle());
    connect(m_shuffleItem, &QAction::triggered, this, &frmFileView::setShuffle);
    m_intervalMenu = slideShow->addMenu(QStringLiteral("&Interval"));
    auto* choices = new QActionGroup(m_intervalMenu);
    for (const int choice : SlideIntervalChoices()) {
        QAction* item = m_intervalMenu->addAction(SlideIntervalCaption(choice));
        item->setCheckable(true);
        item->setChecked(choice == seconds);
        item->setData(choice);
        choices->addAction(item);
        connect(item, &QAction::triggered, this, [this, choice] { setSlideSeconds(choice); });
    }
}

void frmFileView::setSlideSeconds(int seconds)
{
    seconds = SlideSecondsFromSetting(seconds);
    // The next wait is at the new speed; one already begun (a menu holds it) runs out first.
    m_show.setSpeed(seconds * 1000);
    // The checks are set from each item's data, not from the sender, so a call not made from the
    // menu still moves the check.
    for (QAction* item : m_intervalMenu->actions())
        item->setChecked(item->data().toInt() == seconds);
    ks::SettingsWrite(ks::app::kPixmoor, keys::kSlideSeconds, seconds);
}

void frmFileView::setShuffle(bool on)
{
    m_show.setShuffle(on);
    m_shuffleItem->setChecked(on);
    ks::SettingsWrite(ks::app::kPixmoor, keys::kSlideShuffle, ks::FromTruthValue(on));
}

void frmFileView::StartFullScreenShow()
{
    StartPlayFor();
    m_fullScreenShow = true;
    // The picture shown goes full screen at once; with none chosen, the first slide comes now.
    if (m_list->selectedRow() > 0)
        openSelected();
    else
        playForTick();
}

void frmFileView::setAudioListShown(bool shown)
{
    // The check is set before audioFocused, which reads it to decide whether the audio list is
    // active.
    m_audioItem->setChecked(shown);
    m_music->setVisible(shown);
    audioFocused(shown);
    if (shown) {
        fillAudioList();
        // The sizes in half the list, every other column as wide as the list.
        const int width = m_music->viewport()->width();
        // With a viewport 400 pixels wide, the second column gets 200 and each other column 392;
        // at 30 pixels wide, the second gets 15 and the others their floor of 40.
        for (int column = 1; column <= kAudioColumns; ++column)
            m_music->setColumnWidth(column - 1, column == 2 ? width / 2 : std::max(40, width - 8));
        m_music->setFocus();
    } else {
        m_list->setFocus();
    }
}

void frmFileView::ShowAudioList()
{
    setAudioListShown(true);
}

void frmFileView::HideAudioList()
{
    setAudioListShown(false);
}

void frmFileView::fillAudioList()
{
    // The file-information columns follow the switch, as on the image list.
    for (int column = 1; column <= kAudioColumns; ++column) {
        // A column is hidden when it is the attribute column, or when it is marked onlyWithInfo
        // while m_fileInfo is off.
        const bool infoOnly = ImageListColumns()[static_cast<size_t>(column - 1)].onlyWithInfo;
        m_music->setColumnVisible(column, column != kAttribColumn && (!infoOnly || m_fileInfo));
    }
    std::vector<FileEntry> entries =
        ReadFolder(m_audioFolder, {QStringLiteral("*.mp3")}, m_fileInfo);
    // The image list's row builder makes the cells, so they line up with the columns copied from
    // ImageListColumns; longer rows are cut below, and shorter ones are left as they are.
    Rows rows = ImageListRows(entries, m_fileInfo);
    for (auto& row : rows) {
        if (row.size() > kAudioColumns)
            row.resize(kAudioColumns);
    }
    m_music->setRows(std::move(rows));
}

void frmFileView::audioFocused(bool audio)
{
    // The audio list counts as active only while its menu item is checked, so a focus call after
    // hiding leaves the image list active.
    m_audioActive = audio && m_audioItem->isChecked();
    const QColor grey = palette().color(QPalette::Button);
    m_list->setBackColour(m_audioActive ? grey : state().ListReferenceColour);
    m_music->setBackColour(m_audioActive ? state().ListReferenceColour : grey);
    // While a file search fills the image list, the host's followed folder is left unchanged.
    if (!state().FindingFiles)
        m_host->followFolder(m_audioActive ? m_audioFolder : m_folder);
}

int frmFileView::audioRowCount() const
{
    return m_music->rowCount();
}

int frmFileView::audioSelectedRow() const
{
    const int row = m_music->selectedRow();
    // Gives -1 rather than 0 for no selection, which is the form passed to NextAudioRow and
    // PreviousAudioRow.
    return row > 0 ? row : -1;
}

void frmFileView::selectAudioRow(int row)
{
    if (row <= 0)
        return;
    {
        // Sent once below, also when the row was already the selected one.
        const QSignalBlocker quiet(m_music);
        m_music->setSelectedRow(row);
    }
    m_host->sendAudioFile(m_music->cellText(row, kPathColumn));
}

void frmFileView::NextAudio()
{
    selectAudioRow(NextAudioRow(m_music->rowCount(), audioSelectedRow()));
}

void frmFileView::PreviouseAudio()
{
    selectAudioRow(PreviousAudioRow(m_music->rowCount(), audioSelectedRow()));
}

void frmFileView::syncPlayFor()
{
    // The menu check and the timer follow m_show: the timer stops when the show is not running,
    // and starts only when idle, so a wait already running is not restarted.
    m_playForItem->setChecked(m_show.running());
    m_playFor.setInterval(m_show.interval());
    if (!m_show.running())
        m_playFor.stop();
    else if (!m_playFor.isActive())
        m_playFor.start();
}

void frmFileView::StartPlayFor()
{
    m_show.start();
    // Stopping first makes syncPlayFor start the timer again, so the first slide waits a full
    // interval.
    m_playFor.stop();
    syncPlayFor();
}

void frmFileView::StopPlayFor()
{
    m_fullScreenShow = false;
    m_show.stop();
    syncPlayFor();
}

void frmFileView::PauseTime()
{
    if (!state().FileViewerOpen || !m_show.running())
        return;
    m_show.pause();
    m_playFor.start(m_show.interval()); // the wait starts again from now
}

void frmFileView::playForTick()
{
    const int selected = m_list->selectedRow();
    // m_show.tick gets the row count and the selected row, or -1 when none, and returns the row to
    // select; 0 or less shows nothing.
    const int row = m_show.tick(m_list->rowCount(), selected > 0 ? selected : -1);
    m_playFor.setInterval(m_show.interval());
    if (row <= 0)
        return;
    {
        // Selection signals from the list are blocked, so the image opens only through openSoon
        // below.
        const QSignalBlocker quiet(m_list);
        m_list->setSelectedRow(row);
    }
    // As a user's choice: the image opens after the short settling wait, or at once when
    // it was decoded ahead.
    openSoon();
}

} // namespace pixmoor
