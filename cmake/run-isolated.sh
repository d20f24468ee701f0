#!/usr/bin/env bash
# CTest's launcher for the tests that bind the fixed sonar ports (TCP 52100, UDP 52102): the simulated sonars, and the
# program, which listens for sonars on the status port. As root each test process gets a network namespace of its
# own with nothing but a loopback, so these tests run side by side and never meet another test's, another run's or a
# real sonar program's ports. Without the rights for that they take turns, one at a time on the whole machine, behind
# a lock file. Listing a program's tests binds nothing and runs as it is.
#   run-isolated.sh [--own-display] <test command>...
# --own-display: the test also gets an X server of its own (Xvfb, full HD, OpenGL through Mesa), so that tests that
# move the pointer or take the keyboard focus never disturb each other. The server listens only on an abstract
# socket of the test's network (no files in /tmp) and is killed when the test process ends, however it ends. Its
# display number still differs from every other test's: X servers of one machine compile their keymaps into files
# named by that number (/var/lib/xkb/server-<n>.xkm), whichever network they are in.
set -euo pipefail

own_display=false
if [[ "${1:-}" == --own-display ]]; then
  own_display=true
  shift
fi
case " $* " in
  *" --gtest_list_tests "*) exec "$@" ;;
esac

if [[ "${CN_ISOLATED:-}" != inside ]]; then
  export CN_ISOLATED=inside
  again=("$0")
  if $own_display; then again+=(--own-display); fi
  if [[ $(id -u) -eq 0 ]] && command -v ip >/dev/null && unshare -n true 2>/dev/null; then
    exec unshare -n sh -c 'ip link set lo up && exec "$@"' own-network "${again[@]}" "$@"
  fi
  exec flock "${TMPDIR:-/tmp}/corvane-sonar-ports.lock" "${again[@]}" "$@"
fi
unset CN_ISOLATED

if $own_display; then
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  # From this process's number, which no other living process has; another try when the number is taken after all.
  number=$((1000 + $$ % 40000))
  ready=""
  for attempt in 1 2 3 4 5; do
    # The server's parent is this process, which becomes the test: the server dies with the test.
    setpriv --pdeathsig KILL Xvfb ":$number" -displayfd 3 -nolock -nolisten tcp -nolisten unix -noreset \
      -screen 0 1920x1080x24 3>"$fifo" >/dev/null 2>&1 &
    read -r -t 30 ready <"$fifo" || true
    [[ -z "$ready" ]] || break
    kill $! 2>/dev/null || true
    number=$((1000 + (number + 7919) % 40000))
  done
  rm -f "$fifo"
  if [[ -z "$ready" ]]; then
    echo "run-isolated.sh: could not start an X server for the test" >&2
    exit 1
  fi
  export DISPLAY=":$number"
fi
exec "$@"
