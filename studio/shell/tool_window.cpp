/*
 * A skinned tool window adds itself to the studio's window registry on construction and deletes
 * itself when closed. It mirrors its open state into a StudioState flag given as a member pointer.
 * Showing or activating it sets the flag. Closing clears the flag, calls onUnload and hides the
 * window. Unless the studio is arranging or shutting down, the close then re-arranges the
 * remaining windows.
 */
#include "tool_window.h"

#include "studio.h"
#include "window_arranger.h"
#include "window_layout.h"
#include "window_registry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QScreen>

namespace pixmoor {

// openFlag may be null for a window with no flag of its own; every use checks it first.
StudioToolWindow::StudioToolWindow(Studio& studio, QWidget* owner, const QString& caption,
                                   bool StudioState::*openFlag, Qt::WindowFlags kind)
    : QWidget(owner, kind), m_studio(studio), m_openFlag(openFlag)
{
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose);
    studio.windowRegistry().add(this);
    RefreshFull();
}

void StudioToolWindow::RefreshFull()
{
    ks::PaintSkin(this, m_skin, m_studio.state().SkinNumber);
    ApplyMinimumSize(this);
    update();
    layOut();
}

void StudioToolWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_openFlag)
        m_studio.state().*m_openFlag = true;
}

void StudioToolWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Activation counts as open again only for a window that is both active and visible.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible() && m_openFlag)
        m_studio.state().*m_openFlag = true;
}

void StudioToolWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!isMinimized())
        layOut();
}

void StudioToolWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    m_skin.detach();
    if (m_openFlag)
        m_studio.state().*m_openFlag = false;
    onUnload();
    hide();
    // Pending events, those from the hide among them, are handled before the arrangement below
    // runs.
    QCoreApplication::processEvents();
    const StudioState& state = m_studio.state();
    if (!state.ArrangingWindows && !state.ShuttingDown)
        m_studio.arranger().AutoArrange();
}

} // namespace pixmoor
