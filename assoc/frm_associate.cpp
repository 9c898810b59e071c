/*
 * Builds and runs the association window: a skinned frame around a client area that holds a
 * wrapped label, a right-hand panel with Accept and Exit, and the extension grid. The constructor
 * fixes the start-up order: skin paint, stored place, grid columns, rows, preselection. Accept
 * hands every row to AssociateSelected, which plans the bindings, writes them and records each
 * extension's earlier default, both in the settings and in the hidden Previous Association column.
 * Resizes reach layOut through the event filter, and closing saves the place once before the skin
 * detaches, then emits closed.
 */
#include "frm_associate.h"

#include "association_plan.h"
#include "file_types.h"
#include "platform/ui/caption_skin.h"
#include "platform/ui/grid.h"
#include "setmoor_keys.h"
#include "suite/flat_button.h"
#include "suite/settings_store.h"
#include "suite/skin_units.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace setmoor {
namespace {

// Pixel sizes for the panel's buttons, the label's height and the margin around the grid; layOut
// and the event filter place the widgets by them.
constexpr int kButtonWidth = 97;
constexpr int kButtonHeight = 17;
constexpr int kAcceptTop = 16;
constexpr int kExitGap = 10;
constexpr int kLabelHeight = 33;
constexpr int kGridMargin = 10;

} // namespace

frmAssociate::frmAssociate(SetmoorState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_skin(std::make_unique<ks::platform::CaptionSkin>())
{
    setWindowTitle(QStringLiteral("Setmoor Studio - Associate Manager"));
    // The client area: the skin's caption and frame take the window's contents margins.
    m_client = new QWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_client);
    m_client->installEventFilter(this);
    resize(kDesignWidth, kDesignHeight);

    Label1 = new QLabel(QStringLiteral("Select the file types you would like to associate with "
                                       "Pixmoor then click the accept button to the right..."),
                        m_client);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    Picture1 = new QWidget(m_client);
    Picture1->setAutoFillBackground(true);
    Picture1->installEventFilter(this);
    // Created with the caption "Pixmoor"; the constructor gives it "Accept" later, after the rows
    // are loaded.
    cmdPixmoor = new ks::uButton(QStringLiteral("Pixmoor"), Picture1);
    cmdPixmoor->setGeometry(0, kAcceptTop, kButtonWidth, kButtonHeight);
    cmdUnload = new ks::uButton(QStringLiteral("Exit"), Picture1);
    cmdUnload->resize(kButtonWidth, kButtonHeight);
    connect(cmdPixmoor, &ks::uButton::Click, this, &frmAssociate::accept);
    connect(cmdUnload, &ks::uButton::Click, this, &QWidget::close);

    m_lv = new ks::platform::Grid(m_client);
    m_lv->setFrameShape(QFrame::NoFrame);

    // Load: paint, stored place, list, Accept mode, caption. The place is taken back once
    // the skin has its frame on, so the stored outer size comes back as it was saved.
    RefreshFull();
    restorePlace();
    setUpGrid();
    LoadPixmoorFileTypes();
    cmdPixmoor->setCaption(QStringLiteral("Accept"));
    Label1->setVisible(true);
    // Both preselections only add to the selection, so their order does not matter. A row such as
    // "ief", which is an image extension and also one of IsPXType's, is selected by both.
    SelectPXtypes();
    SelectImageTypes();
    setWindowTitle(windowTitle() + QStringLiteral(" v") + m_state.version);
}

frmAssociate::~frmAssociate() = default;

