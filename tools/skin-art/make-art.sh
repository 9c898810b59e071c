#!/usr/bin/env bash
# Regenerates the suite's artwork: ./tools/skin-art/make-art.sh BUILD_DIR
# Needs the built skin-art program and ImageMagick's convert (Qt cannot write GIF).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: make-art.sh BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen "$build/bin/skin-art" "$work"
mkdir -p "$root/suite/resources/skins" "$root/suite/resources/icons" "$root/data/Skins"
cp "$work"/skins/*.png "$root/suite/resources/skins/"
cp "$work"/icons/*.png "$root/suite/resources/icons/"
mkdir -p "$root/data/Applaction Data/Icons"
cp "$work"/type-icons/*.ico "$root/data/Applaction Data/Icons/"
cp "$work/splash.png" "$root/suite/resources/splash.png"
convert -delay 8 -loop 0 -dispose Background "$work"/busy-frames/frame_*.png "$root/data/Skins/waiting.gif"
