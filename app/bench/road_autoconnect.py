#!/usr/bin/python3
"""Auto-connect with the built program and a simulated sonar as real processes, started in either order, many times.

Each round seeds a settings file with auto-connect on, starts the program and the sonar one after the other (program
first with the sonar up to `--gap` seconds later, or the sonar first), waits until the main window's title names the
sonar, and closes the program by its window. Optionally under load: busy loops pinned to the same cores as the program
and the sonar. With --stray, a stranger's datagram reaches the status port in the program-first rounds before the
sonar is heard: it must not keep auto-connect from the sonar. Too slow for CTest (a round takes seconds; the
in-process DiscoveryHandOverTest covers both orders there); run it by hand, as root, in a network of its own:

  cmake/run-isolated.sh /usr/bin/python3 app/bench/road_autoconnect.py --program build/bin/TalvexLumora \\
      --sonar build/bin/talvex-simulated-sonar --rounds 100 --busy 4 --cores 0,1

Prints one line per round and a summary; ends with status 1 when a round did not connect.
"""

import argparse
import os
import random
import socket
import subprocess
import sys
import time

# Keeps the source folder free of compiled files.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "road-process"))

import road_process  # noqa: E402 - found through the path above
from road_process import Home, PrivateDisplay, Process, RoadFailure, SERIAL, SONAR_TITLE, start  # noqa: E402


def pinned(arguments, cores):
    return ["taskset", "-c", cores] + arguments if cores else arguments


def start_busy_loops(count, cores):
    return [start(pinned(["sh", "-c", "while :; do :; done"], cores)) for _ in range(count)]


def stop_busy_loops(loops):
    for loop in loops:
        loop.kill()
        loop.wait()


def wait_connected(screen, program, limit):
    """Seconds from now until the program's main window names the sonar, or None after `limit` seconds."""
    started = time.monotonic()
    while time.monotonic() - started < limit:
        window = screen.main_window(program.pid)
        if window is not None and screen.title_of(window).startswith(SONAR_TITLE):
            return window
        if program.has_ended():
            raise RoadFailure("the program ended: " + program.output()[-2000:])
        time.sleep(0.05)
    return None


def send_stray_datagram():
    """A datagram behind the status magic that is no sonar's status (serial number 0, no subnet mask), broadcast to
    the status port as a stranger on the network might."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sender:
        sender.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        sender.sendto(b"\x91\x2e", ("127.255.255.255", 52102))


def one_round(options, screen, sonar_first, gap):
    home = Home(False)
    home.seed_settings(auto_connect=True)
    children = []
    try:
        def start_sonar():
            sonar = Process(pinned([options.sonar, "--serial", str(SERIAL), "--image", "64x200",
                                    "--broadcast-interval", str(options.interval)], options.cores),
                            os.environ, home.work, os.path.join(home.path, "sonar.log"))
            children.append(sonar)
            return sonar

        def start_program():
            program = Process(pinned([options.program], options.cores), home.environment(screen.name), home.work,
                              os.path.join(home.path, "program.log"))
            children.append(program)
            return program

        if sonar_first:
            sonar = start_sonar()
            time.sleep(gap)
            program = start_program()
        else:
            launched = time.monotonic()
            program = start_program()
            if options.stray:
                # Once the program listens (its window is up), before the sonar is heard.
                road_process.wait_for(lambda: screen.main_window(program.pid), "the main window",
                                      road_process.START_LIMIT)
                send_stray_datagram()
            time.sleep(max(0.0, gap - (time.monotonic() - launched)))
            sonar = start_sonar()
        both_started = time.monotonic()
        window = wait_connected(screen, program, options.limit)
        if window is None:
            return None, program.output()[-3000:] + "\n---- sonar\n" + sonar.output()[-1000:]
        took = time.monotonic() - both_started
        screen.close_window(window)
        status = program.wait_exit(road_process.EXIT_LIMIT)
        if status != 0:
            raise RoadFailure("the program ended with status %d" % status)
        return took, ""
    finally:
        for child in reversed(children):
            child.close()
        home.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--sonar", required=True)
    parser.add_argument("--rounds", type=int, default=20, help="rounds, the two orders taking turns (default 20)")
    parser.add_argument("--gap", type=float, default=4.0, help="longest time between the two starts, s (default 4)")
    parser.add_argument("--interval", type=int, default=1000, help="the sonar's status interval, ms (default 1000)")
    parser.add_argument("--busy", type=int, default=0, help="busy loops pinned to --cores (default none)")
    parser.add_argument("--cores", default="", help="cores for the program, the sonar and the busy loops, e.g. 0,1")
    parser.add_argument("--limit", type=float, default=25.0, help="seconds to wait for the connection (default 25)")
    parser.add_argument("--stray", action="store_true",
                        help="program first: a stranger's datagram on the status port before the sonar starts")
    parser.add_argument("--seed", type=int, default=1)
    options = parser.parse_args()
    options.program = os.path.abspath(options.program)
    options.sonar = os.path.abspath(options.sonar)
    choose = random.Random(options.seed)

    screen = PrivateDisplay()
    loops = start_busy_loops(options.busy, options.cores)
    missed = {False: 0, True: 0}
    times = {False: [], True: []}
    try:
        for number in range(options.rounds):
            sonar_first = number % 2 == 1
            # Half the rounds with the longest gap, the others anywhere from at once to the longest.
            gap = options.gap if number % 4 < 2 else choose.uniform(0.0, options.gap)
            took, output = one_round(options, screen, sonar_first, gap)
            order = "sonar first  " if sonar_first else "program first"
            if took is None:
                missed[sonar_first] += 1
                print("MISS %3d %s gap %.2f s: not connected within %.0f s\n%s"
                      % (number + 1, order, gap, options.limit, output), flush=True)
            else:
                times[sonar_first].append(took)
                print("ok   %3d %s gap %.2f s: connected %.2f s after both started" % (number + 1, order, gap, took),
                      flush=True)
    finally:
        stop_busy_loops(loops)
        screen.close()
    for sonar_first in (False, True):
        taken = sorted(times[sonar_first])
        print("%s: %d connected, %d missed; %s" % (
            "sonar first" if sonar_first else "program first", len(taken), missed[sonar_first],
            "median %.2f s, max %.2f s" % (taken[len(taken) // 2], taken[-1]) if taken else "no times"))
    return 1 if missed[False] + missed[True] else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        sys.exit(130)
