#pragma once
// How a script is broken into lines for running, and what a "delay:" line asks for.

#include "studio/studio_export.h"

#include <QStringList>
#include <optional>

namespace pixmoor {

inline constexpr int kScriptStepMs = 20;
// A "delay:" longer than a day is held to a day; a script meant to wait longer is a mistake
// far likelier than a plan, and the timer cannot count much further anyway.
inline constexpr int kLongestDelayMs = 24 * 60 * 60 * 1000;

// Entry 0 is always empty; a script of k lines gives entries 1 to k, and a final line
// break one more empty entry. Line breaks may be "\r\n" or "\n".
PIXMOOR_EXPORT QStringList ScriptEntries(const QString& script);

PIXMOOR_EXPORT bool IsDelayLine(const QString& line);
// The wait a "delay:" line sets in milliseconds, clamped to [0, a day]; nullopt when the
// rest is not a whole number (the line is then passed over).
PIXMOOR_EXPORT std::optional<int> DelayOf(const QString& line);

} // namespace pixmoor
