#!/usr/bin/env bash
# Fails when a C++ file of the tree is not laid out as .clang-format says.
# scripts/check-format.sh --fix rewrites them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
if [[ "${1:-}" == "--fix" ]]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/kelbrin-format.log; then
  grep -m 20 'error:' /tmp/kelbrin-format.log >&2 || true
  echo "Some files are not formatted; run scripts/check-format.sh --fix" >&2
  exit 1
fi
