#!/usr/bin/python3
"""The built program under a flood of datagrams on the sonars' status port, measured from outside (minutes long).

Anyone on the local network can send to the status port. Here two strangers do: one sends --random-rate datagrams a
second of random bytes behind the status magic, the other --serial-rate well-formed status datagrams a second, each
with a serial number never seen before. The program shows its home page with the sonar list open, where the
operator picks a sonar (opened once the flood has begun, so that it fills the page), under a private Xvfb with a
temporary home. Every --probe-interval seconds a window of ours laid over part of the home page is taken away, and
the time until the program has drawn there again is taken (the X DAMAGE extension reports the program's drawing); a
repaint not answered within --probe-limit seconds counts as that limit. Resident memory is sampled every second
from just before the flood begins. After --minutes the main window is closed as a window manager closes it, with
the flood still running, and the time until the program has ended and its exit status are taken.

The baseline is the same run without the flood (--baseline-minutes). Goals under the flood: every repaint answered
within 0.25 s, resident memory at most 20 MB above what it was before the flood began, and the program ended with
status 0 within 10 s of the close.

Uses the real-process road's helpers. The program listens on the fixed status port: run it alone or in a network
namespace of its own (netns-run); scripts/bench.sh runs it so.
Usage: status_flood.py --program PATH [--minutes M] [--baseline-minutes M] [--json PATH]
"""

import argparse
import json
import os
import random
import select
import socket
import struct
import sys
import threading
import time

from Xlib import display, error
from Xlib.ext import damage

# Keeps the source folder free of compiled files.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "road-process"))
import road_process as road  # noqa: E402

STATUS_PORT = 52102
MAGIC = b"\x91\x2e"
REPAINT_GOAL = 0.25
GROWTH_GOAL_MB = 20.0
EXIT_GOAL = 10.0
# The sonar-list button, the first of the sidebar's top toolbar, in window coordinates.
LIST_BUTTON = (36, 37)
# The part of the home page that the probe covers: right of the open list, clear of the logos.
PROBE = (0.70, 0.55, 160, 100)


def verdict(met):
    return "met" if met else "NOT met"


def resident_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def cpu_seconds(pid):
    """User and system time the process has used so far."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except (OSError, IndexError, ValueError):
        return 0.0


def status_datagram(serial):
    """A sonar's status as it broadcasts it: an R38w at 127.0.0.5/8, available."""
    datagram = bytearray(142)
    datagram[0:2] = MAGIC
    struct.pack_into("<I", datagram, 16, serial)
    struct.pack_into("<H", datagram, 22, 1032)
    struct.pack_into("<H", datagram, 44, 1234)
    datagram[52:56] = bytes([127, 0, 0, 5])
    datagram[56:60] = bytes([255, 0, 0, 0])
    return bytes(datagram)


class Flood:
    """Strangers on the status port, at steady rates, on a thread of their own until stopped."""

    def __init__(self, random_rate, serial_rate):
        self.rates = (random_rate, serial_rate)
        self.sent = 0
        self.running = True
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        generator = random.Random(20240611)
        serial = 100000
        start = time.monotonic()
        due = [0, 0]
        while self.running:
            elapsed = time.monotonic() - start
            for kind in (0, 1):
                while due[kind] < elapsed * self.rates[kind]:
                    due[kind] += 1
                    if kind == 0:
                        datagram = MAGIC + generator.randbytes(generator.randint(0, 300))
                    else:
                        serial += 1
                        datagram = status_datagram(serial)
                    try:
                        sender.sendto(datagram, ("127.0.0.1", STATUS_PORT))
                        self.sent += 1
                    except OSError:
                        pass  # a full socket buffer drops it, as the network would
            time.sleep(0.002)
        sender.close()

    def stop(self):
        self.running = False
        self.thread.join()


