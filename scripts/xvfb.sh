#!/usr/bin/env bash
# Sourced by the scripts that need a display: starts a private Xvfb (Mesa gives it OpenGL) unless DISPLAY is
# already set, exports DISPLAY and stops the server when the calling script exits (through cn_on_exit of
# scripts/common.sh when that is loaded, so the script's own exit handling stays).
# Run as a program, it starts the display and runs its arguments as a command on it.

# X clients reach a server through an abstract socket, which belongs to the network namespace, or else through the
# file /tmp/.X11-unix/X<n>, which every namespace shares. Tests that run in a network namespace of their own reach the
# display through that file, and a server of another namespace on the same number would take the file over: the
# display number is one whose file nobody has, from a random start, rather than the first free one in this namespace
# (which is :0 in every new namespace).
start_xvfb() {
  if [[ -n "${DISPLAY:-}" ]] || ! command -v Xvfb >/dev/null; then
    return 0
  fi
  local fifo number attempt
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  number=$((100 + RANDOM % 800))
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    while [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]]; do number=$((number + 1)); done
    Xvfb ":$number" -displayfd 3 -noreset -nolisten tcp -screen 0 1920x1080x24 3>"$fifo" >/dev/null 2>&1 &
    CN_XVFB_PID=$!
    # The server writes its number once it is ready, and nothing when it could not start.
    local ready=""
    read -r -t 30 ready <"$fifo" || true
    if [[ -n "$ready" ]]; then
      rm -f "$fifo"
      export DISPLAY=":$number"
      if declare -F cn_on_exit >/dev/null; then
        cn_on_exit 'kill "$CN_XVFB_PID" 2>/dev/null || true'
      else
        trap 'kill "$CN_XVFB_PID" 2>/dev/null || true' EXIT
      fi
      return 0
    fi
    kill "$CN_XVFB_PID" 2>/dev/null || true
    number=$((number + 1))
  done
  rm -f "$fifo"
  echo "xvfb: could not start Xvfb" >&2
  return 1
}

xvfb_usage() {
  cat <<'EOF2'
usage: scripts/xvfb.sh <command> [arguments...]
Starts a private virtual display (Xvfb, full HD, OpenGL through Mesa), runs the command on it and stops the display
when the command ends; with DISPLAY already set the command runs on that display. The scripts use it for the tests
and benchmarks, e.g.  scripts/xvfb.sh build/bin/app_tests --gtest_filter='MainToolbarTest.*'
It shows nothing on the screen: to watch the program, run scripts/run.sh from a desktop session.
EOF2
}

if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
  set -euo pipefail
  case "${1:-}" in
    "") xvfb_usage >&2; exit 2 ;;
    -h | --help) xvfb_usage; exit 0 ;;
  esac
  start_xvfb
  status=0
  "$@" || status=$?
  exit "$status"
fi
