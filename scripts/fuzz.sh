#!/usr/bin/env bash
# Builds one libFuzzer target with clang (ASan + UBSan) and runs it. New interesting inputs collect in
# build-fuzz/corpus/<name>/; crashers are written to build-fuzz/crashers/<name>/ and belong in the
# <name>_crashers/ folder beside the target's source, where the normal tests replay them.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

# Every corvane_add_fuzzer(<name> ...) call in the source tree, as "<folder> <name>".
fuzz_targets() {
  find . -path './build*' -prune -o -name CMakeLists.txt -print | sort |
    xargs grep -oE 'corvane_add_fuzzer\([A-Za-z0-9_]+' |
    sed -E 's#^\./(.*)/CMakeLists\.txt:corvane_add_fuzzer\(# \1 #' | awk '{print $1, $2}'
}

cn_usage() {
  echo "usage: scripts/fuzz.sh <target> [seconds, default 600] [-- <libFuzzer arguments>...]"
  echo "Without a target it lists the targets."
}

list_targets() {
  echo "fuzz targets (scripts/fuzz.sh <target>):"
  fuzz_targets | awk '{printf "  %-20s (%s/)\n", $2, $1}'
}

target=""
seconds=600
extra=()
positional=0
while (($# > 0)); do
  case "$1" in
    --) shift; extra=("$@"); break ;;
    -h | --help) cn_usage; list_targets; exit 0 ;;
    -*) cn_usage_error "unknown option: $1 (libFuzzer options go after --)" ;;
    *)
      case $((positional++)) in
        0) target=$1 ;;
        1) [[ "$1" =~ ^[0-9]+$ ]] || cn_usage_error "the run time is a number of seconds, not '$1'"; seconds=$1 ;;
        *) cn_usage_error "unexpected argument: $1" ;;
      esac
      ;;
  esac
  shift
done
if [[ -z "$target" ]]; then
  list_targets
  exit 0
fi
folder=$(fuzz_targets | awk -v t="$target" '$2 == t {print $1}')
if [[ -z "$folder" ]]; then
  echo "fuzz.sh: there is no fuzz target \"$target\"" >&2
  list_targets >&2
  exit 2
fi

if ! command -v clang++ >/dev/null || [[ ! -f "$(clang++ -print-runtime-dir)/libclang_rt.fuzzer-x86_64.a" ]]; then
  cn_fail "fuzzing needs clang with libFuzzer: scripts/install-deps.sh --fuzz"
fi

cn_phase configure "configuring build-fuzz/ (clang, libFuzzer, ASan + UBSan)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja --log-level=NOTICE -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCN_BUILD_FUZZ=ON -DCN_BUILD_TESTS=OFF -DCN_BUILD_BENCH=OFF -DCN_SANITIZE=address,undefined
cn_phase fuzz-build "building fuzz_$target with $(cn_jobs) jobs"
NINJA_STATUS="${NINJA_STATUS:-[%f/%t %p %es] }" cmake --build build-fuzz -j "$(cn_jobs)" --target "fuzz_$target"

seeds="$folder/${target}_corpus"
mkdir -p "build-fuzz/corpus/$target" "build-fuzz/crashers/$target"
export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
cn_phase fuzzing "fuzzing $target for $seconds s (seeds from $seeds/)"
seed_args=()
[[ -d "$seeds" ]] && seed_args=("$seeds")
"build-fuzz/bin/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="build-fuzz/crashers/$target/" "build-fuzz/corpus/$target" "${seed_args[@]}" "${extra[@]}"
