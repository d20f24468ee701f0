#!/usr/bin/python3
"""Ends the real-process road test part-way, as CTest's time-out (SIGKILL), a plain kill (SIGTERM) and Ctrl+C (SIGINT)
end it, and checks that nothing it started is left running: its X server, the simulated sonar and the program end
with it.

This process makes itself the subreaper of everything below it, so processes orphaned by the road's end become its
children instead of init's, where they can be found and, should the check fail, killed.
Usage: road_process_interrupted.py --program PATH --sonar PATH
"""

import argparse
import ctypes
import os
import signal
import subprocess
import sys
import time

PR_SET_CHILD_SUBREAPER = 36
ROAD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "road_process.py")
# Bounds on a broken program only: how long the road may take to start the program, and its processes to end.
START_LIMIT = 60.0
END_LIMIT = 15.0


def processes():
    """Every process on the machine: pid -> (parent pid, command line)."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                # The command name in parentheses may hold spaces: the fields after its closing one are plain.
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
            with open("/proc/%s/cmdline" % entry, "rb") as cmdline:
                command = cmdline.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except (OSError, IndexError, ValueError):
            continue  # gone while we looked
        found[int(entry)] = (parent, command)
    return found


def descendants():
    """The living processes below this one: pid -> command line (zombies are reaped first)."""
    try:
        while os.waitpid(-1, os.WNOHANG)[0] != 0:
            pass
    except ChildProcessError:
        pass
    table = processes()
    below = {}
    parents = [os.getpid()]
    while parents:
        parent = parents.pop()
        for pid, (ppid, command) in table.items():
            if ppid == parent and pid not in below:
                below[pid] = command
                parents.append(pid)
    return below


def wait_until(condition, limit):
    deadline = time.monotonic() + limit
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.1)
    return True


def interrupt(options, number):
    """Starts the road, ends it by the signal once the program runs, and gives the processes left afterwards."""
    road = subprocess.Popen([ROAD, "--program", options.program, "--sonar", options.sonar,
                             "--only", "record-and-play-back"])

    def program_runs():
        return any(command.startswith(options.program) for command in descendants().values())

    if not wait_until(program_runs, START_LIMIT):
        road.kill()
        road.wait()
        raise RuntimeError("the road did not start the program within %.0f s" % START_LIMIT)
    road.send_signal(number)
    road.wait()
    wait_until(lambda: not descendants(), END_LIMIT)
    return descendants()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--sonar", required=True)
    options = parser.parse_args()
    options.program = os.path.abspath(options.program)
    options.sonar = os.path.abspath(options.sonar)
    if ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1) != 0:
        print("cannot become a subreaper: errno %d" % ctypes.get_errno())
        return 1

    failures = 0
    for number in (signal.SIGKILL, signal.SIGTERM, signal.SIGINT):
        left = interrupt(options, number)
        if left:
            failures += 1
            print("FAIL %s: processes left running: %s" % (number.name, "; ".join(
                "%d %s" % (pid, command) for pid, command in sorted(left.items()))), flush=True)
            for pid in left:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            wait_until(lambda: not descendants(), END_LIMIT)
        else:
            print("ok   %s: nothing left running" % number.name, flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
