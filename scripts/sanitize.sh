#!/usr/bin/env bash
# Builds the suite with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/
# and runs the tests there; a memory fault, a leak or undefined behaviour fails the test.
# Usage: scripts/sanitize.sh [--quick] [CTEST_ARGS...]
#   --quick  only the platform and suite tests (and what they need); what CI runs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
tree=build-sanitize

quick=0
if [[ "${1:-}" == "--quick" ]]; then
  quick=1
  shift
fi

if [[ ! -f $tree/build.ninja ]]; then
  cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELBRIN_SANITIZE=ON
fi

# Every test program lands in a folder of tests/; the quick run builds two of those folders
# (ninja's per-folder "all" targets), with the programs they start.
labels=()
if ((quick)); then
  labels=(-L '^(platform|suite)$')
  cmake --build "$tree" -j "$(nproc)" --target tests/platform/all tests/suite/all
else
  cmake --build "$tree" -j "$(nproc)"
fi

# The settings reach every program the tests start, sanitized or not; programs built without
# the sanitizers (xdg-mime, gst-plugin-scanner, Xvfb...) ignore them.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/ubsan.supp"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"

cd "$tree"
ctest --output-on-failure -j "$(nproc)" "${labels[@]}" "$@"

# Fuzzing under the same sanitizers goes here, after the tests.
