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

scripts/install-deps.sh
scripts/run.sh "$@"
