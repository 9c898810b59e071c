/*
 * Shows the captions and id codes of the studio's loaded windows in a two-column grid. A
 * half-second repeating timer rebuilds the rows from TaskBarRows, and a zero-delay single-shot
 * timer does the same at once when a watched window changes its title or is destroyed. Both timers
 * stop while the task bar is the active window, so the list holds still while the user picks from
 * it. Choosing a row brings forward each loaded window with that caption. The Keep on Top choice
 * is stored in settings, applied with SetTopmost, and applied again after every repaint.
 */
#include "frm_form_list.h"

#include "pixmoor_keys.h"
#include "platform/ui/grid.h"
#include "studio/common/open_windows.h"
#include "suite/app_identity.h"
#include "suite/settings_store.h"
#include "task_bar_rows.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QPointer>
#include <QVBoxLayout>

namespace pixmoor {

// Before the native window exists only the flag is set, because there is no placed window yet; a
// null window is ignored. When the flag already matches, nothing is done, so no native window is
// re-created for nothing.
void SetTopmost(QWidget* window, bool on)
{
    if (!window || window->testAttribute(Qt::WA_WState_Created) == false) {
        if (window)
            window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
        return;
    }
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    // Changing the flag re-creates the native window; keep it where it was.
    const QRect place = window->geometry();
    // Changing a window flag hides the widget, so its visibility is captured first and show() is
    // called again afterwards.
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    window->setGeometry(place);
    if (visible)
        window->show();
}

frmFormList::frmFormList(ToolWindowServices& services, QWidget* owner)
    : StudioToolWindow(services, owner, QStringLiteral("Task Bar"), &StudioState::TaskBarOpen,
                       Qt::Tool),
      m_grid(new ks::platform::Grid(this))
{
    setObjectName(QStringLiteral("frmFormList"));
    state().TaskBarOpen = true;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* menus = new QMenuBar(this);
    QMenu* options = menus->addMenu(QStringLiteral("&Options"));
    m_keepOnTop = options->addAction(QStringLiteral("&Keep on Top"));
    m_keepOnTop->setCheckable(true);
    QAction* refresh = options->addAction(QStringLiteral("&Refresh"));
    layout->setMenuBar(menus);
    layout->addWidget(m_grid);

    m_grid->setObjectName(QStringLiteral("lTask"));
    m_grid->addColumn(QStringLiteral("form"), QStringLiteral("Active Window"));
    m_grid->addColumn(QStringLiteral("hId"), QStringLiteral("Id Code"));
    m_grid->horizontalHeader()->hide();
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setBackColour(Qt::black);
    QPalette colours = m_grid->palette();
    colours.setColor(QPalette::Text, Qt::white);
    m_grid->setPalette(colours);
    // This file numbers the grid's rows from 1 and puts the caption in column 1 and the id in
    // column 2, so a row of 0 or less selects nothing.
    connect(m_grid, &ks::platform::Grid::selectionChanged, this, [this](int row) {
        if (row > 0)
            chooseRow(row);
    });

    // setChecked does not emit triggered, so the stored value is not written back here; the
    // RefreshFull at the end of the constructor applies it.
    const bool onTop = ks::SettingsRead(ks::app::kPixmoor, keys::kTaskBarOnTop);
    m_keepOnTop->setChecked(onTop);
    connect(m_keepOnTop, &QAction::triggered, this, [this](bool checked) {
        ks::SettingsWrite(ks::app::kPixmoor, keys::kTaskBarOnTop, checked);
        SetTopmost(this, checked);
    });
    // RefreshTaskBar leaves the grid alone when no row changed, so the columns are fitted here as
    // well.
    connect(refresh, &QAction::triggered, this, [this] {
        RefreshTaskBar();
        refreshAndFit();
    });

    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &frmFormList::RefreshTaskBar);
    m_timer.start();
    // Restarting a pending single shot does not queue a second timeout, so several notices in one
    // event-loop pass give one rebuild.
    m_soon.setSingleShot(true);
    m_soon.setInterval(0);
    connect(&m_soon, &QTimer::timeout, this, &frmFormList::RefreshTaskBar);
    connect(&openWindows(), &OpenWindows::windowAdded, this, [this](QWidget* window) {
        watch(window);
        soon();
    });
    for (QWidget* window : openWindows().loaded())
        watch(window);
    // Paint again now that the menu bar exists, so it takes the skin's colours; this also
    // puts the window in the topmost band when it is to stay on top.
    RefreshFull();
}

