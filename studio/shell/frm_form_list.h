#pragma once
// "Task Bar": every visible studio window, refreshed twice a second while the user works
// elsewhere; choosing a row brings that window back from minimised and forward.

#include "studio/common/tool_window.h"
#include "task_bar_rows.h"

#include <QTimer>

class QAction;

namespace ks::platform {
class Grid;
}

namespace pixmoor {

class PIXMOOR_EXPORT frmFormList : public StudioToolWindow {
    Q_OBJECT
public:
    frmFormList(ToolWindowServices& services, QWidget* owner);

    void RefreshFull() override;
    // Rebuilds the rows while the task bar is open.
    void RefreshTaskBar();
    // Rebuilds the rows when the windows changed, unless an arrangement is running.
    void CheckWindows();
    void chooseRow(int row);
    void setKeepOnTop(bool on);
    bool keepOnTop() const;

    ks::platform::Grid* lTask() const { return m_grid; }
    QTimer& taskListTimer() { return m_timer; }

protected:
    void changeEvent(QEvent* event) override;
    void layOut() override;
    void onUnload() override;

private:
    void refreshAndFit();
    // A window came, went or took a new caption: the rows follow at once rather than at the
    // next tick, unless the list is held still.
    void watch(QWidget* window);
    void soon();

    ks::platform::Grid* m_grid;
    QAction* m_keepOnTop = nullptr;
    QTimer m_timer;
    QTimer m_soon;
    QList<TaskBarRow> m_rows; // what the grid shows
};

// Places the window in the topmost band or takes it out, leaving its place and size alone.
PIXMOOR_EXPORT void SetTopmost(QWidget* window, bool on);

} // namespace pixmoor
