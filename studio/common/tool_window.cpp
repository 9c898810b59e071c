/*
 * Base for studio tool windows. Each registers itself with the window model, is skinned and laid
 * out, and is deleted on close. The StudioState flag picked by openFlag is set when the window
 * shows or becomes active, and cleared on close, which then triggers auto-arranging.
 */
#include "tool_window.h"

#include "open_windows.h"
#include "window_layout.h"

#include <QCloseEvent>
#include <QCoreApplication>

namespace pixmoor {

// openFlag may be null, in which case no state flag is kept.
StudioToolWindow::StudioToolWindow(ToolWindowServices& services, QWidget* owner,
                                   const QString& caption, bool StudioState::*openFlag,
                                   Qt::WindowFlags kind)
    : QWidget(owner, kind), m_services(services), m_openFlag(openFlag)
{
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose);
    services.windows.add(this);
    RefreshFull();
}

void StudioToolWindow::RefreshFull()
{
    ks::PaintSkin(this, m_skin, state().SkinNumber);
    ApplyMinimumSize(this);
    update();
    layOut();
}

void StudioToolWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_openFlag)
        state().*m_openFlag = true;
}

void StudioToolWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only gaining activation while visible sets the flag; losing it changes nothing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible() && m_openFlag)
        state().*m_openFlag = true;
}

void StudioToolWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Layout is skipped while minimised, since the size is then not the one shown.
    if (!isMinimized())
        layOut();
}

void StudioToolWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    m_skin.detach();
    if (m_openFlag)
        state().*m_openFlag = false;
    onUnload();
    // Hiding and then processing events happens before arranging, so the other windows are
    // arranged with this one already gone. Arranging is skipped during an arrangement, during
    // shutdown, or when no autoArrange callback is set.
    hide();
    QCoreApplication::processEvents();
    if (!state().ArrangingWindows && !state().ShuttingDown && m_services.autoArrange)
        m_services.autoArrange();
}

} // namespace pixmoor
