#include "menu_switch.h"

#include <QAction>
#include <QMenu>

namespace ks {
namespace {

void enableKeys(QMenu* menu, bool enabled)
{
    for (QAction* item : menu->actions()) {
        // A submenu hidden on its own keeps its keys off.
        if (QMenu* sub = item->menu())
            enableKeys(sub, enabled && item->isVisible());
        else if (!item->shortcut().isEmpty())
            item->setEnabled(enabled);
    }
}

} // namespace

void ShowMenu(QMenu* menu, bool shown)
{
    if (!menu)
        return;
    menu->menuAction()->setVisible(shown);
    menu->menuAction()->setEnabled(shown);
    enableKeys(menu, shown);
}

} // namespace ks
