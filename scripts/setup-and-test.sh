#!/usr/bin/env bash
# Fresh machine to passing tests: installs what is missing, builds everything (libraries, programs, tests,
# benchmarks) and runs every test, then builds the threaded test programs under ThreadSanitizer and runs them again.
# CI runs exactly this.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

cn_usage() { echo "usage: scripts/setup-and-test.sh   (environment: CN_JOBS=<n> compile and test jobs)"; }
case "${1:-}" in
  "") ;;
  -h | --help) cn_usage; exit 0 ;;
  *) cn_usage_error "unknown argument: $1" ;;
esac

cn_say "$(nproc) cores, $(cn_jobs) jobs; usually 15 min on a fresh machine with 2 cores, 7 min with 8"
scripts/install-deps.sh
scripts/test.sh
scripts/test.sh --tsan
cn_say "every test passed, under ThreadSanitizer too, in $(cn_format_seconds "$SECONDS")"
