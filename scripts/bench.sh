#!/usr/bin/env bash
# Builds Release and runs the benchmarks whose names match a regular expression, across every bench_* program, and
# the status-port flood of the built program (app/bench/status_flood.py, named status_flood) and the program under
# a sonar of huge pings (app/bench/image_flood.py, named image_flood).
# Repetitions run interleaved in random order, so a case and its _Baseline see the same machine load; the JSON of
# each program goes to build-bench/results/<program>.json.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

cn_usage() {
  cat <<'EOF2'
usage: scripts/bench.sh [<regex>] [-- <benchmark arguments>...]
  <regex>   benchmark names to run (Google Benchmark's --benchmark_filter), e.g. ParsePingResult, status_flood or
            image_flood;
            default: all
  -- ...    passed to every program, e.g.  scripts/bench.sh Framing -- --benchmark_repetitions=10
Environment: CN_JOBS=<n> compile jobs; CN_BENCH_REPETITIONS=<n> repetitions per case (default 5).
EOF2
}

filter=""
extra=()
while (($# > 0)); do
  case "$1" in
    --) shift; extra=("$@"); break ;;
    -h | --help) cn_usage; exit 0 ;;
    -*) cn_usage_error "unknown option: $1 (benchmark options go after --)" ;;
    *)
      [[ -z "$filter" ]] || cn_usage_error "one regular expression only (use a|b for several)"
      filter=$1
      ;;
  esac
  shift
done
filter=${filter:-.}

scripts/build.sh --bench
dir=$(cn_build_dir --bench)
mkdir -p "$dir/results"

cn_phase benchmarks "listing the benchmarks that match '$filter'"
programs=()
for bench in "$dir"/bin/bench_*; do
  [[ -x "$bench" ]] || continue
  listed=$(scripts/xvfb.sh "$bench" --benchmark_list_tests=true --benchmark_filter="$filter") ||
    cn_fail "$(basename "$bench") could not list its benchmarks (exit code $?)"
  if [[ -n "$listed" ]]; then
    programs+=("$bench")
    echo "    $(basename "$bench"): $(wc -l <<<"$listed") benchmarks"
  fi
done
((${#programs[@]} > 0)) || grep -Eq -- "$filter" <<<$'status_flood\nimage_flood' ||
  cn_fail "no benchmark matches '$filter' (names look like BM_ParsePingResultV2_512x2000, status_flood or image_flood)"

failed=()
for bench in "${programs[@]}"; do
  name=$(basename "$bench")
  cn_say "running $name -> $dir/results/$name.json"
  cn_in_private_network scripts/xvfb.sh "$bench" --benchmark_filter="$filter" \
    --benchmark_repetitions="${CN_BENCH_REPETITIONS:-5}" --benchmark_enable_random_interleaving=true \
    --benchmark_display_aggregates_only=true --benchmark_format=console \
    --benchmark_out_format=json --benchmark_out="$dir/results/$name.json" "${extra[@]}" ||
    failed+=("$name (exit code $?)")
done
# The built program flooded on its status port, measured from outside with its own display (minutes long).
if grep -Eq -- "$filter" <<<"status_flood"; then
  cn_say "running status_flood.py -> $dir/results/status_flood.json"
  cn_in_private_network app/bench/status_flood.py --program "$dir/bin/TalvexLumora" \
    --json "$dir/results/status_flood.json" || failed+=("status_flood.py (exit code $?)")
fi
# The built program connected to a sonar that answers with huge pings as fast as it can (minutes long).
if grep -Eq -- "$filter" <<<"image_flood"; then
  cn_say "running image_flood.py -> $dir/results/image_flood.json"
  cn_in_private_network app/bench/image_flood.py --program "$dir/bin/TalvexLumora" \
    --sonar "$dir/bin/talvex-simulated-sonar" --json "$dir/results/image_flood.json" ||
    failed+=("image_flood.py (exit code $?)")
fi
((${#failed[@]} == 0)) || cn_fail "failed: ${failed[*]}"
