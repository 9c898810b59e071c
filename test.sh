#!/usr/bin/env bash
# Sets up, checks the code layout, builds and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh
scripts/check-format.sh
scripts/build.sh
cd build
ctest --output-on-failure -j "$(nproc)" "$@"
