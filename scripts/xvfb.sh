# Sourced by the scripts that need a display: starts a private Xvfb (Mesa gives it OpenGL) unless DISPLAY is
# already set, exports DISPLAY and stops the server when the calling script exits.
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
  trap 'kill "$CN_XVFB_PID" 2>/dev/null || true' EXIT
}
