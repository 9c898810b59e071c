#pragma once
// A private (0700, owned by the user) folder for the single-instance locks and relay sockets.

#include <QString>

namespace ks::platform {

// $XDG_RUNTIME_DIR/kelbrin-studio, else a per-user folder under the temp dir. Empty when no
// folder can be made that only this user reaches (the caller then runs without a relay).
QString PrivateRuntimeFolder();

} // namespace ks::platform
