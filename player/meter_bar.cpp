#include "meter_bar.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

namespace tunmoor {

MeterBar::MeterBar(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QPixmap MeterBar::LevelBarPicture(int width, int height)
{
    QPixmap picture(qMax(1, width), qMax(1, height));
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, width, 0);
    gradient.setColorAt(0.0, QColor(0, 160, 0));
    gradient.setColorAt(0.6, QColor(220, 220, 0));
    gradient.setColorAt(1.0, QColor(230, 0, 0));
    painter.fillRect(picture.rect(), gradient);
    // Segments, as a hardware meter shows them.
    painter.setPen(QColor(0, 0, 0, 90));
    for (int x = 4; x < width; x += 5)
        painter.drawLine(x, 0, x, height);
    return picture;
}

void MeterBar::setColours(const QColor& frame, const QColor& back)
{
    m_frame = frame;
    m_back = back;
    update();
}

void MeterBar::setFillWidth(int width)
{
    width = qBound(0, width, inner().width());
    if (width == m_fill)
        return;
    const int from = qMin(width, m_fill);
    const int to = qMax(width, m_fill);
    m_fill = width;
    update(QRect(inner().left() + from, inner().top(), to - from, inner().height()));
}

void MeterBar::resizeEvent(QResizeEvent*)
{
    m_picture = LevelBarPicture(inner().width(), inner().height());
    m_fill = qMin(m_fill, inner().width());
}

void MeterBar::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = inner();
    const QRect shown(area.topLeft(), QSize(m_fill, area.height()));
    painter.fillRect(event->rect() & area, m_back);
    if (m_fill > 0)
        painter.drawPixmap(shown & event->rect(), m_picture,
                           (shown & event->rect()).translated(-area.topLeft()));
    if (!area.contains(event->rect())) {
        painter.setPen(m_frame);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

} // namespace tunmoor