class RepaintProbe:
    """Takes away a window laid over part of the program's window and waits until the program has drawn there."""

    def __init__(self, display_name, target_id):
        self.x = display.Display(display_name)
        try:
            self.watch(target_id)
        except error.XError:
            self.x.close()
            raise

    def watch(self, target_id):
        self.x.damage_query_version()
        self.target = self.x.create_resource_object("window", target_id)
        geometry = self.target.get_geometry()
        width, height = PROBE[2], PROBE[3]
        self.area = (int(geometry.width * PROBE[0]), int(geometry.height * PROBE[1]), width, height)
        origin = self.target.translate_coords(self.x.screen().root, 0, 0)
        screen = self.x.screen()
        self.cover = screen.root.create_window(
            self.area[0] - origin.x, self.area[1] - origin.y, width, height, 0, screen.root_depth,
            background_pixel=0xFF00FF, override_redirect=True)
        self.damage = self.target.damage_create(damage.DamageReportRawRectangles)
        self.damage_notify = self.x.query_extension(damage.extname).first_event + damage.DamageNotifyCode
        self.drain()

    def measure(self, limit):
        """Seconds from taking the cover away until the program has drawn under it (limit when it has not)."""
        self.cover.map()
        time.sleep(0.05)
        self.drain()
        taken_away = time.monotonic()
        self.cover.unmap()
        self.x.flush()
        deadline = taken_away + limit
        while True:
            while self.x.pending_events():
                event = self.x.next_event()
                if event.type == self.damage_notify and event.drawable.id == self.target.id:
                    if self.covers_probe(event.area):
                        return time.monotonic() - taken_away
            left = deadline - time.monotonic()
            if left <= 0:
                return limit
            select.select([self.x.fileno()], [], [], min(left, 0.01))

    def covers_probe(self, area):
        x, y, width, height = self.area
        return area.x < x + width and x < area.x + area.width and area.y < y + height and y < area.y + area.height

    def drain(self):
        """Drops every event the server has sent so far (the round trip brings them all in)."""
        self.x.sync()
        while self.x.pending_events():
            self.x.next_event()

    def close(self):
        self.x.close()


def find_window_and_probe(screen, pid):
    """The program's main window and a probe on it. Qt may replace a top-level window by another early on (when it
    first needs OpenGL for it): the probe is made on the window that stays."""
    deadline = time.monotonic() + road.STEP_LIMIT
    while True:
        window = road.wait_for(lambda: screen.main_window(pid), "the main window")
        try:
            return window, RepaintProbe(screen.name, window.id)
        except error.XError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.2)


def click_list_button(screen, window):
    screen.xdotool("mousemove", "--window", str(window.id), str(LIST_BUTTON[0]), str(LIST_BUTTON[1]), "click", "1")


class Watched:
    """What watch() saw of the program."""

    def __init__(self):
        self.repaints = []
        self.first_kb = 0
        self.peak_kb = 0
        self.end_kb = 0
        self.cpu_share = 0.0
        self.stopped_at_rss_limit = False


def watch(program, probe, options, seconds, rss_limit_kb=None):
    """For the given seconds: the program's resident memory every second or so, and a repaint probed every
    --probe-interval; stopped early once the memory passes rss_limit_kb. Closes the probe."""
    watched = Watched()
    start = time.monotonic()
    watched.first_kb = resident_kb(program.pid)
    watched.peak_kb = watched.first_kb
    cpu_before = cpu_seconds(program.pid)
    next_probe = start
    while time.monotonic() - start < seconds:
        watched.peak_kb = max(watched.peak_kb, resident_kb(program.pid))
        if rss_limit_kb is not None and watched.peak_kb > rss_limit_kb:
            watched.stopped_at_rss_limit = True
            break
        if time.monotonic() >= next_probe:
            watched.repaints.append(probe.measure(options.probe_limit))
            next_probe = time.monotonic() + options.probe_interval
        time.sleep(min(1.0, max(0.0, next_probe - time.monotonic())))
    watched.end_kb = resident_kb(program.pid)
    watched.peak_kb = max(watched.peak_kb, watched.end_kb)
    watched.cpu_share = (cpu_seconds(program.pid) - cpu_before) / (time.monotonic() - start)
    probe.close()
    return watched


def close_and_time_exit(trip, program, window, limit):
    """Closes the main window as a window manager does: the program's exit status and the seconds it took to end,
    or (None, None) when it did not end within limit."""
    trip.screen.close_window(window)
    closed = time.monotonic()
    try:
        status = program.wait_exit(limit)
        return status, time.monotonic() - closed
    except road.RoadFailure:
        return None, None


