#!/usr/bin/env bash
# Configures and builds the project.
#   scripts/build.sh            build/       (RelWithDebInfo, everything)
#   scripts/build.sh --asan     build-asan/  (AddressSanitizer + UndefinedBehaviorSanitizer)
#   scripts/build.sh --tsan     build-tsan/  (ThreadSanitizer, libraries without GUI)
# Prints the build folder on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build
args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
case "${1:-}" in
  "") ;;
  --asan) dir=build-asan; args+=(-DCN_SANITIZE=address,undefined -DCN_BUILD_BENCH=OFF) ;;
  --tsan) dir=build-tsan; args+=(-DCN_SANITIZE=thread -DCN_BUILD_BENCH=OFF -DCN_WITH_GUI=OFF) ;;
  *) echo "usage: $0 [--asan|--tsan]" >&2; exit 2 ;;
esac

# A compiler cache, when one is installed, makes rebuilds across folders and branches cheap.
if command -v ccache >/dev/null; then
  args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

jobs=$(nproc)
cmake -S . -B "$dir" -G Ninja "${args[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"
echo "$dir"
