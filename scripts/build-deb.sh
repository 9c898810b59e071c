#!/usr/bin/env bash
# Builds the Debian package kelbrin-studio_<version>_amd64.deb into build/ from the same
# install rules as `cmake --install` (set up and build first, as ./run.sh does).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh
scripts/build.sh
cd build
cpack -G DEB
ls -1 "$PWD"/kelbrin-studio_*.deb
