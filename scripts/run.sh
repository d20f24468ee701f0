#!/usr/bin/env bash
# Builds what running needs (the program and the maintenance tool beside it, no tests, no benchmarks) and starts
# Talvex Lumora. Arguments other than the options below go to the program (e.g. a .talvex log file).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

cn_usage() {
  cat <<'EOF2'
usage: scripts/run.sh [--simulated-sonar] [--] [program arguments...]
  --simulated-sonar   also build the simulated sonar and run it in the background while the program runs,
                      so there is a sonar to discover and connect to without hardware
  -- ...              everything after it goes to the program as it is
Environment: CN_JOBS=<n> compile jobs (default: every core).
EOF2
}

simulated_sonar=false
program_args=()
while (($# > 0)); do
  case "$1" in
    --simulated-sonar) simulated_sonar=true ;;
    -h | --help) cn_usage; exit 0 ;;
    --) shift; program_args+=("$@"); break ;;
    -*) cn_usage_error "unknown option: $1 (put program options after --)" ;;
    *) program_args+=("$1") ;;
  esac
  shift
done

cn_require_display

dir=$(cn_build_dir "")
scripts/build.sh --configure-only

# The build writes where each program it knows lands; a program missing from the list is not part of the build.
program_path() { sed -n "s/^$1=//p" "$dir/programs.txt" 2>/dev/null; }

program=$(program_path TalvexLumora)
[[ -n "$program" ]] || cn_fail "the Talvex Lumora program is not part of the build in $dir/: it was configured" \
  "without the Qt parts (-DCN_WITH_GUI=OFF); remove $dir/CMakeCache.txt and run this again."
targets=(--target TalvexLumora)
if cn_has_target "$dir" maintenance-tool; then targets+=(--target maintenance-tool); fi
simulator=""
if $simulated_sonar; then
  simulator=$(program_path talvex-simulated-sonar)
  [[ -n "$simulator" ]] || cn_fail "the simulated sonar program is not part of the build in $dir/; start without" \
    "--simulated-sonar."
  targets+=(--target talvex-simulated-sonar)
fi

scripts/build.sh "${targets[@]}"

if [[ -n "$simulator" ]]; then
  cn_say "starting the simulated sonar ($simulator) in the background; it stops when the program ends"
  "$simulator" &
  simulator_pid=$!
  cn_on_exit 'kill "$simulator_pid" 2>/dev/null; wait "$simulator_pid" 2>/dev/null'
fi

cn_say "starting $program ${program_args[*]}"
status=0
"$program" "${program_args[@]}" || status=$?
cn_say "the program ended (exit code $status)"
exit "$status"