// m_keepOnTop is null until the constructor has built the menu, so a repaint before that leaves
// the topmost state alone.
void frmFormList::RefreshFull()
{
    StudioToolWindow::RefreshFull();
    // Painting may give the window its frame flags anew; the topmost band is ours to keep.
    if (m_keepOnTop)
        SetTopmost(this, m_keepOnTop->isChecked());
}

bool frmFormList::keepOnTop() const
{
    return m_keepOnTop->isChecked();
}

// trigger() toggles the checkable action and emits triggered, so this takes the same path as a
// click: it saves the setting and calls SetTopmost.
void frmFormList::setKeepOnTop(bool on)
{
    if (m_keepOnTop->isChecked() != on)
        m_keepOnTop->trigger();
}

void frmFormList::RefreshTaskBar()
{
    if (state().TaskBarOpen)
        CheckWindows();
}

void frmFormList::CheckWindows()
{
    if (state().ArrangingWindows)
        return;
    QList<TaskBarRow> rows = TaskBarRows(openWindows().loaded());
    // The refresh runs twice a second: rows that did not change are left as they are.
    if (rows == m_rows)
        return;
    // With signals blocked, clearing and refilling the grid cannot emit selectionChanged and so
    // cannot choose a row.
    const QSignalBlocker quiet(m_grid);
    m_grid->setRedraw(false);
    m_grid->clear();
    for (int i = 0; i < rows.size(); ++i) {
        const int row = m_grid->addRow();
        m_grid->setCellText(row, 1, rows.at(i).caption);
        m_grid->setCellText(row, 2, QString::number(rows.at(i).id));
    }
    m_grid->setRedraw(true);
    // m_rows is replaced only after the grid is filled, so the next comparison is made against
    // what is shown.
    m_rows = std::move(rows);
    refreshAndFit();
}

void frmFormList::watch(QWidget* window)
{
    // The task bar does not watch itself, so changes to its own title start no refresh.
    if (!window || window == this)
        return;
    connect(window, &QWidget::windowTitleChanged, this, &frmFormList::soon, Qt::UniqueConnection);
    connect(window, &QObject::destroyed, this, &frmFormList::soon, Qt::UniqueConnection);
}

void frmFormList::soon()
{
    // The single shot only runs while the repeating timer does, so the list stays still while the
    // task bar is active.
    if (m_timer.isActive())
        m_soon.start();
}

void frmFormList::chooseRow(int row)
{
    if (row < 1 || row > m_grid->rowCount())
        return;
    const QString caption = m_grid->cellText(row, 1);
    // Events run between the windows, and a window may be gone by its turn.
    const QList<QWidget*> loaded = openWindows().loaded();
    // A QPointer turns null when its window is destroyed inside processEvents, so each window is
    // checked again after the events run.
    const QList<QPointer<QWidget>> windows(loaded.cbegin(), loaded.cend());
    for (const QPointer<QWidget>& window : windows) {
        if (!window || window == this || window->windowTitle() != caption)
            continue;
        // The timers are stopped before processEvents, so that no tick rebuilds the grid while the
        // loop is still reading it.
        m_timer.stop();
        m_soon.stop();
        QCoreApplication::processEvents();
        if (window)
            BringForward(window);
    }
    // The task bar keeps the focus, and its list stays still while it has it.
    activateWindow();
    m_grid->setFocus();
    // Bringing windows forward can deactivate the task bar, which restarts m_timer in changeEvent;
    // the timers are stopped again here.
    m_timer.stop();
    m_soon.stop();
}

void frmFormList::changeEvent(QEvent* event)
{
    StudioToolWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow()) {
        m_timer.stop();
        m_soon.stop();
    } else {
        m_timer.start();
    }
}

void frmFormList::refreshAndFit()
{
    // Fitting the columns is skipped while the window is minimised.
    if (isMinimized())
        return;
    layOut();
}

void frmFormList::layOut()
{
    m_grid->autoSizeColumn(1);
    m_grid->autoSizeColumn(2);
}

void frmFormList::onUnload()
{
    // Both timers stop, so no refresh runs after the window has been unloaded.
    m_timer.stop();
    m_soon.stop();
}

} // namespace pixmoor
