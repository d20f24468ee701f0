#!/usr/bin/python3
"""Auto-connect on a busy machine: the built program started first, the sonar switched on a few seconds later, with
busy processes on the program's own cores; every start connects by itself.

Each start starts the program with auto-connect on (in a fresh home, or again in the home the start before left), waits
for its main window, starts the simulated sonar a few seconds after the program, and waits for the window's title to
name the sonar. The program, the sonar and
the busy processes share two processors, so that the program's threads wait for each other as on a loaded two-core
machine. The only time limit is the generous one against a program that never connects: a start that has not
connected long after the sonar's first broadcasts has lost its decision, however slow the machine.

The processes, the private X server and the temporary homes are those of road_process.py.
Usage: road_process_autoconnect.py --program PATH --sonar PATH [--starts N] [--busy N] [--keep]
"""

import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import road_process as road  # noqa: E402 - found beside this script

# The sonar is switched on this long after the program, once its window is up: discovery is listening by then, and
# the sonar's first broadcast makes the list of visible sonars go from empty to one.
SONAR_AFTER = 3.0


def shared_processors():
    """Two processors of those this test may use (one when it has only one)."""
    return sorted(os.sched_getaffinity(0))[:2]


def busy_loop():
    """A process that keeps one processor busy until it is killed."""
    pid = os.fork()
    if pid == 0:
        try:
            road.die_with_parent()
            while True:
                pass
        finally:
            os._exit(0)
    return pid


def tcp_counter(name):
    with open("/proc/net/snmp") as counters:
        rows = [line.split() for line in counters if line.startswith("Tcp:")]
    return int(rows[1][rows[0].index(name)])


def one_start(screen, options, home, number):
    route = road.Road(options, screen, home)
    try:
        started = time.monotonic()
        program, window = route.start_program()
        time.sleep(max(0.0, started + SONAR_AFTER - time.monotonic()))
        attempts = tcp_counter("ActiveOpens")
        route.start_sonar("--broadcast-interval", "1000")
        switched_on = time.monotonic()
        try:
            route.wait_title(window, road.SONAR_TITLE, road.START_LIMIT)
        except road.RoadFailure:
            raise road.RoadFailure("start %d: not connected %.0f s after the sonar was switched on (%d connection "
                                   "attempts); the program wrote:\n%s" % (number, time.monotonic() - switched_on,
                                   tcp_counter("ActiveOpens") - attempts, program.output()[-3000:]))
        connected = time.monotonic() - switched_on
        # How it closes is the other road tests' subject; here the next start should not wait for it.
        program.process.kill()
        return connected
    finally:
        route.close()


def main():
    options = road.parse_options(__doc__, {}, lambda parser: (
        parser.add_argument("--starts", type=int, default=10, help="starts of the program (default 10)"),
        parser.add_argument("--busy", type=int, default=2, help="busy processes on its two processors (default 2)")))
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    # Everything this test starts inherits the two processors: a loaded two-core machine.
    processors = shared_processors()
    os.sched_setaffinity(0, processors)
    busy = [busy_loop() for _ in range(options.busy)]
    screen = road.PrivateDisplay()
    try:
        timings = []
        home = None
        try:
            for number in range(1, options.starts + 1):
                # Every second start is a restart in the home the one before left, killed while connected.
                if number % 2 == 1:
                    if home is not None:
                        home.close()
                    home = road.Home(options.keep)
                    home.seed_settings(auto_connect=True)
                timings.append(one_start(screen, options, home, number))
        finally:
            if home is not None:
                home.close()
        print("ok   %d starts on processors %s beside %d busy processes: connected %.2f s median (%.2f max) after "
              "the sonar was switched on" % (len(timings), processors, len(busy), sorted(timings)[len(timings) // 2],
                                            max(timings)), flush=True)
        return 0
    except road.RoadFailure as failure:
        print("FAIL %s" % failure, flush=True)
        return 1
    finally:
        screen.close()
        for pid in busy:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)


if __name__ == "__main__":
    road.exit_with(main)
