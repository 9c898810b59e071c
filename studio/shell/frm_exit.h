#pragma once
// "Closing Kelbrin Studio Program..." shown while the studio shuts down. Its timer ends
// the process once the shutdown has finished and no message box is waiting.

#include "platform/ui/caption_skin.h"
#include "suite/skin.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace pixmoor {

class frmExit : public QWidget, public ks::SkinnedWindow {
    Q_OBJECT
public:
    // onTick runs every second; it decides whether the process may end.
    frmExit(int& skinNumber, std::function<void()> onTick);
    static constexpr QSize kSize{317, 87};

    void RefreshFull() override;
    void detachSkin() { m_skin.detach(); }

private:
    int& m_skinNumber;
    ks::platform::CaptionSkin m_skin;
    QLabel* m_text = nullptr;
    QTimer m_timer;
    std::function<void()> m_onTick;
};

} // namespace pixmoor
