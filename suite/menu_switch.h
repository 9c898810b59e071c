#pragma once
// Shows or hides a menu together with the shortcuts of its items (items with a key are
// disabled while it is hidden). Items are also added to
// their window so that their keys work in full screen; a hidden menu must not leave them live.

class QMenu;

namespace ks {

void ShowMenu(QMenu* menu, bool shown);

} // namespace ks
