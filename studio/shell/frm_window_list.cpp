/*
 * Lists the captions the open-windows model reports and refills the whole list each time the model
 * signals a change. A click asks the model to focus the clicked row, so rows line up with the
 * model's order only because each refill replaces every item.
 */
#include "frm_window_list.h"

#include "studio/common/open_windows.h"

#include <QListWidget>

namespace pixmoor {

frmWindowList::frmWindowList(ToolWindowServices& services, QWidget* owner)
    : StudioToolWindow(services, owner, QStringLiteral("Window List"), &StudioState::WindowListOpen,
                       Qt::Tool),
      m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("frmWindowList"));
    m_list->setObjectName(QStringLiteral("lstWindows"));
    m_list->setFrameShape(QFrame::NoFrame);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The row number is passed through as is; the model decides what that index means.
        openWindows().focusWindowListEntry(m_list->row(item));
    });
    connect(&openWindows(), &OpenWindows::windowListChanged, this,
            [this] { showEntries(openWindows().windowListCaptions()); });
    // The signal covers only later changes, so the current captions are loaded once here.
    showEntries(openWindows().windowListCaptions());
    RefreshFull();
}

void frmWindowList::RefreshFull()
{
    StudioToolWindow::RefreshFull();
    // The list sits in the skin's colours like the rest of the window.
    QPalette colours = m_list->palette();
    // Base and Text are taken from the window's Window and WindowText colours, so a skin change
    // repaints the list on the next RefreshFull.
    colours.setColor(QPalette::Base, palette().color(QPalette::Window));
    colours.setColor(QPalette::Text, palette().color(QPalette::WindowText));
    m_list->setPalette(colours);
}

void frmWindowList::showEntries(const QStringList& captions)
{
    // Cleared first so a refill never leaves stale or duplicate rows.
    m_list->clear();
    m_list->addItems(captions);
}

void frmWindowList::layOut()
{
    m_list->setGeometry(contentsRect());
}

} // namespace pixmoor
