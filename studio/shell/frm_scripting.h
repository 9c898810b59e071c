#pragma once
// "Scripting Window": a short script of command words, one per line, run one line every
// 20 ms or after the wait a "delay:" line sets. The window steps aside while the script runs
// and comes back with the script selected.

#include "platform/ui/caption_skin.h"
#include "studio/studio_export.h"
#include "suite/skin.h"

#include <QTimer>
#include <QWidget>
#include <functional>

class QListWidget;
class QPlainTextEdit;

namespace ks {
class uButton;
}

namespace pixmoor {

struct StudioState;

class PIXMOOR_EXPORT frmScripting : public QWidget, public ks::SkinnedWindow {
    Q_OBJECT
public:
    // runWord: the command interpreter, which runs each line.
    frmScripting(StudioState& state, std::function<void(const QString&)> runWord, QWidget* owner);
    ~frmScripting() override;
    static constexpr QSize kSize{320, 227};

    void RefreshFull() override;
    // The "Run" button.
    void Run();
    bool running() const { return m_tL.isActive(); }

    QPlainTextEdit* Text1() const { return m_text; }
    QListWidget* List1() const { return m_list; }
    ks::uButton* uButton1() const { return m_run; }
    QTimer& tL() { return m_tL; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startRun();
    void selectEntry(int index);
    void runEntry(int index);
    void tick();
    void layOut();

    StudioState& m_state;
    std::function<void(const QString&)> m_runWord;
    ks::platform::CaptionSkin m_skin;
    QPlainTextEdit* m_text;
    QListWidget* m_list;
    ks::uButton* m_run;
    QTimer m_tL;
    QString m_saveText;
};

} // namespace pixmoor
