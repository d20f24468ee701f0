#!/usr/bin/env bash
# Builds and runs the tests.
#   scripts/test.sh           every test (a private Xvfb provides the display for OpenGL tests)
#   scripts/test.sh --asan    every test under AddressSanitizer + UndefinedBehaviorSanitizer
#   scripts/test.sh --tsan    the threaded tests (label "tsan") under ThreadSanitizer
# Extra arguments after the mode go to ctest (e.g. -R SqliteLogFile).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb.sh

mode=""
if [[ "${1:-}" == --asan || "${1:-}" == --tsan ]]; then mode=$1; shift; fi
dir=$(scripts/build.sh $mode | tail -n 1)

ctest_args=(--test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 600)
runner=()
case "$mode" in
  --tsan)
    ctest_args+=(-L tsan)
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:${TSAN_OPTIONS:-}"
    # ThreadSanitizer needs a predictable address layout on newer kernels.
    runner=(setarch "$(uname -m)" -R)
    ;;
  --asan)
    export ASAN_OPTIONS="abort_on_error=1:${ASAN_OPTIONS:-}"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
    ;;
esac

start_xvfb
"${runner[@]}" ctest "${ctest_args[@]}" "$@"
