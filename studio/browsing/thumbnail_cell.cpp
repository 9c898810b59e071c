/*
 * One cell of the thumbnail grid: a picture above a caption, a rename box laid over the caption,
 * and a right-click menu built afresh each time it opens. LoadThumb points the cell at a file and
 * shows it as pending. setPicture later fills in the worker's result, but only if the cell still
 * shows that path. Mouse events on the picture and caption reach the cell through its event
 * filter, which turns them into choosing, opening, dragging, the menu and renaming. File
 * operations ask and tell through the host and report success with filesChanged.
 */
#include "thumbnail_cell.h"

#include "name_edit_box.h"
#include "platform/image/codec.h"
#include "platform/ui/file_drag.h"
#include "rename_rules.h"
#include "studio/common/wallpaper_routine.h"
#include "suite/file_helpers.h"
#include "thumbnail_picture.h"
#include "thumbnail_rules.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

namespace pixmoor {

ThumbnailCell::ThumbnailCell(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("imgThumb"));
    m_picture = new ThumbnailPicture(this);
    m_picture->setObjectName(QStringLiteral("ImagX"));
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("Label1"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setAutoFillBackground(true);
    // The caption starts as white on black until the window sets other colours.
    LabelBGColor(Qt::black);
    LabelForeColor(Qt::white);
    m_edit = new NameEditBox(this);
    m_edit->setAlignment(Qt::AlignCenter);
    connect(m_edit, &NameEditBox::confirmed, this, &ThumbnailCell::commitRename);
    connect(m_edit, &NameEditBox::cancelled, this, [this] {
        m_edit->hide();
        m_picture->setFocus();
    });
    // While commitRename runs, its message boxes take the focus; m_committing keeps the box open
    // through that.
    connect(m_edit, &NameEditBox::focusLost, this, [this] {
        if (!m_committing)
            m_edit->hide();
    });
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("mnuRightClick"));
    // Mouse events on the picture and the caption are handled in eventFilter rather than by those
    // widgets.
    m_picture->installEventFilter(this);
    m_caption->installEventFilter(this);
}

void ThumbnailCell::LoadThumb(const QString& FileName)
{
    // A path that no longer exists leaves the cell as it was; an empty path clears it to the empty
    // look.
    if (!FileName.isEmpty() && !ks::FileExists(FileName))
        return;
    m_path = FileName;
    // The file's time is kept so showsCurrent can later tell whether the file changed after it was
    // loaded.
    m_modified = FileName.isEmpty() ? QDateTime() : QFileInfo(FileName).lastModified();
    m_picture->setToolTip(FileName);
    // A file starts as pending; only setPicture moves it on to a picture, a lock or unreadable.
    m_picture->display(FileName.isEmpty() ? ThumbnailPicture::Kind::Empty
                                          : ThumbnailPicture::Kind::Pending);
    m_caption->setText(FileName.isEmpty() ? QString() : FindLabelSize(ks::FileNamePart(FileName)));
    m_edit->hide();
}

QString ThumbnailCell::caption() const
{
    return m_caption->text();
}

void ThumbnailCell::setPicture(const QString& forPath, const ks::platform::ThumbnailResult& result)
{
    // A result for a path the cell no longer shows is dropped, so a late reply after a scroll
    // cannot paint the wrong file.
    if (forPath != m_path || m_path.isEmpty())
        return;
    // The lock takes precedence over the picture; a null picture without the lock shows as
    // unreadable.
    if (result.locked)
        m_picture->display(ThumbnailPicture::Kind::Locked);
    else if (result.picture.isNull())
        m_picture->display(ThumbnailPicture::Kind::Unreadable);
    else
        m_picture->display(ThumbnailPicture::Kind::Picture, result.picture);
}

bool ThumbnailCell::hasPicture() const
{
    return m_picture->kind() == ThumbnailPicture::Kind::Picture;
}

QImage ThumbnailCell::picture() const
{
    return m_picture->image();
}

bool ThumbnailCell::showsLock() const
{
    return m_picture->kind() == ThumbnailPicture::Kind::Locked;
}

bool ThumbnailCell::showsUnreadable() const
{
    return m_picture->kind() == ThumbnailPicture::Kind::Unreadable;
}

bool ThumbnailCell::showsCurrent(const QString& path) const
{
    // True only when the cell shows this path in a finished state and the file's time still
    // matches. A file rewritten after loading counts as not current.
    return !path.isEmpty() && path == m_path &&
           (hasPicture() || showsLock() || showsUnreadable()) &&
           QFileInfo(path).lastModified() == m_modified;
}

