#pragma once
// "Closing Kelbrin Studio Program..." shown while the studio shuts down. Its timer ends
// the process once the shutdown has finished and no message box is waiting.

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace pixmoor {

class frmExit : public QWidget {
    Q_OBJECT
public:
    // onTick runs every second; it decides whether the process may end.
    explicit frmExit(std::function<void()> onTick);
    static constexpr QSize kSize{317, 87};

private:
    QTimer m_timer;
    std::function<void()> m_onTick;
};

} // namespace pixmoor