def repaint_figures(repaints):
    """Median, 99th percentile and longest of the repaint times, with their number."""
    ordered = sorted(repaints)
    return {
        "repaints": len(ordered),
        "repaint_median_s": ordered[len(ordered) // 2],
        "repaint_p99_s": ordered[min(len(ordered) - 1, int(len(ordered) * 0.99))],
        "repaint_max_s": ordered[-1],
    }


def run(trip, options, flood_rates, minutes, name):
    """One run of the program: its repaint times, its resident memory and its end, with or without the flood."""
    program, _ = trip.start_program()
    time.sleep(2.0)  # start-up settles
    window, probe = find_window_and_probe(trip.screen, program.pid)
    click_list_button(trip.screen, window)
    time.sleep(1.0)
    before_kb = resident_kb(program.pid)
    flood = Flood(*flood_rates) if flood_rates else None
    # Opened again once sonars are listed, the list fills the page's height.
    time.sleep(3.0)
    click_list_button(trip.screen, window)
    time.sleep(0.5)
    click_list_button(trip.screen, window)
    watched = watch(program, probe, options, minutes * 60.0)
    peak_kb = max(before_kb, watched.peak_kb)
    end_kb = watched.end_kb
    cpu_share = watched.cpu_share
    repaints = watched.repaints

    status, exit_seconds = close_and_time_exit(trip, program, window, options.exit_limit)
    sent = flood.sent if flood else 0
    if flood:
        flood.stop()
    trip.children.remove(program)
    program.close()

    result = {
        "name": name,
        "minutes": minutes,
        "datagrams_sent": sent,
        **repaint_figures(repaints),
        "rss_before_mb": before_kb / 1024.0,
        "rss_peak_mb": peak_kb / 1024.0,
        "rss_end_mb": end_kb / 1024.0,
        "rss_growth_mb": (peak_kb - before_kb) / 1024.0,
        "cpu_share": cpu_share,
        "exit_s": exit_seconds,
        "exit_status": status,
    }
    exit_text = ("%.2f s, status %d" % (exit_seconds, status)) if status is not None else (
        "none within %.0f s" % options.exit_limit)
    print("%-8s %.1f min, %d datagrams: repaint median %.3f s, p99 %.3f s, max %.3f s (%d probes); resident %.0f MB "
          "before, peak %.0f MB (+%.1f MB); %.0f %% of a core; exit %s"
          % (name, minutes, sent, result["repaint_median_s"], result["repaint_p99_s"], result["repaint_max_s"],
             len(repaints), result["rss_before_mb"], result["rss_peak_mb"], result["rss_growth_mb"],
             100.0 * cpu_share, exit_text), flush=True)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--minutes", type=float, default=5.0)
    parser.add_argument("--baseline-minutes", type=float, default=1.0)
    parser.add_argument("--random-rate", type=int, default=250, help="random datagrams a second (default 250)")
    parser.add_argument("--serial-rate", type=int, default=100,
                        help="status datagrams of new serial numbers a second (default 100)")
    parser.add_argument("--probe-interval", type=float, default=1.0)
    parser.add_argument("--probe-limit", type=float, default=10.0)
    parser.add_argument("--exit-limit", type=float, default=60.0)
    parser.add_argument("--json", help="write the figures here")
    parser.add_argument("--keep", action="store_true")
    options = parser.parse_args()
    options.program = os.path.abspath(options.program)
    options.sonar = None

    screen = road.PrivateDisplay()
    results = []
    try:
        for name, rates, minutes in (("baseline", None, options.baseline_minutes),
                                     ("flood", (options.random_rate, options.serial_rate), options.minutes)):
            home = road.Home(options.keep)
            home.seed_settings(auto_connect=False)
            trip = road.Road(options, screen, home)
            try:
                results.append(run(trip, options, rates, minutes, name))
            finally:
                trip.close()
                home.close()
    finally:
        screen.close()

    flood = results[-1]
    print("goals under the flood: repaint max %.3f s (<= %.2f) %s; resident growth %.1f MB (< %.0f) %s; exit %s "
          "(status 0 within %.0f s) %s"
          % (flood["repaint_max_s"], REPAINT_GOAL, verdict(flood["repaint_max_s"] <= REPAINT_GOAL),
             flood["rss_growth_mb"], GROWTH_GOAL_MB, verdict(flood["rss_growth_mb"] < GROWTH_GOAL_MB),
             "none" if flood["exit_s"] is None else "%.2f s" % flood["exit_s"], EXIT_GOAL,
             verdict(flood["exit_status"] == 0 and flood["exit_s"] is not None and flood["exit_s"] <= EXIT_GOAL)))
    if options.json:
        with open(options.json, "w") as output:
            json.dump({"runs": results, "load": os.getloadavg()}, output, indent=2)


if __name__ == "__main__":
    main()
