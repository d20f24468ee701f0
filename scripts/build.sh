#!/usr/bin/env bash
# Configures and builds the project with Ninja, showing its progress and the compiler's messages as they come.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

cn_usage() {
  cat <<'EOF'
usage: scripts/build.sh [--asan|--tsan|--bench] [--target <name>]... [--configure-only]
  (no mode)   build/       RelWithDebInfo: libraries, program, tests and benchmarks
  --asan      build-asan/  AddressSanitizer + UndefinedBehaviorSanitizer, no benchmarks
  --tsan      build-tsan/  ThreadSanitizer: only the threaded test programs (CTest label "tsan"), the program's
                           included
  --bench     build-bench/ Release: libraries and benchmarks, no tests
  --target    build only this target and what it needs (repeatable); the default is everything the mode builds
  --configure-only   run CMake and stop
Environment: CN_JOBS=<n> compile jobs (default: every core). A compiler cache (ccache) is used when installed.
  CN_QUICK_TESTS=ON builds without debug information and with the test and benchmark programs' own code at -O1, a
  third quicker, for a build that only runs the tests (scripts/setup-and-test.sh does); OFF builds as usual. Unset,
  the folder keeps what it was built with.
  CN_WERROR=ON turns the project's warnings into errors (scripts/setup-and-test.sh builds so); OFF, or unset in a
  new folder, leaves them warnings.
EOF
}

mode=""
targets=()
configure_only=false
while (($# > 0)); do
  case "$1" in
    --asan | --tsan | --bench)
      [[ -z "$mode" ]] || cn_usage_error "only one of --asan, --tsan and --bench"
      mode=$1
      ;;
    --target)
      (($# >= 2)) || cn_usage_error "--target needs a name"
      targets+=("$2")
      shift
      ;;
    --configure-only) configure_only=true ;;
    -h | --help) cn_usage; exit 0 ;;
    *) cn_usage_error "unknown argument: $1" ;;
  esac
  shift
done

dir=$(cn_build_dir "$mode")
args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
build_phase=build
# Only the program's build has a usual duration; other chosen targets take what they take.
if ((${#targets[@]} > 0)); then
  build_phase=targets-build
  if [[ " ${targets[*]} " == *" TalvexLumora "* ]]; then build_phase=program-build; fi
fi
case "$mode" in
  --asan) args+=(-DCN_SANITIZE=address,undefined -DCN_BUILD_BENCH=OFF) ;;
  --bench)
    args=(-DCMAKE_BUILD_TYPE=Release -DCN_BUILD_TESTS=OFF -DCN_BUILD_BENCH=ON)
    build_phase=bench-build
    ;;
  --tsan)
    args+=(-DCN_SANITIZE=thread -DCN_BUILD_BENCH=OFF -DCN_WITH_GUI=ON)
    build_phase=tsan-build
    ((${#targets[@]} > 0)) || targets=(tsan_tests)
    ;;
esac

if [[ -n "${CN_WERROR:-}" ]]; then args+=(-DCN_WERROR="$CN_WERROR"); fi
if [[ -n "${CN_QUICK_TESTS:-}" ]]; then
  args+=(-DCN_QUICK_TESTS="$CN_QUICK_TESTS")
  if [[ "$build_phase" == build && "$CN_QUICK_TESTS" == ON ]]; then build_phase=quick-build; fi
fi

# A compiler cache, when one is installed, makes rebuilds across folders and branches cheap. Precompiled headers
# are only reused from the cache when it ignores their embedded time and macros.
if command -v ccache >/dev/null && [[ "${CCACHE_DISABLE:-}" != 1 ]]; then
  args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros,include_file_mtime,include_file_ctime"
fi

cn_phase configure "configuring $dir/ (CMake)"
cmake -S . -B "$dir" -G Ninja --log-level=NOTICE "${args[@]}"
$configure_only && exit 0
for t in "${targets[@]}"; do
  cn_has_target "$dir" "$t" || cn_fail "there is no target \"$t\" in this build"
done

jobs=$(cn_jobs)
what="everything"
((${#targets[@]} == 0)) || what="${targets[*]}"
cn_phase "$build_phase" "building $what in $dir/ with $jobs jobs"
# Ninja's status line: finished/total edges, percentage and elapsed seconds.
export NINJA_STATUS="${NINJA_STATUS:-[%f/%t %p %es] }"
build_args=()
for t in "${targets[@]}"; do build_args+=(--target "$t"); done
cmake --build "$dir" -j "$jobs" "${build_args[@]}"
