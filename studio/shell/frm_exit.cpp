#include "frm_exit.h"

#include "suite/app_paths.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>

namespace pixmoor {

frmExit::frmExit(std::function<void()> onTick)
    // A caption without a control box: the user cannot close this window.
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowStaysOnTopHint),
      m_onTick(std::move(onTick))
{
    setWindowTitle(QStringLiteral("Exit Program"));
    setFixedSize(kSize);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    auto* icon = new QLabel(this);
    QPixmap picture(ks::ProgramFile(QStringLiteral("Skins/exit.png")));
    if (!picture.isNull())
        icon->setPixmap(picture.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* text = new QLabel(QStringLiteral("Closing Kelbrin Studio Program..."), this);
    text->setObjectName(QStringLiteral("lblClosing"));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(icon);
    layout->addWidget(text, 1);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(), kSize);
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { m_onTick(); });
    m_timer.start();
}

} // namespace pixmoor