QString ThumbnailCell::FindLabelSize(const QString& Name) const
{
    const QFontMetrics metrics(m_caption->font());
    // The caption is shortened to fit the cell's width, measured in the caption's own font.
    return pixmoor::FindLabelSize(
        Name, width(), [&metrics](const QString& text) { return metrics.horizontalAdvance(text); });
}

// A style sheet rather than the palette: the skin's colours reach labels through the
// window's palette and would otherwise win.
void ThumbnailCell::LabelBGColor(const QColor& colour)
{
    m_captionBack = colour;
    styleCaption();
}

void ThumbnailCell::LabelForeColor(const QColor& colour)
{
    m_captionText = colour;
    styleCaption();
}

void ThumbnailCell::styleCaption()
{
    // A chosen cell's caption shows in the caption's colours swapped.
    const QColor& back = m_chosen ? m_captionText : m_captionBack;
    const QColor& text = m_chosen ? m_captionBack : m_captionText;
    m_caption->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; }").arg(back.name(), text.name()));
}

void ThumbnailCell::setChosen(bool chosen)
{
    // Setting the same state again does nothing, so no restyle happens.
    if (chosen == m_chosen)
        return;
    m_chosen = chosen;
    styleCaption();
}

void ThumbnailCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void ThumbnailCell::layOut()
{
    // The caption is one text line plus 2 pixels at the bottom. The picture takes the rest,
    // clamped to 0 when the cell is shorter than the caption.
    const int captionHeight = m_caption->fontMetrics().height() + 2;
    m_picture->setGeometry(0, 0, width(), std::max(0, height() - captionHeight));
    m_caption->setGeometry(0, height() - captionHeight, width(), captionHeight);
    // The rename box sits exactly over the caption.
    m_edit->setGeometry(m_caption->geometry());
    // The caption is fitted again because the cell's width may have changed.
    if (!m_path.isEmpty())
        m_caption->setText(FindLabelSize(ks::FileNamePart(m_path)));
}

