#pragma once
// Places the studio's windows by the layout arithmetic: at start-up, on "Re-Align" and F2,
// and whenever a tool window opens or closes while the automatic arrangement is on.

#include "studio/common/window_layout.h"
#include "studio/studio_export.h"

#include <QRect>

class QWidget;

namespace pixmoor {

class OpenWindows;
class StudioDoor;
class ToolWindows;
struct StudioState;
enum class ToolKind;

class PIXMOOR_EXPORT WindowArranger {
public:
    WindowArranger(StudioState& state, StudioDoor& door, ToolWindows& tools, OpenWindows& windows)
        : m_state(state), m_door(door), m_tools(tools), m_windows(windows)
    {
    }

    // realign false: the full default layout, opening the four standard tool windows;
    // realign true: re-places only the windows that are open.
    void ArrangeWindows(bool realign);
    // A realign while "StayWithAI" is on and "AIUseSettings" off; else nothing.
    void AutoArrange();

    // The last computed places, in twips.
    const WindowLayout& layout() const { return m_layout; }
    // Where image windows go, in pixels on the screen: the area the tool windows leave free.
    QRect imageAreaPixels() const;
    // Moves a tool window to its last computed rectangle (the program-window toggles).
    void placeToolWindow(ToolKind kind);

    // Places a window so that its outer frame covers `outer` (pixels).
    static void placeOuter(QWidget* window, const QRect& outer);

private:
    double dpi() const;
    TwipsRect rectOf(ToolKind kind) const;

    StudioState& m_state;
    StudioDoor& m_door;
    ToolWindows& m_tools;
    OpenWindows& m_windows;
    WindowLayout m_layout;
};

} // namespace pixmoor
