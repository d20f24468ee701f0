#!/bin/sh
# CTest's launcher for the tests that bind the fixed sonar ports (TCP 52100, UDP 52102): the simulated sonars, and the
# program, which listens for sonars on the status port. As root each test process gets a network namespace of its
# own with nothing but a loopback, so these tests run side by side and never meet another test's, another run's or a
# real sonar program's ports. Without the rights for that they take turns, one at a time on the whole machine, behind
# a lock file. Listing a program's tests binds nothing and runs as it is.
case " $* " in
  *" --gtest_list_tests "*) exec "$@" ;;
esac
if [ "$(id -u)" -eq 0 ] && command -v ip >/dev/null && unshare -n true 2>/dev/null; then
  exec unshare -n sh -c 'ip link set lo up && exec "$@"' own-network "$@"
fi
exec flock "${TMPDIR:-/tmp}/corvane-sonar-ports.lock" "$@"
