/*
 * Builds the black, frameless full-screen tool window, fits it to a screen and passes the keys it
 * receives to the host's key commands.
 */
#include "frm_full.h"

#include "image_window_host.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace pixmoor {

frmFull::frmFull(ImageWindowHost& host)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::Tool), m_host(host)
{
    setObjectName(QStringLiteral("frmFull"));
    setWindowTitle(QStringLiteral("Full Screen"));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    m_host.refreshTaskBar();
}

frmFull::~frmFull() = default;

void frmFull::showOnScreen(const QScreen* screen)
{
    // With no screen at all the geometry is left as it is, but the window still shows.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(screen->geometry());
    showFullScreen();
    raise();
    activateWindow();
}

void frmFull::keyPressEvent(QKeyEvent* event)
{
    // Every key goes to the host with its modifiers, and the event is never ignored.
    m_host.keyCommand(event->key(), event->modifiers());
}

void frmFull::mouseDoubleClickEvent(QMouseEvent*)
{
    // Double clicks on the black surface itself do nothing.
}

} // namespace pixmoor
