/*
 * Builds the studio's main strip: a menu bar whose commands go to the ShellTargets callbacks, the
 * door, the arranger and the tool windows; a problem-report panel that scrolls sideways; and a
 * busy animation pinned to the right edge. StudioState's skin number drives painting, and
 * RefreshFull repaints, recolours and lays the strip out again. Window-state changes are handled
 * one event-loop pass later. That handling minimises or restores the explorer and file viewer
 * along with the strip, and pauses a running slide show while the strip is minimised. Closing the
 * strip runs the studio shutdown instead, and dropped image files are opened after the drop ends.
 */
#include "frm_main.h"

#include "frm_scripting.h"
#include "frm_window_list.h"
#include "pixmoor_keys.h"
#include "shell_targets.h"
#include "siblings/sibling_programs.h"
#include "studio/browsing/frm_file_view.h"
#include "studio/common/open_windows.h"
#include "studio/common/window_layout.h"
#include "studio/imaging/open_files.h"
#include "studio_door.h"
#include "suite/app_identity.h"
#include "suite/app_paths.h"
#include "suite/flat_button.h"
#include "suite/message_box.h"
#include "suite/settings_store.h"
#include "tool_windows.h"
#include "web_addresses.h"
#include "window_arranger.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMovie>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace pixmoor {
namespace {

constexpr int kAniSize = 33;
// Converted to pixels in layOut at the screen's DPI; 25 twips is 25/1440 of an inch, under 2
// pixels at 96 dpi.
constexpr int kPagerGapTwips = 25;
// The report panel's parts, in pixels; its width is what the pager scrolls over.
constexpr int kPanelPad = 4;
constexpr int kLabelHeight = 16;
constexpr int kRowHeight = 22;
constexpr int kReportTextWidth = 300;
constexpr int kReportButtonWidth = 90;
constexpr int kViewButtonWidth = 110;

double dpiOf(const QWidget* widget)
{
    // A widget with no screen is treated as 96 dpi.
    const QScreen* screen = widget->screen();
    return screen ? screen->logicalDotsPerInch() : 96.0;
}

} // namespace

// The menus and panel are built before painting, because ColorSet and layOut use the panel's
// widgets and the movie without null checks.
frmMain::frmMain(MainWindowServices services) : m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(Caption());
    m_services.windows.add(this);
    resize(675, 88);
    setAcceptDrops(true);
    buildMenus();
    buildReportPanel();
    ks::PaintSkin(this, m_skin, m_services.state.SkinNumber);
    ApplyMinimumSize(this);
    ColorSet();
    layOut();
    // The suite's dialogs stay above the strip and take the studio's skin. Their keys reach
    // the keyboard map through the studio's key preview, which sees every window.
    ks::SetDialogOwner(this);
    ks::SetDialogSkin(&m_services.state.SkinNumber);
    // The lambda holds the tool windows by reference, so the task bar refreshes each time a suite
    // message box closes.
    ks::SetMessageClosedHook([&tools = m_services.tools] { tools.RefreshTaskBar(); });
}

frmMain::~frmMain() = default;

QString frmMain::Caption()
{
    return QStringLiteral("Pixmoor Studio v") + QStringLiteral(KELBRIN_VERSION);
}

void frmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    ToolWindows& tools = m_services.tools;

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    QAction* newWindow = file->addAction(QStringLiteral("&New Window"));
    newWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    // The callback is optional, so the action does nothing when it is unset; it is given an empty
    // path and true.
    connect(newWindow, &QAction::triggered, this, [this] {
        if (m_services.targets.OpenImage)
            m_services.targets.OpenImage(QString(), true);
    });
    QAction* open = file->addAction(QStringLiteral("&Open..."));
    open->setObjectName(QStringLiteral("mnuOpen"));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(open, &QAction::triggered, this, &frmMain::openFiles);
    QMenu* exportMenu = file->addMenu(QStringLiteral("Export Playlist"));
    // ExportList takes 0 for the HTML style and 1 for the text style.
    connect(exportMenu->addAction(QStringLiteral("&HTML Style (Defualt)")), &QAction::triggered,
            this, [&tools] { tools.fileViewer()->ExportList(0); });
    connect(exportMenu->addAction(QStringLiteral("&Text Style (Defualt)")), &QAction::triggered,
            this, [&tools] { tools.fileViewer()->ExportList(1); });
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("&Exit Program"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    // This goes through the same door as closeEvent.
    connect(exit, &QAction::triggered, this, [this] { m_services.door.ShutdownStudio(); });

    QMenu* toolsMenu = bar->addMenu(QStringLiteral("&Tools"));
    QAction* scripting = toolsMenu->addAction(QStringLiteral("&Scripting"));
    scripting->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(scripting, &QAction::triggered, this, [&tools] {
        // The window is shown, raised and activated every time, so an open window is brought
        // forward as well.
        frmScripting* window = tools.scripting();
        window->show();
        window->raise();
        window->activateWindow();
    });

    QMenu* options = bar->addMenu(QStringLiteral("&Options"));
    QMenu* skins = options->addMenu(QStringLiteral("&Skins"));
    // Every skin gets an action, and hidden ones are still created, so an index in m_skinItems
    // matches the same index in SkinTable.
    for (int i = 0; i < ks::kSkinCount; ++i) {
        QAction* item = skins->addAction(ks::SkinMenuCaption(i));
        item->setObjectName(QStringLiteral("mnuColor%1").arg(i));
        item->setVisible(ks::SkinTable().at(i).menuVisible);
        connect(item, &QAction::triggered, this, [this, i] { chooseSkin(i); });
        m_skinItems << item;
    }
    QAction* associate = options->addAction(QStringLiteral("Associate Files"));
    connect(associate, &QAction::triggered, this, [this] {
        if (m_services.targets.AssociateFiles)
            m_services.targets.AssociateFiles();
    });

    m_windowsMenu = bar->addMenu(QStringLiteral("&Windows"));
    connect(m_windowsMenu, &QMenu::aboutToShow, this, &frmMain::WindowsMnuList);
    QMenu* programWindows = m_windowsMenu->addMenu(QStringLiteral("&Program Windows"));
    struct Toggle {
        const char* caption;
        Qt::Key key;
        ToolKind kind;
    };
    const Toggle toggles[] = {
        {"&Task Bar", Qt::Key_B, ToolKind::TaskBar},
        {"&Explorer", Qt::Key_E, ToolKind::Explorer},
        {"&File Viewer", Qt::Key_F, ToolKind::FileViewer},
        {"&Image List", Qt::Key_I, ToolKind::WindowList},
        {"&Thumbnail", Qt::Key_T, ToolKind::Thumbnail},
    };
    for (const Toggle& toggle : toggles) {
        QAction* item = programWindows->addAction(QString::fromLatin1(toggle.caption));
        item->setShortcut(QKeySequence(Qt::CTRL | toggle.key));
        const ToolKind kind = toggle.kind;
        connect(item, &QAction::triggered, this, [this, kind] { toggleToolWindow(kind); });
    }
    // The submenu holds only a separator and Close All; WindowsMnuList inserts the window entries
    // above the separator.
    m_imageWindowsMenu = m_windowsMenu->addMenu(QStringLiteral("&Image Windows"));
    m_imageWindowsMenu->addSeparator();
    m_closeAll = m_imageWindowsMenu->addAction(QStringLiteral("&Close All"));
    connect(m_closeAll, &QAction::triggered, this,
            [this] { m_services.door.CloseAllImageWindows(); });
    QMenu* align = m_windowsMenu->addMenu(QStringLiteral("&Align Windows"));
    connect(align->addAction(QStringLiteral("&Re-Align")), &QAction::triggered, this,
            [this] { m_services.arranger.ArrangeWindows(true); });
    connect(align->addAction(QStringLiteral("&Pixmoor Default")), &QAction::triggered, this,
            [this] {
                // The strip is hidden before the default arrangement runs.
                hide();
                m_services.arranger.ArrangeWindows(false);
            });
    connect(m_windowsMenu->addAction(QStringLiteral("&Image Window")), &QAction::triggered, this,
            [this] {
                if (m_services.targets.ShowMessage)
                    m_services.targets.ShowMessage(QStringLiteral("Coming Soon"), QString());
            });

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    connect(help->addAction(QStringLiteral("&Readme File")), &QAction::triggered, this, [this] {
        if (m_services.targets.OpenInTextPad)
            m_services.targets.OpenInTextPad(
                ks::ProgramFile(SiblingPrograms::ReadmeRelativePath()));
    });
    QMenu* online = help->addMenu(QStringLiteral("Pixmoor Online"));
    connect(online->addAction(QStringLiteral("Korvane Duvanex")), &QAction::triggered, this,
            [this] { m_services.runWord(QStringLiteral("url:") + WebAddresses::makerPage()); });
    connect(online->addAction(QStringLiteral("Pixmoor Home Page")), &QAction::triggered, this,
            [] { SiblingPrograms::OpenWithPlatform(WebAddresses::productPage()); });
}

