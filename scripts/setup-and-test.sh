#!/usr/bin/env bash
# Fresh machine to passing tests: installs what is missing, builds everything (libraries, programs, tests,
# benchmarks) and runs every test, then builds the threaded test programs under ThreadSanitizer and runs them again.
# CI runs exactly this.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

cn_usage() {
  cat <<'EOF2'
usage: scripts/setup-and-test.sh
Installs the packages that are missing (apt-get: root or sudo), builds everything in build/ (libraries, the program,
tests, benchmarks) and runs every test on a virtual display of its own, then builds the threaded tests under
ThreadSanitizer in build-tsan/ and runs them again. It takes no options and needs no display; CI runs exactly this.
The build is made for running the tests: without debug information (CN_QUICK_TESTS=OFF keeps it), and a warning
in the project's code fails it (CN_WERROR=OFF leaves warnings as warnings).
Each phase prints its usual duration, and a failure names its phase. To run some tests again afterwards:
scripts/test.sh -- -R <name regex>
Environment: CN_JOBS=<n> compile and test jobs (default: every core).
EOF2
}
case "${1:-}" in
  "") ;;
  -h | --help) cn_usage; exit 0 ;;
  *) cn_usage_error "unknown argument: $1" ;;
esac

# The build only runs the tests: no debug information, test programs' own code at -O1 (scripts/build.sh --help).
export CN_QUICK_TESTS="${CN_QUICK_TESTS:-ON}"
# What builds clean today stays clean: a new warning fails the build.
export CN_WERROR="${CN_WERROR:-ON}"
cn_say "$(nproc) cores, $(cn_jobs) jobs; usually 13-55 min on a fresh machine with 2 cores, 8-15 min with 8"
cn_phase "1/3 install" "step 1 of 3: the packages"
scripts/install-deps.sh
cn_phase "2/3 build and test" "step 2 of 3: build everything and run every test"
scripts/test.sh
cn_phase "3/3 ThreadSanitizer" "step 3 of 3: build the threaded tests under ThreadSanitizer and run them"
scripts/test.sh --tsan
cn_phase_done
cn_say "every test passed, under ThreadSanitizer too, in $(cn_format_seconds "$SECONDS")"
