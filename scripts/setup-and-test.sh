#!/usr/bin/env bash
# Fresh machine to passing tests: installs what is missing, builds, runs every test, then the threaded tests
# again under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/test.sh
scripts/test.sh --tsan
