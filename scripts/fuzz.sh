#!/usr/bin/env bash
# Builds the libFuzzer harnesses in build-fuzz/ (clang, address and undefined-behaviour checks)
# and runs each one for the given seconds (default 60). Exits non-zero when a harness finds a
# crash, a hang or a broken rule; the input is then in build-fuzz/fuzz/findings/<harness>/.
# A finding, once mended, goes to tests/fuzz_regressions/<harness>/, which the test suite
# replays. Usage: scripts/fuzz.sh [seconds-per-harness]
set -u
cd "$(dirname "$0")/.."
seconds=${1:-60}
case "$seconds" in
  '' | *[!0-9]*) echo "usage: $0 [seconds-per-harness]" >&2; exit 2 ;;
esac
harnesses=(decode pic relay settings)

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
mkdir -p build-fuzz
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKELBRIN_FUZZ=ON "${launcher[@]}" \
  >build-fuzz/configure.log 2>&1 || { cat build-fuzz/configure.log >&2; exit 2; }
nice -n 5 ninja -C build-fuzz -j2 fuzz_seeds "${harnesses[@]/#/fuzz_}" || exit 2

# Settings files and libvips' temporaries go to memory, into a folder of this run.
scratch=$(mktemp -d "$( [ -d /dev/shm ] && echo /dev/shm || echo /tmp )/kelbrin-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"
# A UBSan report ends the input like a crash, with its stack.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

work=build-fuzz/fuzz
failed=()
for name in "${harnesses[@]}"; do
  corpus=$work/corpus/$name
  findings=$work/findings/$name
  mkdir -p "$corpus" "$findings" "$work/logs"
  log=$work/logs/$name.log
  echo "fuzz_$name: ${seconds}s"
  # New inputs go to the kept corpus, so a later run goes on where this one stopped. The seed
  # folder is read only. A fixed seed keeps a run repeatable as far as the corpus allows.
  build-fuzz/bin/fuzz_$name -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
    -seed="${KELBRIN_FUZZ_SEED:-1}" -print_final_stats=1 -artifact_prefix="$findings/" \
    "$corpus" "$work/seeds/$name" >"$log" 2>&1
  status=$?
  grep -E '^(Done|stat::number_of_executed_units)' "$log" | head -2 | sed 's/^/  /'
  if [ $status -ne 0 ]; then
    echo "fuzz_$name FAILED (status $status); see $log, findings in $findings/" >&2
    grep -m 5 -E 'ERROR:|Broken rule|runtime error|SUMMARY' "$log" | sed 's/^/  /' >&2
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Harnesses with findings: ${failed[*]}" >&2
  exit 1
fi
echo "All ${#harnesses[@]} harnesses ran ${seconds}s each without a finding."