void frmMain::buildReportPanel()
{
    m_strip = new QWidget(this);
    m_strip->setObjectName(QStringLiteral("strip"));
    setCentralWidget(m_strip);

    m_pager = new QScrollArea(m_strip);
    m_pager->setObjectName(QStringLiteral("Pager1"));
    m_pager->setFrameShape(QFrame::NoFrame);
    m_pager->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pager->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pager->setWidgetResizable(false);

    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("picDebug"));
    m_lblTest = new QLabel(
        QStringLiteral(
            "Help provide higher quality software, please report errors below. (Online)"),
        m_panel);
    m_lblTest->setObjectName(QStringLiteral("lblTest"));
    m_reportText = new QLineEdit(QStringLiteral("Bug Description Here"), m_panel);
    m_reportText->setObjectName(QStringLiteral("Text1"));
    m_reportButton = new ks::uButton(QStringLiteral("Report Bug"), m_panel);
    m_reportButton->setObjectName(QStringLiteral("uButton1"));
    m_viewBug = new ks::uButton(QStringLiteral("Visit Web Site"), m_panel);
    m_viewBug->setObjectName(QStringLiteral("cmdViewBug"));

    // Worked layout: the label is at top 4 with height 16, so rowTop is 22. The text box spans 4
    // to 304, the Report button starts at 308, the view button at 402, and left ends at 516. The
    // panel is then max(516, 8 + label width) wide and 22 + 22 + 4 = 48 high.
    int left = kPanelPad;
    const int rowTop = kPanelPad + kLabelHeight + 2;
    m_lblTest->setGeometry(kPanelPad, kPanelPad, m_lblTest->sizeHint().width(), kLabelHeight);
    m_reportText->setGeometry(left, rowTop, kReportTextWidth, kRowHeight);
    left += kReportTextWidth + kPanelPad;
    m_reportButton->setGeometry(left, rowTop, kReportButtonWidth, kRowHeight);
    left += kReportButtonWidth + kPanelPad;
    m_viewBug->setGeometry(left, rowTop, kViewButtonWidth, kRowHeight);
    left += kViewButtonWidth + kPanelPad;
    // setGeometry above has just given the label its size-hint width, so the panel is never
    // narrower than the label.
    const int width = std::max(left, kPanelPad * 2 + m_lblTest->width());
    m_panel->setFixedSize(width, rowTop + kRowHeight + kPanelPad);
    m_pager->setWidget(m_panel);

    connect(m_reportButton, &ks::uButton::Click, this, &frmMain::sendReport);
    connect(m_reportText, &QLineEdit::returnPressed, this, &frmMain::sendReport);
    connect(m_viewBug, &ks::uButton::Click, this,
            [] { SiblingPrograms::OpenWithPlatform(WebAddresses::productPage()); });

    m_picAni = new QLabel(m_strip);
    m_picAni->setObjectName(QStringLiteral("picAni"));
    m_picAni->setFixedSize(kAniSize, kAniSize);
    m_picAni->setAutoFillBackground(true);
    m_picAni->hide();
    // The movie is read from the program folder and scaled to the 33-pixel label.
    m_animation =
        new QMovie(ks::ProgramFile(QStringLiteral("Skins/waiting.gif")), QByteArray(), this);
    m_animation->setScaledSize(QSize(kAniSize, kAniSize));
    m_picAni->setMovie(m_animation);
}

void frmMain::RefreshFull()
{
    // The same order as in the constructor: paint, minimum size, colours, layout.
    ks::PaintSkin(this, m_skin, m_services.state.SkinNumber);
    ApplyMinimumSize(this);
    update();
    ColorSet();
    layOut();
}

void frmMain::ColorSet()
{
    const QColor background = palette().color(QPalette::Window);
    // The label takes the skin's label colour while a skin is attached, and the palette's text
    // colour otherwise.
    const QColor label =
        m_skin.isAttached() ? m_skin.labelColor() : palette().color(QPalette::WindowText);
    QPalette hint = m_lblTest->palette();
    hint.setColor(QPalette::WindowText, label);
    m_lblTest->setPalette(hint);
    for (QWidget* part : {static_cast<QWidget*>(m_panel), static_cast<QWidget*>(m_pager),
                          m_pager->viewport(), static_cast<QWidget*>(m_picAni)}) {
        QPalette colours = part->palette();
        colours.setColor(QPalette::Window, background);
        part->setPalette(colours);
        part->setAutoFillBackground(true);
    }
    // A movie is stopped while its background colour changes, and it restarts only if it was
    // playing.
    const bool playing = m_animation->state() == QMovie::Running;
    m_animation->stop();
    m_animation->setBackgroundColor(background);
    if (playing)
        m_animation->start();
}

