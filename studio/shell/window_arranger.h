#pragma once
// Places the studio's windows by the layout arithmetic: at start-up, on "Re-Align" and F2,
// and whenever a tool window opens or closes while the automatic arrangement is on.

#include "shell_export.h"
#include "window_layout.h"

#include <QRect>

class QWidget;

namespace pixmoor {

class Studio;
enum class ToolKind;

class PIXMOOR_EXPORT WindowArranger {
public:
    explicit WindowArranger(Studio& studio) : m_studio(studio) {}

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

    Studio& m_studio;
    WindowLayout m_layout;
};

} // namespace pixmoor
