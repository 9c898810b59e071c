#!/usr/bin/env bash
# Builds the suite with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/
# and runs the tests there; a memory fault, a leak or undefined behaviour fails the test.
# Usage: scripts/sanitize.sh [--quick] [CTEST_ARGS...]
#   --quick  only the platform, suite and fuzz-regression tests (and what they need); CI runs it.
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

# Every test program lands in a folder of tests/; the quick run builds three of those folders
# (ninja's per-folder "all" targets), with the programs they start.
labels=()
if ((quick)); then
  labels=(-L '^(platform|suite|fuzz)$')
  cmake --build "$tree" -j "$(nproc)" --target tests/platform/all tests/suite/all tests/fuzz/all
else
  cmake --build "$tree" -j "$(nproc)"
fi

# The settings reach every program the tests start, sanitized or not; programs built without
# the sanitizers (xdg-mime, gst-plugin-scanner, Xvfb...) ignore them. Options already in the
# environment come last and win (ASAN_OPTIONS=fast_unwind_on_malloc=0 for whole stacks).
asan="detect_leaks=1:halt_on_error=1:check_initialization_order=1:strict_init_order=1"
export ASAN_OPTIONS="$asan${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
ubsan="print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/ubsan.supp"
export UBSAN_OPTIONS="$ubsan${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
lsan="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export LSAN_OPTIONS="$lsan${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

(cd "$tree" && ctest --output-on-failure -j "$(nproc)" "${labels[@]}" "$@")

# Then a minute of each fuzzer, under the same sanitizers in clang's tree. The quick run leaves
# it out: its own clang build does not fit CI's time, and the findings kept so far are replayed
# by every plain test run (tests/fuzz).
if ((!quick)); then
  scripts/fuzz.sh "${KELBRIN_FUZZ_SECONDS:-60}"
fi
