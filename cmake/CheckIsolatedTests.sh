#!/usr/bin/env bash
# Run by CTest as test_isolation:  CheckIsolatedTests.sh <run-isolated.sh> <simulated sonar program>
# Two tests that take the fixed sonar ports at the same time both get them through the launcher, each on an X server
# of its own, and each server ends with its test. That needs root (private networks); without it the launcher makes
# such tests take turns, and the check is skipped (exit code 77).
set -euo pipefail
launcher=$1
sonar=$2
if [[ $(id -u) -ne 0 ]] || ! unshare -n true 2>/dev/null; then
  echo "skipped: private networks need root"
  exit 77
fi

dir=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait
  rm -rf "$dir"
}
trap cleanup EXIT

for n in 1 2; do
  "$launcher" --own-display sh -c 'echo "display $DISPLAY"; exec "$0" --serial "$1"' "$sonar" "4000$n" \
    >"$dir/$n.log" 2>&1 &
  pids+=($!)
done

# Bounds a broken launcher only.
wait_for() {
  local i
  for ((i = 0; i < 300; ++i)); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}

status=0
servers=()
for n in 1 2; do
  pid=${pids[n - 1]}
  if ! wait_for "grep -q 'Ctrl+C stops it' '$dir/$n.log'" || ! kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: the sonar of test $n did not get the ports while the other had them:"
    cat "$dir/$n.log"
    status=1
    continue
  fi
  if ! grep -q '^display :[0-9]' "$dir/$n.log"; then
    echo "FAIL: test $n had no display of its own"
    status=1
  fi
  # The test's X server is the one child of the test process.
  servers+=($(cat /proc/"$pid"/task/*/children))
  echo "ok: test $n has the sonar ports and $(grep '^display' "$dir/$n.log")"
done
((status == 0)) || exit "$status"

for pid in "${pids[@]}"; do kill "$pid"; done
wait
pids=()
for server in "${servers[@]}"; do
  if ! wait_for "! kill -0 $server 2>/dev/null"; then
    echo "FAIL: the X server $server outlived its test: $(tr '\0' ' ' </proc/"$server"/cmdline)"
    kill -KILL "$server"
    status=1
  fi
done
((status == 0)) && echo "ok: each X server ended with its test"
exit "$status"
