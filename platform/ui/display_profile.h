#pragma once
// The display's colour profile as the X server publishes it: the _ICC_PROFILE property of the
// root window, which colord (or a calibration tool) sets. Read once at start; pictures are
// then shown in its colours (platform/image/display_colour.h).

#include <QByteArray>

namespace ks::platform {

// The profile's bytes; empty off X11 or when the server publishes none.
QByteArray ReadDisplayProfile();

// Reads the profile and shows pictures in its colour space; sRGB when there is none or Qt
// cannot apply it. True when the display's own profile is used.
bool UseDisplayProfile();

} // namespace ks::platform
