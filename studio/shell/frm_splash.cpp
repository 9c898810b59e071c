/*
 * Builds the start-up splash, centres it on the primary screen and checks the shared studio state
 * once a second, closing itself once start-up is done. It paints the splash picture when one is
 * available, and otherwise a dark gradient with the title.
 */
#include "frm_splash.h"

#include "studio/studio_state.h"
#include "suite/skin.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace pixmoor {

frmSplash::frmSplash(const StudioState& state)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_state(state)
{
    // Closing also deletes the widget, so once tick has closed it nothing may keep using a pointer
    // to it.
    setAttribute(Qt::WA_DeleteOnClose);
    // Never shown as a caption; names the window for the window system and its tools.
    setWindowTitle(QStringLiteral("Pixmoor Studio Splash"));
    setFixedSize(kSize);
    setPalette(QPalette(Qt::black));
    setAutoFillBackground(true);
    m_picture = ks::SplashPicture();
    // With no primary screen, the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(), kSize);
        place.moveCenter(screen->geometry().center());
        move(place.topLeft());
    }
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &frmSplash::tick);
    m_timer.start();
}

// Closes up to a second after StartupDone turns true, and never while that flag stays false.
void frmSplash::tick()
{
    if (m_state.StartupDone)
        close();
}

void frmSplash::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_picture.isNull()) {
        // The picture is stretched over the whole window, whatever its own size.
        painter.drawPixmap(rect(), m_picture);
        return;
    }
    // Without the artwork the splash still says what is starting.
    QLinearGradient glow(0, 0, 0, height());
    glow.setColorAt(0, QColor(10, 30, 60));
    glow.setColorAt(1, Qt::black);
    painter.fillRect(rect(), glow);
    painter.setPen(QColor(0, 153, 204));
    QFont font = painter.font();
    font.setPointSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Pixmoor Studio"));
}

} // namespace pixmoor
