#!/usr/bin/env bash
# Sourced by the scripts that need a display: starts a private Xvfb (Mesa gives it OpenGL) unless DISPLAY is
# already set, exports DISPLAY and stops the server when the calling script exits (through cn_on_exit of
# scripts/common.sh when that is loaded, so the script's own exit handling stays).
start_xvfb() {
  if [[ -n "${DISPLAY:-}" ]] || ! command -v Xvfb >/dev/null; then
    return 0
  fi
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1920x1080x24 3>"$fifo" >/dev/null 2>&1 &
  CN_XVFB_PID=$!
  local number=""
  read -r -t 30 number <"$fifo" || true
  rm -f "$fifo"
  if [[ -z "$number" ]]; then
    echo "xvfb: could not start Xvfb" >&2
    kill "$CN_XVFB_PID" 2>/dev/null || true
    return 1
  fi
  export DISPLAY=":$number"
  if declare -F cn_on_exit >/dev/null; then
    cn_on_exit 'kill "$CN_XVFB_PID" 2>/dev/null || true'
  else
    trap 'kill "$CN_XVFB_PID" 2>/dev/null || true' EXIT
  fi
}

# Run as a program, it starts the display and runs its arguments as a command on it: scripts/xvfb.sh ctest ...
# (for commands that run in a network namespace of their own, whose X clients must find the server there too).
if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
  set -euo pipefail
  start_xvfb
  status=0
  "$@" || status=$?
  exit "$status"
fi
