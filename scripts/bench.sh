#!/usr/bin/env bash
# Builds Release and runs every bench_* program, writing JSON under build-bench/results/.
#   scripts/bench.sh [name-filter] [extra benchmark arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb.sh
filter=${1:-}
[[ $# -gt 0 ]] && shift
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCN_BUILD_TESTS=OFF -DCN_BUILD_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)"
mkdir -p build-bench/results
start_xvfb
for bench in build-bench/bin/bench_*; do
  name=$(basename "$bench")
  [[ -n "$filter" && "$name" != *"$filter"* ]] && continue
  echo "== $name"
  "$bench" --benchmark_format=console --benchmark_out_format=json \
    --benchmark_out="build-bench/results/$name.json" "$@"
done
