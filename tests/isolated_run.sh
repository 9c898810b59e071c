#!/usr/bin/env bash
# Runs one test program with its own home, settings, data, runtime and cache folders, so
# tests never touch the user's real ones and never see each other's instances.
# Usage: isolated_run.sh [--xvfb] PROGRAM [ARGS...]
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/kelbrin-test.XXXXXX")
cleanup() { rm -rf "$root"; }
trap cleanup EXIT
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data"
export XDG_RUNTIME_DIR="$root/runtime" XDG_CACHE_HOME="$root/cache" TMPDIR="$root/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
export TUNMOOR_AUDIO_SINK="${TUNMOOR_AUDIO_SINK:-fakesink sync=true}"
unset DBUS_SESSION_BUS_ADDRESS

if [ "${1:-}" = "--xvfb" ]; then
  shift
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=xcb
  # -a searches upwards from -n; a start far from the usual :99 keeps clear of other
  # xvfb-run users on the same machine. -noreset: an X server resets when its last client
  # leaves, and a program connecting meanwhile (a test's next start) is refused.
  xvfb-run -a -n $((200 + RANDOM % 3000)) -s "-screen 0 1920x1080x24 -noreset" "$@"
  exit $?
fi
export QT_QPA_PLATFORM=offscreen
"$@"
