#!/usr/bin/python3
"""Resident memory of the built program on the operator's road, measured from outside (manual, minutes long).

1. Live and recording: the program connected to a simulated sonar pinging 256 x 1000 at 40 Hz, recording (key L)
   for --minutes (default 10); the resident memory after the first minute and at the end. Goal: it grows by at
   most 20 MB after the first minute.
2. Playback: a small (about 2 MB) and a large (about --large-gb GB, default 2) log file made from that recording,
   each opened as the program's argument and played (Space) for --play-seconds; the peak resident memory of each.
   Goal: the large file's within 50 MB of the small one's. The simulated sonar is stopped and auto-connect turned
   off first, so that playing measures playing, not a live connection beside it.

Uses the real-process road's helpers (private Xvfb, temporary home, xdotool keys, WM_DELETE_WINDOW close). The sonar
takes the fixed sonar ports: run it alone or in a network namespace of its own (netns-run).
Usage: road_memory.py --program PATH --sonar PATH [--minutes M] [--large-gb G] [--play-seconds S]
"""

import argparse
import configparser
import os
import shutil
import sqlite3
import sys
import time

# Keeps the source folder free of compiled files.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "road-process"))
import road_process as road  # noqa: E402

PING_RATE_40HZ = 2


def verdict(met):
    return "met" if met else "NOT met"


def resident_kb(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    """User and system time the process has used so far."""
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def sample_for(pid, seconds, every=1.0):
    """Resident memory (kB) sampled every `every` seconds for `seconds`: [(elapsed, kB)]."""
    samples = []
    start = time.monotonic()
    while time.monotonic() - start < seconds:
        samples.append((time.monotonic() - start, resident_kb(pid)))
        time.sleep(every)
    return samples


def set_setting(home, group, key, value):
    """One value of the settings file, which the program has written whole by then."""
    parser = configparser.RawConfigParser()
    parser.optionxform = str
    parser.read(home.settings_file)
    parser.set(group, key, value)
    with open(home.settings_file, "w") as settings:
        parser.write(settings, space_around_delimiters=False)


def live_and_recording(trip, minutes):
    trip.home.seed_settings(auto_connect=True)
    sonar = trip.start_sonar("--image", "256x1000")
    # A first connection writes the sonar's group (written whole at the first disconnection); then it pings at 40 Hz.
    program, window = trip.start_program()
    trip.wait_title(window, road.SONAR_TITLE, road.START_LIMIT)
    trip.close_program(program, window)
    set_setting(trip.home, "SavedSonar-%d" % road.SERIAL, "pingRate", str(PING_RATE_40HZ))

    program, window = trip.start_program()
    trip.wait_title(window, road.SONAR_TITLE, road.START_LIMIT)
    trip.screen.press(window, "l")
    road.wait_for(lambda: trip.home.files(".talvex"), "the recording to start")
    samples = sample_for(program.pid, minutes * 60.0, 5.0)
    trip.screen.press(window, "l")
    trip.close_program(program, window)
    # Nothing live while the logs play: no sonar to find, and none looked for.
    sonar.close()
    set_setting(trip.home, "GeneralSettings", "autoConnect", "false")
    after_minute = next(kb for elapsed, kb in samples if elapsed >= min(60.0, samples[-1][0]))
    growth_mb = (samples[-1][1] - after_minute) / 1024.0
    recording = trip.home.files(".talvex")[0]
    pings = road.query(recording, "SELECT COUNT(*) FROM data;")[0][0]
    print("recorded %d pings in %.0f s (%.1f a second)" % (pings, samples[-1][0], pings / max(samples[-1][0], 1.0)))
    print("live+recording %.1f min: %.0f MB after the first minute, %.0f MB at the end: growth %.1f MB (goal <= 20) %s"
          % (minutes, after_minute / 1024.0, samples[-1][1] / 1024.0, growth_mb, verdict(growth_mb <= 20)))
    return recording


def make_log(source, path, target_bytes):
    """A copy of the recording cut or doubled (time stamps carried on) to about target_bytes."""
    shutil.copyfile(source, path)
    connection = sqlite3.connect(path)
    if os.path.getsize(path) > target_bytes:
        size = connection.execute("SELECT AVG(length(payload)) FROM data;").fetchone()[0]
        keep = max(2, int(target_bytes // size))
        connection.execute("DELETE FROM data WHERE entryId > ?;", (keep,))
        connection.commit()
        connection.execute("VACUUM;")
    while os.path.getsize(path) < target_bytes:
        connection.execute(
            "INSERT INTO data(timestamp, type, dataSourceId, length, payload) SELECT timestamp + "
            "(SELECT MAX(timestamp) - MIN(timestamp) + 25 FROM data), type, dataSourceId, length, payload FROM data "
            "ORDER BY entryId;")
        connection.commit()
    count = connection.execute("SELECT COUNT(*) FROM data;").fetchone()[0]
    connection.close()
    return count


def play(trip, path, seconds):
    """Peak resident memory (kB) while playing, and the share of one core the program used meanwhile."""
    program, window = trip.start_program(path)
    trip.wait_title(window, road.SONAR_TITLE)
    trip.screen.press(window, "space")
    cpu_before = cpu_seconds(program.pid)
    samples = sample_for(program.pid, seconds)
    cpu_share = (cpu_seconds(program.pid) - cpu_before) / samples[-1][0] if samples[-1][0] > 0 else 0.0
    trip.close_program(program, window)
    return max(kb for _, kb in samples), cpu_share


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--sonar", required=True)
    parser.add_argument("--minutes", type=float, default=10.0)
    parser.add_argument("--large-gb", type=float, default=2.0)
    parser.add_argument("--play-seconds", type=float, default=60.0)
    parser.add_argument("--keep", action="store_true")
    options = parser.parse_args()
    options.program = os.path.abspath(options.program)
    options.sonar = os.path.abspath(options.sonar)

    screen = road.PrivateDisplay()
    home = road.Home(options.keep)
    trip = road.Road(options, screen, home)
    try:
        recording = live_and_recording(trip, options.minutes)
        peaks = {}
        for name, size in (("small", 2 << 20), ("large", int(options.large_gb * (1 << 30)))):
            path = os.path.join(home.work, name + ".talvex")
            entries = make_log(recording, path, size)
            peaks[name], cpu_share = play(trip, path, options.play_seconds)
            print("playing %s log (%.0f MB, %d entries): peak %.0f MB, %.0f %% of a core"
                  % (name, os.path.getsize(path) / 1048576.0, entries, peaks[name] / 1024.0, 100 * cpu_share))
            os.remove(path)
        difference = (peaks["large"] - peaks["small"]) / 1024.0
        print("playback: large minus small %.1f MB (goal <= 50) %s" % (difference, verdict(difference <= 50)))
    finally:
        trip.close()
        home.close()
        screen.close()


if __name__ == "__main__":
    main()
