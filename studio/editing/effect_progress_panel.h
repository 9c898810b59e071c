#pragma once
// The progress of an effect that keeps its image window waiting: a strip at the foot of the
// window's client area with a bar and a "Cancel" button, over the picture. It appears half a
// second after the effect starts, reads the effect's progress ten times a second, and goes
// when the effect ends. The window is frameless and skinned, so the strip is part of it
// rather than a window of its own.

#include <QTimer>
#include <QWidget>
#include <memory>

class QProgressBar;

namespace ks {
class uButton;
}
namespace ks::platform {
struct EffectProgress;
}

namespace pixmoor {

class EffectProgressPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShowAfterMs = 500;
    static constexpr int kPollMs = 100;

    // Hidden until the effect has run for kShowAfterMs.
    EffectProgressPanel(QWidget* client, std::shared_ptr<ks::platform::EffectProgress> progress);
    // Gone with a closed window: the work stops, as its result has nowhere to go.
    ~EffectProgressPanel() override;

    ks::uButton* cancelButton() const { return m_cancel; }
    QProgressBar* bar() const { return m_bar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void poll();
    void place();

    std::shared_ptr<ks::platform::EffectProgress> m_progress;
    QProgressBar* m_bar = nullptr;
    ks::uButton* m_cancel = nullptr;
    QTimer m_timer;
};

} // namespace pixmoor