bool ThumbnailCell::eventFilter(QObject* watched, QEvent* event)
{
    // Objects other than the picture and caption get the default handling.
    if (watched != m_picture && watched != m_caption)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A left click with Ctrl held, on either part, only toggles the choice and is consumed, so
        // it neither opens the file nor arms a drag.
        if (mouse->button() == Qt::LeftButton && !m_path.isEmpty() &&
            mouse->modifiers().testFlag(Qt::ControlModifier)) {
            Q_EMIT chooseToggled(m_path);
            return true;
        }
        // A plain left press on the picture arms a drag from this point, shows the pressed look
        // and opens the file in the current window.
        if (mouse->button() == Qt::LeftButton && watched == m_picture && !m_path.isEmpty()) {
            m_dragPossible = true;
            m_pressedAt = mouse->position().toPoint();
            m_picture->setLook(1);
            // The ImageSelect handler may delete this cell, so the event returns without touching
            // it after the emit.
            const QPointer<ThumbnailCell> self(this);
            Q_EMIT ImageSelect(m_path, false);
            if (!self)
                return true;
            return true;
        }
        // A right click on either part of a cell with a file builds a fresh menu and pops it up at
        // the cursor.
        if (mouse->button() == Qt::RightButton && !m_path.isEmpty()) {
            SetupMenu()->popup(mouse->globalPosition().toPoint());
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A drag starts only after a left press on the picture, once the pointer has moved past
        // the drag distance with the button still held.
        if (!m_dragPossible || watched != m_picture || !mouse->buttons().testFlag(Qt::LeftButton) ||
            !ks::platform::PastDragDistance(m_pressedAt, mouse->position().toPoint()))
            break;
        // Disarmed first, so one press starts at most one drag.
        m_dragPossible = false;
        m_picture->setLook(2);
        const QString path = m_path;
        // If the file was removed after the press, the event passes on with no drag.
        if (path.isEmpty() || !ks::FileExists(path))
            break;
        // Listeners hear of the drag before DragFilesOut is called with the path.
        Q_EMIT fileDragStarted(path);
        ks::platform::DragFilesOut(this, {path});
        return true;
    }
    case QEvent::MouseButtonRelease:
        // Any release ends the chance of a drag, and the picture returns to look 2.
        m_dragPossible = false;
        if (watched == m_picture)
            m_picture->setLook(2);
        break;
    case QEvent::MouseButtonDblClick:
        // Double-clicking the caption of a cell that has a file starts the rename.
        if (watched == m_caption && !m_path.isEmpty()) {
            startRename();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

QMenu* ThumbnailCell::SetupMenu()
{
    // A new menu each time: clearing one keeps its submenus, which would pile up.
    m_menu->hide();
    // The old menu loses its name, so only the new one carries "mnuRightClick" until the old one
    // is deleted.
    m_menu->setObjectName(QString());
    m_menu->deleteLater();
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("mnuRightClick"));
    // The items quote the caption as shown, which may be the shortened name.
    const QString quoted = QLatin1Char('"') + caption() + QLatin1Char('"');
    QAction* open = m_menu->addAction(QStringLiteral("Open ") + quoted);
    open->setObjectName(QStringLiteral("mnuOpen"));
    connect(open, &QAction::triggered, this, [this] { Q_EMIT ImageSelect(m_path, false); });
    QAction* openNew = m_menu->addAction(QStringLiteral("Open in New &Window"));
    openNew->setObjectName(QStringLiteral("mnuOpenNew"));
    connect(openNew, &QAction::triggered, this, [this] { Q_EMIT ImageSelect(m_path, true); });
    m_menu->addSeparator();
    QMenu* copy = m_menu->addMenu(QStringLiteral("Copy Image to"));
    copy->setObjectName(QStringLiteral("mnuCopyTo"));
    addFolderItems(copy, false);
    QMenu* move = m_menu->addMenu(QStringLiteral("Move Image to"));
    move->setObjectName(QStringLiteral("mnuMove"));
    addFolderItems(move, true);
    m_menu->addSeparator();
    QAction* rename = m_menu->addAction(QStringLiteral("Rename ") + quoted);
    rename->setObjectName(QStringLiteral("mnurename"));
    connect(rename, &QAction::triggered, this, &ThumbnailCell::startRename);
    QAction* remove = m_menu->addAction(QStringLiteral("Delete ") + quoted);
    remove->setObjectName(QStringLiteral("mnuDelete"));
    connect(remove, &QAction::triggered, this, &ThumbnailCell::deleteFile);
    m_menu->addSeparator();
    QMenu* wallpaper = m_menu->addMenu(QStringLiteral("&Set as Wallpaper"));
    wallpaper->setObjectName(QStringLiteral("mnuWallpaper"));
    // The style index passed to setAsWallpaper is 0 for Stretch, 1 for Center and 2 for Tile.
    const char* styles[] = {"&Stretch", "&Center", "&Tile"};
    for (int style = 0; style < 3; ++style) {
        connect(wallpaper->addAction(QString::fromLatin1(styles[style])), &QAction::triggered, this,
                [this, style] { setAsWallpaper(style); });
    }
    m_menu->addSeparator();
    QAction* batch = m_menu->addAction(QStringLiteral("&Batch..."));
    batch->setObjectName(QStringLiteral("mnuBatch"));
    // Batch is passed to whoever listens, with only this cell's path.
    connect(batch, &QAction::triggered, this, [this] { Q_EMIT batchRequested(m_path); });
    return m_menu;
}

// "&Select Directory...", the last folder, then the current folder's subfolders and the
// ancestors.
void ThumbnailCell::addFolderItems(QMenu* into, bool move)
{
    connect(into->addAction(QStringLiteral("&Select Directory...")), &QAction::triggered, this,
            [this, move] {
                // The folder dialog opens at the file's own folder; an empty answer, as from
                // cancelling, does nothing.
                const QString start = ks::FolderPart(m_path);
                const QString chosen = m_host->browseFolder(window(), start);
                if (!chosen.isEmpty())
                    copyOrMove(move, chosen);
            });
    // The last folder of the same kind, copy or move, is offered only when one has been recorded.
    const QString last = move ? ks::FileHelpers().lastMoveFolder : ks::FileHelpers().lastCopyFolder;
    if (!last.isEmpty()) {
        QAction* item = into->addAction(last);
        item->setObjectName(move ? QStringLiteral("mnuOldDir") : QStringLiteral("mnuCopyOldDir"));
        connect(item, &QAction::triggered, this, [this, move, last] { copyOrMove(move, last); });
    }
    into->addSeparator();
    const QString folder = ks::FolderPart(m_path);
    // The current folder's submenu appears only when it has subfolders; each item targets folder
    // followed by the subfolder's name.
    const QStringList subfolders = SubfolderNames(m_path);
    if (!subfolders.isEmpty()) {
        QMenu* current = into->addMenu(folder);
        current->setObjectName(QStringLiteral("mnuCurrent"));
        for (const QString& name : subfolders) {
            connect(current->addAction(QLatin1Char('/') + name), &QAction::triggered, this,
                    [this, move, folder, name] { copyOrMove(move, folder + name); });
        }
    }
    // Each ancestor folder becomes a direct target of its own.
    for (const QString& ancestor : AncestorFolders(m_path)) {
        QAction* item = into->addAction(ancestor);
        item->setObjectName(QStringLiteral("mnuAncestor"));
        connect(item, &QAction::triggered, this,
                [this, move, ancestor] { copyOrMove(move, ancestor); });
    }
}

void ThumbnailCell::tell(const QString& text)
{
    m_host->showMessage(text, QString());
}

void ThumbnailCell::copyOrMove(bool move, const QString& folder)
{
    TransferUi ui;
    ui.ask = [this](const QString& text, const QString& buttons) {
        return m_host->showMessage(text, buttons);
    };
    ui.tell = [this](const QString& text) { tell(text); };
    const QPointer<ThumbnailCell> self(this);
    // TransferFile may show message boxes, during which the cell can be deleted. The host hears of
    // the change only if the transfer was done and the cell still exists.
    const bool done = TransferFile(move ? Transfer::Move : Transfer::Copy, m_path, folder, ui);
    // The lists follow the folder; the cell itself waits for their reload.
    if (done && self)
        m_host->filesChanged();
}

void ThumbnailCell::deleteFile()
{
    if (m_path.isEmpty())
        return;
    // The file is moved to the Trash; on failure the message shows only the file's name part.
    if (!ks::DeleteToBin(m_path, true)) {
        tell(QStringLiteral("\"%1\" could not be moved to the Trash.")
                 .arg(ks::FileNamePart(m_path)));
        return;
    }
    m_host->filesChanged();
}

void ThumbnailCell::setAsWallpaper(int style)
{
    // The whole image, not the cell's small picture.
    const ks::platform::DecodedImage full = ks::platform::DecodeImageFile(m_path);
    // A locked image gets its own message, telling the user to open it first, instead of the
    // decode error.
    if (full.locked) {
        tell(QStringLiteral("This image is protected by a password; open it to use it as the "
                            "wallpaper."));
        return;
    }
    if (!full.ok()) {
        tell(full.error);
        return;
    }
    QString error;
    // SaveWallpaperCopy writes the image to a file. An empty name or a failed SetWallpaper leaves
    // the reason in error, which is then shown.
    const QString bitmap = SaveWallpaperCopy(full.image, &error);
    if (bitmap.isEmpty() || !SetWallpaper(bitmap, style, &error))
        tell(error);
}

void ThumbnailCell::startRename()
{
    if (m_path.isEmpty())
        return;
    // No typed character is passed, so the whole name before the extension starts out selected.
    m_edit->begin(m_caption->geometry(), ks::FileNamePart(m_path), ks::ExtensionOf(m_path), {});
}

void ThumbnailCell::commitRename()
{
    RenameUi ui;
    ui.ask = [this](const QString& text, const QString& buttons) {
        return m_host->showMessage(text, buttons);
    };
    ui.tell = [this](const QString& text) { tell(text); };
    // Set before any dialog appears, so the focus loss that dialog causes does not hide the box.
    m_committing = true;
    const QPointer<ThumbnailCell> self(this);
    const RenameOutcome outcome =
        RenameWithExtensionCheck(m_path, ks::ExtensionOf(m_path), m_edit->text(), ui);
    // The host's dialogs can lead to this cell being deleted; in that case nothing more is done.
    if (!self)
        return;
    m_committing = false;
    // A refused name keeps the box open with the focus, so the user can type again.
    if (outcome.result == RenameResult::Refused) {
        m_edit->setFocus();
        return;
    }
    // A taken name or a failed rename closes the box, and the old name stays.
    m_edit->hide();
    if (outcome.result == RenameResult::Renamed) {
        // Only a completed rename moves the cell to the new path and refits the caption to the new
        // name.
        m_path = outcome.newPath;
        m_picture->setToolTip(m_path);
        m_caption->setText(FindLabelSize(ks::FileNamePart(m_path)));
        m_host->filesChanged();
    }
}

} // namespace pixmoor
