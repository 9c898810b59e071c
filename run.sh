#!/usr/bin/env bash
# Sets up, builds and starts Pixmoor with the given arguments.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh
scripts/build.sh
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Kelbrin Studio is a desktop program and there is no display; run it under a virtual X server: xvfb-run -a build/bin/pixmoor $*" >&2
  exit 1
fi
# The studio places its own windows, which Wayland does not allow; XWayland does.
if [[ -n "${WAYLAND_DISPLAY:-}" && -n "${DISPLAY:-}" ]]; then
  export QT_QPA_PLATFORM=xcb
fi
exec build/bin/pixmoor "$@"