void frmAssociate::setUpGrid()
{
    QList<QIcon> icons;
    const QString folder = IconsFolder(m_state.programFolder);
    for (const QString& file : ListIconFiles())
        icons << (file.isEmpty() ? QIcon() : QIcon(folder + file));
    m_lv->setImageList(icons);
    m_lv->setMultiSelect(true);
    m_lv->setSelectionBehavior(QAbstractItemView::SelectRows);

    // Before the first show the layout has not sized the client area yet.
    const int client = contentsRect().width();
    // With a contents width of 579, this gives 116 for the extension column and 193 for each of
    // the others.
    const int fifth = qRound(client / 5.0);
    const int third = qRound(client / 3.0);
    m_lv->addColumn(QStringLiteral("Extension"), QStringLiteral("Extension"), fifth);
    m_lv->addColumn(QStringLiteral("Associated Program"), QStringLiteral("Associated Program"),
                    third);
    m_lv->addColumn(QStringLiteral("Previous Association"), QStringLiteral("Previous Association"),
                    third);
    m_lv->addColumn(QStringLiteral("Command Line"), QStringLiteral("Command Line Arguments"),
                    third);
    m_lv->addColumn(QStringLiteral("Extension Type"), QStringLiteral("Extension Type"), third);
    // Only the extension and type columns stay shown, but recordPrevious still fills the Previous
    // Association column.
    for (int column : {kAssociatedProgram, kPreviousAssociation, kCommandLine})
        m_lv->setColumnVisible(column, false);

    // Placed from the leftmost stored position on, so a later move cannot push back one
    // placed before it.
    QList<std::pair<int, int>> wanted; // position, column
    for (const keys::ColumnSetting& setting : keys::kColumnPositions) {
        const int column = m_lv->columnOfKey(QString::fromLatin1(setting.columnKey));
        wanted.append({ks::SettingsRead(keys::kApplication, setting.position), column});
    }
    // A stable sort by stored position, so two columns stored at the same position keep the order
    // of kColumnPositions.
    std::stable_sort(wanted.begin(), wanted.end());
    for (const auto& [position, column] : wanted)
        m_lv->setColumnPosition(column, position);
    // Connected after the columns are placed, so any columnOrderChanged raised while restoring
    // them does not reach saveColumnPositions.
    connect(m_lv, &ks::platform::Grid::columnOrderChanged, this,
            &frmAssociate::saveColumnPositions);
}

void frmAssociate::LoadPixmoorFileTypes()
{
    m_lv->setRedraw(false);
    for (const FileTypeRow& row : FileTypeRows()) {
        const int r = m_lv->addRow();
        m_lv->setCellText(r, kType, row.typeText);
        ks::platform::GridCell cell;
        cell.text = row.extension;
        cell.icon = row.icon;
        m_lv->setCell(r, kExtension, cell);
    }
    m_lv->setRedraw(true);
}

void frmAssociate::SelectPXtypes()
{
    // Grid rows are numbered from 1, so the loop runs up to and including rowCount.
    for (int r = 1; r <= m_lv->rowCount(); ++r) {
        if (IsPXType(m_lv->cellText(r, kExtension)))
            m_lv->setRowSelected(r, true);
    }
    m_lv->setFocus();
}

void frmAssociate::SelectImageTypes()
{
    for (int r = 1; r <= m_lv->rowCount(); ++r) {
        if (m_lv->cellText(r, kType) == kImageFile)
            m_lv->setRowSelected(r, true);
    }
    m_lv->setFocus();
}

ks::platform::BindResult frmAssociate::AssociateSelected()
{
    QList<ListedRow> rows;
    // Every row goes in, selected or not; PlanBindings drops the unselected ones.
    for (int r = 1; r <= m_lv->rowCount(); ++r)
        rows.append(
            {m_lv->cellText(r, kExtension), m_lv->cellText(r, kType), m_lv->rowSelected(r)});
    const ks::platform::BindResult result =
        ks::platform::BindExtensions(PlanBindings(rows, m_state.programFolder));
    recordPrevious(result);
    return result;
}

void frmAssociate::recordPrevious(const ks::platform::BindResult& result)
{
    const QString section = QString::fromLatin1(keys::kPreviousSection);
    for (const ks::platform::BoundExtension& bound : result.bound) {
        // Once the suite holds a type, its own entry is no "previous" one to go back to.
        const bool ours = bound.previousDefault.startsWith(QLatin1String("kelbrin-"));
        QString previous = bound.previousDefault;
        // An empty or suite-owned default falls back to the value saved by an earlier Accept, so
        // the first foreign default stays stored. Any other default overwrites the stored one.
        if (ours || previous.isEmpty())
            previous = ks::SettingsGet(keys::kApplication, section, bound.extension);
        else
            ks::SettingsSave(keys::kApplication, section, bound.extension, previous);
        // Every row with the bound extension gets the text, in the hidden Previous Association
        // column.
        for (int r = 1; r <= m_lv->rowCount(); ++r) {
            if (m_lv->cellText(r, kExtension) == bound.extension)
                m_lv->setCellText(r, kPreviousAssociation, previous);
        }
    }
}

