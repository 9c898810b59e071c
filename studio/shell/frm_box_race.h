#pragma once
// "Box Race": the hidden place behind "easteregg". A red box that the arrow keys move, one
// step of 20 twips per key release.

#include "studio/studio_export.h"

#include <QPoint>
#include <QWidget>

namespace pixmoor {

class PIXMOOR_EXPORT frmBoxRace : public QWidget {
    Q_OBJECT
public:
    explicit frmBoxRace(QWidget* owner = nullptr);
    static constexpr QSize kSize{312, 213};
    static constexpr int kStepTwips = 20;

    QPoint boxTwips() const { return m_box; }
    QRect boxRect() const; // in pixels

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint m_box{120, 120}; // twips from the top left corner
};

} // namespace pixmoor
