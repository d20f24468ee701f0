#!/usr/bin/env bash
# Fresh machine to running program: installs what is missing, builds what running needs and starts Talvex Lumora.
# Takes the arguments of scripts/run.sh (e.g. --simulated-sonar, a .talvex log file).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

cn_usage() {
  cat <<'EOF2'
usage: scripts/setup-and-run.sh [--simulated-sonar] [--] [<log file>.talvex]
Installs the packages that are missing (apt-get: root or sudo), builds the program in build/ (no tests, no
benchmarks) and starts it on this computer's display. Run it from a terminal of a desktop session.
  --simulated-sonar   also start a simulated sonar on this computer: it appears in the program's sonar list (the
                      list button at the top of the sidebar) and connects with one click, like a real sonar; it
                      stops when the program ends
  <log file>.talvex   open that recording for playback instead of showing the home page
  -- ...              everything after it goes to the program as it is
The program's own options: build/bin/TalvexLumora --help
Environment: CN_JOBS=<n> compile jobs (default: every core).
EOF2
}
for arg in "$@"; do
  case "$arg" in
    --) break ;;
    -h | --help) cn_usage; exit 0 ;;
    --simulated-sonar | [^-]*) ;;
    *) cn_usage_error "unknown option: $arg (put program options after --)" ;;
  esac
done
# Before minutes of installing and building, not after.
cn_require_display

cn_phase "1/2 install" "step 1 of 2: the packages"
scripts/install-deps.sh
cn_phase "2/2 build and start" "step 2 of 2: build what running needs and start the program"
scripts/run.sh "$@"
