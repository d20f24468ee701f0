#!/usr/bin/env bash
# Builds everything and starts the program (arguments are passed on, e.g. a .talvex log file).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(scripts/build.sh | tail -n 1)
if [[ -x "$dir/bin/TalvexLumora" ]]; then
  exec "$dir/bin/TalvexLumora" "$@"
fi
echo "run: the libraries are built in $dir; the Talvex Lumora application is not part of the build yet."
