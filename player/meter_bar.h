#pragma once
// The level meters: one thin frame per channel, stacked with a gap, each with the level-bar
// picture shown up to its channel's level. One widget for both, painted by itself: they move
// twenty times a second, and on a change only the strips between the old and the new levels
// are painted, both in one paint.

#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <array>

namespace tunmoor {

class MeterBar : public QWidget {
public:
    static constexpr int kBars = 2;

    // Each bar `barHeight` pixels high, frame included, `gap` pixels between them.
    MeterBar(QWidget* parent, int barHeight, int gap);

    void setColours(const QColor& frame, const QColor& back);
    // Width of the shown picture in pixels, kept inside the frame. The changed strips are
    // painted at once, without a trip through the event queue.
    void setFillWidths(const std::array<int, kBars>& widths);
    int fillWidth(int bar) const { return m_fill.at(bar); }

    static QPixmap LevelBarPicture(int width, int height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect frame(int bar) const { return {0, bar * (m_barHeight + m_gap), width(), m_barHeight}; }
    QRect inner(int bar) const { return frame(bar).adjusted(1, 1, -1, -1); }

    int m_barHeight;
    int m_gap;
    QPixmap m_picture;
    QColor m_frame = Qt::black;
    QColor m_back = Qt::gray;
    std::array<int, kBars> m_fill{};
};

} // namespace tunmoor
