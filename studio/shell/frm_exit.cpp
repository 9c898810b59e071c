#include "frm_exit.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>

namespace pixmoor {

frmExit::frmExit(int& skinNumber, std::function<void()> onTick)
    // A caption without a control box: the user cannot close this window. Not kept on top:
    // a question asked while it shows must not sit beneath it.
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_skinNumber(skinNumber), m_onTick(std::move(onTick))
{
    setWindowTitle(QStringLiteral("Exit Program"));
    setFixedSize(kSize);
    setAutoFillBackground(true);

    auto* icon = new QLabel(this);
    icon->setPixmap(ks::SuiteIcon(QStringLiteral("exit")).pixmap(48, 48));
    m_text = new QLabel(QStringLiteral("Closing Kelbrin Studio Program..."), this);
    m_text->setObjectName(QStringLiteral("lblClosing"));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(icon);
    layout->addWidget(m_text, 1);
    RefreshFull();

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(), kSize);
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { m_onTick(); });
    m_timer.start();
}

void frmExit::RefreshFull()
{
    ks::PaintSkin(this, m_skin, m_skinNumber);
    // The label is white on every skin, as the window is dark behind it.
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_text->setPalette(palette);
    if (m_skinNumber == ks::kSkinNone || m_skinNumber < 0) {
        QPalette dark = this->palette();
        dark.setColor(QPalette::Window, Qt::black);
        setPalette(dark);
    }
}

} // namespace pixmoor