void frmMain::RunAni2(const QString& hint)
{
    // While QuickViewPath is set, the animation is neither shown nor hidden.
    if (!m_services.state.QuickViewPath.isEmpty())
        return;
    ColorSet();
    m_picAni->show();
    m_picAni->setToolTip(hint);
    // An invalid movie, such as one whose file failed to load, shows the label without playing.
    if (m_animation->isValid())
        m_animation->start();
}

void frmMain::StopAni2()
{
    if (!m_services.state.QuickViewPath.isEmpty())
        return;
    m_picAni->setToolTip(QString());
    m_animation->stop();
    m_picAni->hide();
}

bool frmMain::animationRunning() const
{
    return m_animation->state() == QMovie::Running;
}

void frmMain::chooseSkin(int index)
{
    // The choice is saved before it is applied, and every window is repainted with the busy
    // animation running.
    m_services.state.SkinNumber = index;
    ks::SettingsWrite(ks::app::kPixmoor, keys::kSkinDesign, index);
    ks::ApplySkinToAllWindows(
        {[this] { RunAni2(QStringLiteral("Updateing Skin")); }, [this] { StopAni2(); }});
}

void frmMain::WindowsMnuList()
{
    if (m_services.targets.RefreshWindowList)
        m_services.targets.RefreshWindowList();
    const QStringList& entries = m_services.windows.windowListCaptions();
    // A first entry is created once, before the separator that is then the menu's first action, so
    // "[None]" has a slot.
    if (m_imageItems.isEmpty()) {
        QAction* first = new QAction(m_imageWindowsMenu);
        m_imageWindowsMenu->insertAction(m_imageWindowsMenu->actions().first(), first);
        m_imageItems << first;
    }
    if (entries.isEmpty()) {
        m_imageItems.first()->setText(QStringLiteral("[None]"));
        m_imageItems.first()->setEnabled(false);
        m_imageItems.first()->setVisible(true);
        for (int i = 1; i < m_imageItems.size(); ++i)
            m_imageItems.at(i)->setVisible(false);
        return;
    }
    // The entries come before the separator, so the separator's index equals the number of
    // entries. With 2 entries and 3 windows, the separator is at index 2 and the third entry is
    // inserted before it.
    QAction* separator = m_imageWindowsMenu->actions().at(m_imageItems.size());
    for (int i = 0; i < entries.size(); ++i) {
        if (i >= m_imageItems.size()) {
            auto* item = new QAction(m_imageWindowsMenu);
            m_imageWindowsMenu->insertAction(separator, item);
            m_imageItems << item;
        }
        QAction* item = m_imageItems.at(i);
        // A reused entry drops its old connection, so a click runs only the handler for its
        // current index.
        item->disconnect(this);
        item->setText(entries.at(i));
        item->setVisible(true);
        item->setEnabled(true);
        connect(item, &QAction::triggered, this, [this, i] {
            if (QWidget* list = m_services.tools.loadedWindow(ToolKind::WindowList))
                static_cast<frmWindowList*>(list)->lstWindows()->setCurrentRow(i);
            m_services.windows.focusWindowListEntry(i);
        });
    }
    // Entries beyond the current list stay in the menu hidden, ready to be reused.
    for (int i = static_cast<int>(entries.size()); i < m_imageItems.size(); ++i)
        m_imageItems.at(i)->setVisible(false);
}

void frmMain::toggleToolWindow(ToolKind kind)
{
    ToolWindows& tools = m_services.tools;
    // A visible tool window is closed; a loaded but hidden one is shown again like a new one.
    if (QWidget* open = tools.loadedWindow(kind); open && open->isVisible()) {
        open->close(); // its unload re-arranges the others
        return;
    }
    QWidget* window = tools.window(kind);
    window->show();
    m_services.arranger.placeToolWindow(kind);
    // Pending events run before the check. Auto-arrange then runs only when no arrangement or
    // shutdown is under way and the state flag for this kind, reached through a member pointer, is
    // set.
    QCoreApplication::processEvents();
    const StudioState& state = m_services.state;
    if (!state.ArrangingWindows && !state.ShuttingDown && state.*ToolWindows::openFlag(kind))
        m_services.arranger.AutoArrange();
}

