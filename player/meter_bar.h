#pragma once
// One level meter: a thin frame with the level-bar picture shown up to the current level.
// Painted by itself, and on a change only the strip between the old and the new level, since
// it moves twenty times a second.

#include <QColor>
#include <QPixmap>
#include <QWidget>

namespace tunmoor {

class MeterBar : public QWidget {
public:
    explicit MeterBar(QWidget* parent = nullptr);

    void setColours(const QColor& frame, const QColor& back);
    // Width of the shown picture in pixels, kept inside the frame.
    void setFillWidth(int width);
    int fillWidth() const { return m_fill; }

    static QPixmap LevelBarPicture(int width, int height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect inner() const { return rect().adjusted(1, 1, -1, -1); }

    QPixmap m_picture;
    QColor m_frame = Qt::black;
    QColor m_back = Qt::gray;
    int m_fill = 0;
};

} // namespace tunmoor
