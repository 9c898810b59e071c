/*
 * Draws the Box Race window. The box position is kept in twips, moved by kStepTwips on each
 * arrow-key release, and converted to pixels at the screen's logical DPI for painting. Other keys
 * go to QWidget's default handling and cause no repaint.
 */
#include "frm_box_race.h"

#include "key_preview.h"
#include "studio/common/window_layout.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace pixmoor {
namespace {

constexpr QSize kBoxPixels{57, 25};

} // namespace

frmBoxRace::frmBoxRace(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frmBoxRace"));
    setWindowTitle(QStringLiteral("Box Race"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kSize);
    setFocusPolicy(Qt::StrongFocus);
    KeyPreview::excludeFromKeyPreview(this);
}

QRect frmBoxRace::boxRect() const
{
    // Without a screen, 96 dpi is assumed. With the usual 1440 twips per inch, the starting 120
    // twips map to 8 pixels.
    const double dpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
    return QRect(QPoint(TwipsToPixels(m_box.x(), dpi), TwipsToPixels(m_box.y(), dpi)), kBoxPixels);
}

void frmBoxRace::keyReleaseEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Right:
        // No bound is applied, so positions may go negative or beyond the window.
        m_box.rx() += kStepTwips;
        break;
    case Qt::Key_Left:
        m_box.rx() -= kStepTwips;
        break;
    case Qt::Key_Down:
        m_box.ry() += kStepTwips;
        break;
    case Qt::Key_Up:
        m_box.ry() -= kStepTwips;
        break;
    default:
        QWidget::keyReleaseEvent(event);
        return;
    }
    update();
}

void frmBoxRace::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.fillRect(boxRect(), QColor(255, 0, 0));
}

} // namespace pixmoor