void frmMain::sendReport()
{
    const QString text = m_reportText->text();
    // Empty text is ignored. Text under 20 characters, such as "crash" with 5, gets a message and
    // is kept for editing.
    if (text.isEmpty() || text == QLatin1String("Pl"))
        return;
    if (text.size() < 20) {
        if (auto& message = m_services.targets.ShowMessage)
            message(QStringLiteral("Please Provide a bit more info..."), QString());
        return;
    }
    // A report is sent by opening an address built from the text, after which the box is cleared.
    QDesktopServices::openUrl(WebAddresses::reportAddress(text));
    m_reportText->clear();
    m_reportText->setFocus();
}

void frmMain::openFiles()
{
    const QStringList files = AskImagesToOpen(this);
    if (!files.isEmpty() && m_services.targets.OpenImageFiles)
        m_services.targets.OpenImageFiles(files);
}

void frmMain::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag is accepted only when it carries at least one image file.
    if (!DroppedImageFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void frmMain::dropEvent(QDropEvent* event)
{
    const QStringList files = DroppedImageFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Opened once the drop is over, so the other program is not kept waiting by the decode.
    QTimer::singleShot(0, this, [this, files] {
        if (m_services.targets.OpenImageFiles)
            m_services.targets.OpenImageFiles(files);
    });
}

void frmMain::layOut()
{
    // m_strip is null until buildReportPanel has run, so earlier resizes lay nothing out.
    if (!m_strip)
        return;
    const QRect inner = m_strip->rect();
    // Worked example: a strip 675 wide puts the animation at 642, and the pager gets 642 minus the
    // gap. Both are clamped at 0 on a narrow strip.
    const int aniLeft = inner.width() - kAniSize;
    m_picAni->move(std::max(0, aniLeft), 0);
    const int gap = TwipsToPixels(kPagerGapTwips, dpiOf(this));
    const int pagerWidth = std::max(0, aniLeft - gap);
    const int scrollHeight = m_pager->horizontalScrollBar()->sizeHint().height();
    // The pager is as tall as the panel plus its scroll bar, but never taller than the strip.
    const int pagerHeight = std::min(inner.height(), m_panel->height() + scrollHeight);
    m_pager->setGeometry(0, 0, pagerWidth, pagerHeight);
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Layout is skipped while the strip is minimised and runs on the next resize.
    if (!isMinimized())
        layOut();
}

void frmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        // Handled once the state change has settled: the handling moves other windows and
        // may put this one back to normal.
        QTimer::singleShot(0, this, &frmMain::onWindowStateChanged);
    }
}

void frmMain::onWindowStateChanged()
{
    const Qt::WindowStates now = windowState();
    // Several queued calls for one state run the handling only once.
    if (now == m_handledState)
        return;
    m_handledState = now;
    ToolWindows& tools = m_services.tools;
    StudioState& state = m_services.state;
    auto* viewer = static_cast<frmFileView*>(tools.loadedWindow(ToolKind::FileViewer));
    QWidget* explorer = tools.loadedWindow(ToolKind::Explorer);
    if (now & Qt::WindowMinimized) {
        if (viewer) {
            if (viewer->isVisible())
                viewer->showMinimized();
            // A slide show running at minimise is stopped and marked, so the restore below starts
            // it again.
            if (viewer->PlayForRunning()) {
                state.SlideShowPausedByMinimise = true;
                viewer->StopPlayFor();
            }
        }
        if (explorer && explorer->isVisible())
            explorer->showMinimized();
        return;
    }
    if (state.SlideShowPausedByMinimise) {
        state.SlideShowPausedByMinimise = false;
        if (viewer)
            viewer->StartPlayFor();
    }
    layOut();
    if (now & Qt::WindowMaximized) {
        if (viewer && viewer->isVisible())
            viewer->showNormal();
        if (explorer && explorer->isVisible())
            explorer->showNormal();
        // On maximise the other windows are arranged again, unless an arrangement is already
        // running.
        if (!state.ArrangingWindows) {
            m_services.arranger.ArrangeWindows(true);
            QCoreApplication::processEvents();
        }
    } else {
        // Back from minimised: the explorer and file viewer come back with the strip.
        if (viewer && viewer->isMinimized())
            viewer->showNormal();
        if (explorer && explorer->isMinimized())
            explorer->showNormal();
    }
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // The main window never unloads itself: closing it runs the studio's shutdown, which
    // ends the process.
    event->ignore();
    // The skin is detached before shutdown begins.
    m_skin.detach();
    m_services.door.ShutdownStudio();
}

} // namespace pixmoor
