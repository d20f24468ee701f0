#!/usr/bin/env bash
# Builds and runs the tests: a private Xvfb gives the OpenGL tests a display, and as root the run gets a private
# network with its own loopback. Tests that bind the simulated sonars' fixed ports go further, each in a network (and,
# for the program's tests, on an X server) of its own: cmake/run-isolated.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

cn_usage() {
  cat <<'EOF2'
usage: scripts/test.sh [--asan|--tsan] [-- <ctest arguments>...]
  (no mode)   every test, in build/
  --asan      every test under AddressSanitizer + UndefinedBehaviorSanitizer, in build-asan/
  --tsan      the threaded tests (CTest label "tsan") under ThreadSanitizer, in build-tsan/
  -- ...      passed to ctest, e.g.  scripts/test.sh -- -R SqliteLogFile
Environment: CN_JOBS=<n> compile and test jobs (default: every core).
EOF2
}

mode=""
ctest_extra=()
while (($# > 0)); do
  case "$1" in
    --asan | --tsan)
      [[ -z "$mode" ]] || cn_usage_error "only one of --asan and --tsan"
      mode=$1
      ;;
    --) shift; ctest_extra=("$@"); break ;;
    -h | --help) cn_usage; exit 0 ;;
    *) cn_usage_error "unknown argument: $1" ;;
  esac
  shift
done

scripts/build.sh ${mode:+"$mode"}
dir=$(cn_build_dir "$mode")

ctest_args=(--test-dir "$dir" --output-on-failure -j "$(cn_jobs)" --timeout 600)
runner=()
phase=tests
case "$mode" in
  --tsan)
    phase=tsan-tests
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

cn_phase "$phase" "running the tests of $dir/${mode:+ (${mode#--})}"
# The display starts inside the test run's network, where the tests' own X and VNC servers look for free displays.
cn_in_private_network scripts/xvfb.sh "${runner[@]}" ctest "${ctest_args[@]}" "${ctest_extra[@]}"
