#pragma once
// The start-up splash: borderless, black, centred, topmost, 451 x 252 px. Its timer
// removes it within a second after the start-up sequence has finished.

#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace pixmoor {

struct StudioState;

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(const StudioState& state);
    static constexpr QSize kSize{451, 252};

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tick();

    const StudioState& m_state;
    QPixmap m_picture;
    QTimer m_timer;
};

} // namespace pixmoor
