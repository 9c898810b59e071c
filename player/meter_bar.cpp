/*
 * Draws the stacked level meters itself. resizeEvent builds one gradient picture the size of a
 * bar's inside. setFillWidths clamps and stores each bar's shown width in m_fill and repaints only
 * the strips that changed. paintEvent then copies the matching slice of the picture into each bar.
 */
#include "meter_bar.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

namespace tunmoor {

MeterBar::MeterBar(QWidget* parent, int barHeight, int gap)
    : QWidget(parent), m_barHeight(barHeight), m_gap(gap)
{
    // paintEvent fills every pixel it is asked for, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QPixmap MeterBar::LevelBarPicture(int width, int height)
{
    // At least one pixel each way, so a zero-sized widget still gets a usable pixmap.
    QPixmap picture(qMax(1, width), qMax(1, height));
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, width, 0);
    gradient.setColorAt(0.0, QColor(0, 160, 0));
    gradient.setColorAt(0.6, QColor(220, 220, 0));
    gradient.setColorAt(1.0, QColor(230, 0, 0));
    painter.fillRect(picture.rect(), gradient);
    // Segments, as a hardware meter shows them.
    painter.setPen(QColor(0, 0, 0, 90));
    // A darker line every fifth pixel, at x = 4, 9, 14 and so on.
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

void MeterBar::setFillWidths(const std::array<int, kBars>& widths)
{
    QRegion changed;
    for (int bar = 0; bar < kBars; ++bar) {
        const QRect area = inner(bar);
        const int width = qBound(0, widths.at(bar), area.width());
        int& fill = m_fill.at(bar);
        if (width == fill)
            continue;
        const int from = qMin(width, fill);
        const int to = qMax(width, fill);
        fill = width;
        // Only the strip between the old and new ends changes: a fill going from 30 to 50 repaints
        // 20 pixels, starting 30 pixels into the bar.
        changed += QRect(area.left() + from, area.top(), to - from, area.height());
    }
    if (!changed.isEmpty())
        repaint(changed);
}

void MeterBar::resizeEvent(QResizeEvent*)
{
    m_picture = LevelBarPicture(inner(0).width(), inner(0).height());
    for (int& fill : m_fill)
        fill = qMin(fill, inner(0).width());
}

void MeterBar::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect asked = event->rect();
    // Between and below the bars: the panel's colour.
    painter.fillRect(asked, m_back);
    for (int bar = 0; bar < kBars; ++bar) {
        const QRect area = inner(bar);
        const QRect shown = QRect(area.topLeft(), QSize(m_fill.at(bar), area.height())) & asked;
        if (!shown.isEmpty())
            painter.drawPixmap(shown, m_picture, shown.translated(-area.topLeft()));
        // The frame is redrawn only when the asked area reaches its one-pixel border, not for a
        // strip wholly inside the bar; the rect is shrunk by one because a pen outline covers one
        // pixel more than the rect.
        if (asked.intersects(frame(bar)) && !area.contains(asked & frame(bar))) {
            painter.setPen(m_frame);
            painter.drawRect(frame(bar).adjusted(0, 0, -1, -1));
        }
    }
}

} // namespace tunmoor
