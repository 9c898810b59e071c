#pragma once
// uViewer: one thumbnail cell. A small picture of an image file with its name below; a
// click asks the container to open the file, and a context menu opens it, copies or moves it
// to a nearby or remembered folder, renames it in place, puts it in the Trash or makes it the
// desktop wallpaper. The picture itself is made elsewhere (off the window thread) and handed
// in with setPicture.

#include "browsing_host.h"
#include "platform/desktop/thumbnail_loader.h"
#include "studio/studio_export.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QWidget>
#include <functional>

class QLabel;
class QMenu;

namespace pixmoor {

class NameEditBox;

class ThumbnailPicture;

class PIXMOOR_EXPORT ThumbnailCell : public QWidget {
    Q_OBJECT
public:
    explicit ThumbnailCell(QWidget* parent = nullptr);
    void setHost(BrowsingHost& host) { m_host = &host; }

    // Shows FileName, its picture pending; a missing file changes nothing, an empty name
    // empties the cell.
    void LoadThumb(const QString& FileName);
    QString path() const { return m_path; }
    QString caption() const;
    // The picture made for path (ignored when the cell shows another file by now).
    void setPicture(const QString& forPath, const ks::platform::ThumbnailResult& result);
    bool hasPicture() const;
    QImage picture() const;
    bool showsLock() const;
    bool showsUnreadable() const;
    // True when the cell shows path, unchanged since, with its picture (or lock, or note).
    bool showsCurrent(const QString& path) const;

    QString FindLabelSize(const QString& Name) const;
    void LabelBGColor(const QColor& colour);
    void LabelForeColor(const QColor& colour);

    // Builds the context menu for the current file (afresh each time).
    QMenu* SetupMenu();
    QMenu* menu() const { return m_menu; }
    void startRename();
    NameEditBox* nameEditBox() const { return m_edit; }

    // Chosen for the batch window (Ctrl and a click toggle it): the caption shows it.
    void setChosen(bool chosen);
    bool chosen() const { return m_chosen; }

    // The menu's actions, also reachable from tests.
    void copyOrMove(bool move, const QString& folder);
    void deleteFile();
    void setAsWallpaper(int style);

Q_SIGNALS:
    void ImageSelect(const QString& FineName, bool nWindow);
    // The picture is being dragged out to another program as its file.
    void fileDragStarted(const QString& path);
    void chooseToggled(const QString& path);
    // "&Batch..." in the context menu.
    void batchRequested(const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut();
    void addFolderItems(QMenu* into, bool move);
    void commitRename();
    void tell(const QString& text);
    void styleCaption();

    BrowsingHost* m_host = &BrowsingHost::none();
    QString m_path;
    QDateTime m_modified; // of m_path when it was loaded
    ThumbnailPicture* m_picture = nullptr;
    QLabel* m_caption = nullptr;
    NameEditBox* m_edit = nullptr;
    QMenu* m_menu = nullptr;
    bool m_committing = false;
    bool m_chosen = false;
    bool m_dragPossible = false; // the left button is down on the picture
    QPoint m_pressedAt;
    QColor m_captionBack = Qt::black;
    QColor m_captionText = Qt::white;
};

} // namespace pixmoor