void frmAssociate::accept()
{
    // The desktop's tools take a few seconds over a full list.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ks::platform::BindResult result = AssociateSelected();
    QApplication::restoreOverrideCursor();
    // The message comes after the cursor is restored, so the wait cursor is not left over the
    // dialog.
    QMessageBox::information(this, ks::app::kSetmoor, ClosingMessage(result), QMessageBox::Ok);
}

void frmAssociate::saveColumnPositions()
{
    for (const keys::ColumnSetting& setting : keys::kColumnPositions) {
        const int column = m_lv->columnOfKey(QString::fromLatin1(setting.columnKey));
        ks::SettingsWrite(keys::kApplication, setting.position,
                          QString::number(m_lv->columnPosition(column)));
    }
}

void frmAssociate::RefreshFull()
{
    ks::PaintSkin(this, *m_skin, m_state.skinNumber, ks::SkinPainter::Sibling);
    QPalette panel = Picture1->palette();
    // The panel takes the window's background colour as PaintSkin set it. The label takes the
    // skin's label colour only while the skin is attached.
    panel.setColor(QPalette::Window, palette().color(QPalette::Window));
    Picture1->setPalette(panel);
    const QColor label =
        m_skin->isAttached() ? m_skin->labelColor() : palette().color(QPalette::WindowText);
    QPalette text = Label1->palette();
    text.setColor(QPalette::WindowText, label);
    Label1->setPalette(text);
    update();
}

void frmAssociate::layOut()
{
    // Resizes that arrive before the grid exists, or while the window is minimized, are ignored.
    if (!m_lv || isMinimized())
        return;
    const int client = m_client->width();
    const int clientHeight = m_client->height();
    // For a client of 579 x 239, the label is 474 x 33, the panel starts at x 474, and the grid
    // gets 454 x 196 at (10, 33). std::max keeps each size at 0 or above when the client is
    // narrower than the panel.
    Label1->setGeometry(0, 0, std::max(0, client - kPanelWidth), kLabelHeight);
    Picture1->setGeometry(client - kPanelWidth, 0, kPanelWidth, clientHeight);
    // Kept inside the window: the list ends as far above the bottom as it sits from the left.
    m_lv->setGeometry(kGridMargin, Label1->height(),
                      std::max(0, client - kPanelWidth - 2 * kGridMargin),
                      std::max(0, clientHeight - Label1->height() - kGridMargin));
}

bool frmAssociate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_client)
            layOut();
        else if (watched == Picture1)
            cmdUnload->move(0, Picture1->height() - cmdUnload->height() - kExitGap);
    }
    return QWidget::eventFilter(watched, event);
}

void frmAssociate::restorePlace()
{
    // A width of 0 is the setting's default, meaning no place was ever saved, so the window keeps
    // its design size.
    if (m_state.mainWidth <= 0)
        return;
    const qreal dpi = ks::ScreenDpi(this);
    move(ks::TwipsToPixels(m_state.mainLeft, dpi), ks::TwipsToPixels(m_state.mainTop, dpi));
    // Each size is kept at 1 pixel or more, in case a small stored value converts to 0.
    resize(std::max(1, ks::TwipsToPixels(m_state.mainWidth, dpi)),
           std::max(1, ks::TwipsToPixels(m_state.mainHeight, dpi)));
}

void frmAssociate::savePlace()
{
    const qreal dpi = ks::ScreenDpi(this);
    const auto save = [dpi](const ks::keys::Key& key, int pixels) {
        ks::SettingsWrite(keys::kApplication, key, QString::number(ks::PixelsToTwips(pixels, dpi)));
    };
    save(keys::kMainLeft, pos().x());
    save(keys::kMainTop, pos().y());
    save(keys::kMainWidth, width());
    save(keys::kMainHeight, height());
}

void frmAssociate::closeEvent(QCloseEvent* event)
{
    // A close that comes after the first one is accepted without saving the place or emitting
    // closed again.
    if (m_unloaded) {
        event->accept();
        return;
    }
    m_unloaded = true;
    // Restored from maximized first, so the saved place is the normal one; processEvents lets the
    // restore take effect before the size is read.
    if (isMaximized())
        showNormal();
    QCoreApplication::processEvents();
    // Saved before the skin lets go: detaching hands the frame back and changes the size.
    savePlace();
    m_skin->detach();
    event->accept();
    Q_EMIT closed();
}

} // namespace setmoor
