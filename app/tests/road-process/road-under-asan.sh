#!/usr/bin/env bash
# The real-process road under AddressSanitizer and UndefinedBehaviorSanitizer, with the leak checker on: builds the
# program and the simulated sonar in build-asan/ and runs every case of road_process.py against them (the start-quit
# cycles included). Any sanitizer report ends the program with a non-zero status, which fails its case.
#   app/tests/road-process/road-under-asan.sh [road_process.py options, e.g. --only start-quit --cycles 5]
# The sonar takes the fixed sonar ports: on a shared machine run it through cmake/run-isolated.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
jobs=${JOBS:-$(nproc)}

cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCN_SANITIZE=address,undefined \
  -DCN_BUILD_BENCH=OFF -DCN_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-asan" -j "$jobs" --target TalvexLumora talvex-simulated-sonar

# Mesa's driver is loaded and unloaded by the program: kept loaded from the start, the leak checker can name what it
# holds instead of reporting an unknown module. It then comes before the sanitizer's runtime, hence the link-order
# check is off.
driver=$(find /usr/lib -name swrast_dri.so -print -quit)
export LD_PRELOAD=${driver}
export ASAN_OPTIONS="detect_leaks=1:verify_asan_link_order=0:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
exec "$here/road_process.py" --program "$root/build-asan/bin/TalvexLumora" \
  --sonar "$root/build-asan/bin/talvex-simulated-sonar" "$@"
