#!/usr/bin/env bash
# Fresh machine to running program: installs what is missing, builds, starts Talvex Lumora.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
exec scripts/run.sh "$@"
