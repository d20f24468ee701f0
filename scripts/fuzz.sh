#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs one of them.
#   scripts/fuzz.sh <target> [seconds=600] [extra libFuzzer arguments...]
# Target names are the fuzz/<name>.cpp names (e.g. ping_result). New interesting inputs collect in
# build-fuzz/corpus/<name>/; crashers are written to build-fuzz/crashers/<name>/ and belong in the
# fuzz/<name>_crashers/ folder beside the target, where the normal tests replay them.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: $0 <target> [seconds] [libFuzzer args...]}
seconds=${2:-600}
shift $(( $# >= 2 ? 2 : 1 ))
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCN_BUILD_FUZZ=ON -DCN_BUILD_TESTS=OFF -DCN_BUILD_BENCH=OFF -DCN_WITH_GUI=OFF \
  -DCN_SANITIZE=address,undefined >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "fuzz_$target"
seeds=$(find . -path ./build\* -prune -o -type d -name "${target}_corpus" -print | head -n 1)
mkdir -p "build-fuzz/corpus/$target" "build-fuzz/crashers/$target"
export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
"build-fuzz/bin/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="build-fuzz/crashers/$target/" "build-fuzz/corpus/$target" ${seeds:+"$seeds"} "$@"
