#!/usr/bin/env bash
# Sets up, checks the code layout, builds and runs every test headless.
# --sanitize runs them in a sanitizer build instead (--sanitize=quick: platform and suite
# tests only); see scripts/sanitize.sh.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh
case "${1:-}" in
  --sanitize)
    shift
    exec scripts/sanitize.sh "$@"
    ;;
  --sanitize=quick)
    shift
    exec scripts/sanitize.sh --quick "$@"
    ;;
esac
scripts/check-format.sh
scripts/build.sh
cd build
ctest --output-on-failure -j "$(nproc)" "$@"
