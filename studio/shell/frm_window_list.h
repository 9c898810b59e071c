#pragma once
// "Window List": the captions of the visible image windows, as the window model holds them;
// clicking one brings it forward.

#include "studio/common/tool_window.h"

class QListWidget;

namespace pixmoor {

class PIXMOOR_EXPORT frmWindowList : public StudioToolWindow {
    Q_OBJECT
public:
    frmWindowList(ToolWindowServices& services, QWidget* owner);

    void RefreshFull() override;
    void showEntries(const QStringList& captions);
    QListWidget* lstWindows() const { return m_list; }

protected:
    void layOut() override;

private:
    QListWidget* m_list;
};

} // namespace pixmoor
