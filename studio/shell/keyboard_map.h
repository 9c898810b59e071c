#pragma once
// The studio's keyboard map and typed-command buffer. Keys are handled as virtual key codes
// and shift states, the form the command words are defined in, so that the buffer's
// characters (letters as capitals, F2 as "q") match the words the map lists.

#include "studio/studio_export.h"

#include <QString>
#include <Qt>

namespace pixmoor {

struct StudioState;

namespace vk {
inline constexpr int kTab = 9;
inline constexpr int kShift = 16;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
inline constexpr int kP = 80;
inline constexpr int kF2 = 113;
} // namespace vk

// Shift state bits: 1 Shift, 2 Ctrl, 4 Alt.
inline constexpr int kShiftMask = 1;
inline constexpr int kCtrlMask = 2;
inline constexpr int kAltMask = 4;
inline constexpr int kAnyShift = -1;

struct KeyMapRow {
    int key;
    int shift; // kAnyShift ignores it
    const char* word;
    const char* wordWhenSet; // the alternative word while the flag below is true
    bool StudioState::*flag;
};

// The rows are tested in order; the first that matches gives the word.
PIXMOOR_EXPORT QString WordForKey(int keyCode, int shiftState, const StudioState& state);

// The virtual key code of a Qt key (0 when it has none) and the shift state of modifiers.
PIXMOOR_EXPORT int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers);
PIXMOOR_EXPORT int ShiftStateFromQt(Qt::KeyboardModifiers modifiers);

// The hidden text every key is appended to; the interpreter offers the whole text after each
// key, so a word runs when the buffer holds exactly that word. Shift+Ctrl+Alt+P empties it.
class PIXMOOR_EXPORT TypedCommandBuffer {
public:
    // Appends the key's character (nothing for Shift itself). True when the text changed.
    bool appendKey(int keyCode);
    // True for the key that empties the buffer.
    static bool isClearKey(int keyCode, int shiftState);
    void clear() { m_text.clear(); }
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

} // namespace pixmoor
