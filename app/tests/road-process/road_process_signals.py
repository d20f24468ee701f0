#!/usr/bin/python3
"""The built program ended from outside while it records: by SIGTERM (a logout, a service manager), SIGINT (Ctrl+C in
its terminal), SIGHUP (its terminal closed) and by its X server going away; and each signal sent to the program
started with it ignored.

Each ending case starts the program with a simulated sonar, auto-connects, starts a recording by its key, waits for
pings in the file, then ends it so. A signal must end it as a close of its window does: status 0, the settings saved,
the recording closed. A lost display ends it with status 1, as Qt's X11 platform ends a program whose display broke,
but only once the recording is closed. Either way no write-ahead journal is left beside the recording, and the file
alone holds every ping it held before the end.

A signal ignored when the program started (SIGHUP under nohup, SIGINT for a background job of a non-interactive shell)
stays ignored: the program still runs once it has taken its events after it, and the signals it did not ignore still
close it with status 0.

The processes, the private X servers and the temporary homes are those of road_process.py.
Usage: road_process_signals.py --program PATH --sonar PATH [--keep]
"""

import os
import shutil
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import road_process as road  # noqa: E402 - found beside this script

RECORDED = 10


def recorded_entries(path):
    """The entries the file holds by itself: read from a copy of the file alone, as an operator who copies it away."""
    folder = tempfile.mkdtemp(prefix="lumora-alone-")
    try:
        copy = os.path.join(folder, "alone.talvex")
        shutil.copyfile(path, copy)
        road.check(road.query(copy, "PRAGMA integrity_check;") == [("ok",)], "the file alone is damaged")
        return road.query(copy, "SELECT COUNT(*) FROM data;")[0][0]
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def start_recording(route):
    """The program, connected and recording; its process, window and recording with the entries it holds so far."""
    route.home.seed_settings(auto_connect=True)
    program, window = route.start_program()
    route.wait_title(window, road.SONAR_TITLE, road.START_LIMIT)
    route.screen.press(window, "l")
    road.wait_for(lambda: route.home.files(".talvex"), "the recording to start")
    recording = route.home.files(".talvex")[0]
    road.wait_for(lambda: road.query(recording, "SELECT COUNT(*) FROM data;")[0][0] >= RECORDED,
                  "%d pings recorded" % RECORDED)
    return program, window, recording, road.query(recording, "SELECT COUNT(*) FROM data;")[0][0]


def check_recording(recording, before):
    road.check(not os.path.exists(recording + "-wal"), "the recording was left with its write-ahead journal")
    entries = recorded_entries(recording)
    road.check(entries >= before, "the file alone holds %d entries, %d before the end" % (entries, before))


def ended_by(number):
    def case(route):
        program, _, recording, before = start_recording(route)
        os.kill(program.pid, number)
        status = program.wait_exit(road.EXIT_LIMIT)
        road.check(status == 0, "the program ended with status %d:\n%s" % (status, program.output()))
        check_recording(recording, before)
        # The close saved what a close saves: the sonar's parameters.
        road.check(route.home.read_settings().has_section("SavedSonar-%d" % road.SERIAL),
                   "the settings were not saved")
    return case


def display_lost(route):
    program, _, recording, before = start_recording(route)
    route.screen.server.kill()
    route.screen.server.wait()
    status = program.wait_exit(road.EXIT_LIMIT)
    road.check(status == 1, "the program ended with status %d:\n%s" % (status, program.output()))
    check_recording(recording, before)


def signal_masks(pid):
    """The signals the process ignores and those it takes by a handler, from the kernel's view of it."""
    masks = {}
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            field, _, value = line.partition(":")
            if field in ("SigIgn", "SigCgt"):
                bits = int(value, 16)
                masks[field] = {number for number in road.CLOSING_SIGNALS if bits & (1 << (number - 1))}
    return masks["SigIgn"], masks["SigCgt"]


def stays_ignored(number):
    def case(route):
        route.home.seed_settings(auto_connect=False)
        program, window = route.start_program(ignored=(number,))
        others = [other for other in road.CLOSING_SIGNALS if other != number]
        ignored, taken = signal_masks(program.pid)
        road.check(ignored == {number} and taken == set(others),
                   "started with %s ignored, the program ignores %s and takes %s"
                   % (number.name, sorted(s.name for s in ignored), sorted(s.name for s in taken)))
        os.kill(program.pid, number)
        # Twice: the first answer may come in the same round of events as a signal taken, whose close the second
        # would follow.
        route.screen.ping(window)
        route.screen.ping(window)
        road.check(not program.has_ended() and window in route.screen.windows_of(program.pid),
                   "the ignored %s closed the program:\n%s" % (number.name, program.output()))
        os.kill(program.pid, others[0])
        status = program.wait_exit(road.EXIT_LIMIT)
        road.check(status == 0, "the program ended with status %d:\n%s" % (status, program.output()))
    return case


CASES = {
    "SIGTERM": ended_by(signal.SIGTERM),
    "SIGINT": ended_by(signal.SIGINT),
    "SIGHUP": ended_by(signal.SIGHUP),
    "display-lost": display_lost,
    "SIGTERM-ignored": stays_ignored(signal.SIGTERM),
    "SIGINT-ignored": stays_ignored(signal.SIGINT),
    "SIGHUP-ignored": stays_ignored(signal.SIGHUP),
}


def main():
    options = road.parse_options(__doc__, CASES)
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))

    failures = 0
    sonar_home = road.Home(options.keep)
    sonar_road = road.Road(options, None, sonar_home)
    try:
        sonar_road.start_sonar()
        for name in options.only or CASES:
            # A display of its own for each: one case ends its X server.
            screen = road.PrivateDisplay()
            home = road.Home(options.keep)
            route = road.Road(options, screen, home)
            try:
                failures += 0 if road.run_case(name, CASES[name], route) else 1
            finally:
                route.close()
                home.close()
                try:
                    screen.close()
                except Exception:  # noqa: BLE001 - the server this case ended
                    pass
    finally:
        sonar_road.close()
        sonar_home.close()
    return 1 if failures else 0


if __name__ == "__main__":
    road.exit_with(main)
