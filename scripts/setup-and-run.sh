#!/usr/bin/env bash
# Fresh machine to running program: installs what is missing, builds what running needs and starts Talvex Lumora.
# Takes the arguments of scripts/run.sh (e.g. --simulated-sonar, a .talvex log file).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

cn_usage() { echo "usage: scripts/setup-and-run.sh [--simulated-sonar] [--] [program arguments...]"; }
for arg in "$@"; do
  case "$arg" in
    --) break ;;
    -h | --help) cn_usage; exit 0 ;;
    --simulated-sonar | [^-]*) ;;
    *) cn_usage_error "unknown option: $arg (put program options after --)" ;;
  esac
done

cn_phase "1/2 install" "step 1 of 2: the packages"
scripts/install-deps.sh
cn_phase "2/2 build and start" "step 2 of 2: build what running needs and start the program"
scripts/run.sh "$@"
