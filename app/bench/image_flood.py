#!/usr/bin/python3
"""The built program connected to a sonar that answers every fire message at once with a huge ping, measured from
outside (minutes long).

The simulated sonar runs as a process of its own without pacing, so it answers each fire message as fast as it can
make the ping, and the program (auto-connect on, under a private Xvfb with a temporary home) draws what it can of
them. Three runs of --seconds each: the baseline with small pings (256 x 500, 8-bit), then 1000 x 65535 4-bit pings
(32 MB messages, 65 MB images) and 2048 x 16000 8-bit pings (32 MB messages and images). During each run the
resident memory is sampled every second from the moment the sonar's title shows, and every --probe-interval seconds
a window of ours laid over the fan is taken away and the time until the program has drawn there again is taken
(the X DAMAGE extension reports the program's drawing); a repaint not answered within --probe-limit seconds counts
as that limit. Then the main window is closed as a window manager closes it, with the sonar still pinging, and the
time until the program has ended and its exit status are taken.

Goals under huge pings: resident memory at most a few images above the baseline run's (--growth-goal-mb, default
400 MB over the baseline's peak), every repaint answered within 2 s, and the program ended with status 0 within
10 s of the close. A program whose resident memory passes --rss-limit-mb is stopped, so that a broken build cannot
take the machine's memory.

For figures on a loaded machine, start it under taskset with busy loops pinned to the same cores. Uses the
real-process road's helpers and the status flood's repaint probe. The sonar takes the fixed sonar ports: run it
alone or in a network namespace of its own (netns-run); scripts/bench.sh runs it so.
Usage: image_flood.py --program PATH --sonar PATH [--seconds S] [--json PATH]
"""

import argparse
import json
import os
import sys
import time

# Keeps the source folder free of compiled files.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "road-process"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import road_process as road  # noqa: E402
import status_flood as flood  # noqa: E402

REPAINT_GOAL = 2.0
EXIT_GOAL = 10.0
PINGS = (
    ("baseline", ["--image", "256x500", "--sample-depth", "8"]),
    ("4-bit 1000x65535", ["--image", "1000x65535", "--sample-depth", "4"]),
    ("8-bit 2048x16000", ["--image", "2048x16000", "--sample-depth", "8"]),
)


def run(trip, options, name, sonar_arguments):
    """One run: the program's resident memory, repaint times and end while the sonar pings as fast as it can."""
    trip.start_sonar("--pattern", "ramp", "--no-pacing", "--ping-version", "1", *sonar_arguments)
    program, window = trip.start_program()
    trip.wait_title(window, road.SONAR_TITLE, road.START_LIMIT)
    window, probe = flood.find_window_and_probe(trip.screen, program.pid)
    watched = flood.watch(program, probe, options, options.seconds, options.rss_limit_mb * 1024)
    stopped = watched.stopped_at_rss_limit
    status, exit_seconds = (None, None) if stopped else flood.close_and_time_exit(
        trip, program, window, options.exit_limit)
    trip.children.remove(program)
    program.close()

    repaints = watched.repaints or [options.probe_limit]
    result = {
        "name": name,
        "seconds": options.seconds,
        "stopped_at_rss_limit": stopped,
        **flood.repaint_figures(repaints),
        "rss_connected_mb": watched.first_kb / 1024.0,
        "rss_peak_mb": watched.peak_kb / 1024.0,
        "rss_end_mb": watched.end_kb / 1024.0,
        "cpu_share": watched.cpu_share,
        "exit_s": exit_seconds,
        "exit_status": status,
    }
    exit_text = ("%.2f s, status %d" % (exit_seconds, status)) if status is not None else (
        "stopped at the memory limit" if stopped else "none within %.0f s" % options.exit_limit)
    print("%-17s %.0f s: repaint median %.3f s, p99 %.3f s, max %.3f s (%d probes); resident %.0f MB once connected, "
          "peak %.0f MB, end %.0f MB; %.0f %% of a core; exit %s"
          % (name, options.seconds, result["repaint_median_s"], result["repaint_p99_s"], result["repaint_max_s"],
             len(repaints), result["rss_connected_mb"], result["rss_peak_mb"], result["rss_end_mb"],
             100.0 * watched.cpu_share, exit_text), flush=True)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--sonar", required=True)
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--probe-interval", type=float, default=0.5)
    parser.add_argument("--probe-limit", type=float, default=10.0)
    parser.add_argument("--exit-limit", type=float, default=60.0)
    parser.add_argument("--growth-goal-mb", type=float, default=400.0)
    parser.add_argument("--rss-limit-mb", type=float, default=6144.0)
    parser.add_argument("--json", help="write the figures here")
    parser.add_argument("--keep", action="store_true")
    options = parser.parse_args()
    options.program = os.path.abspath(options.program)
    options.sonar = os.path.abspath(options.sonar)

    screen = road.PrivateDisplay()
    results = []
    try:
        for name, sonar_arguments in PINGS:
            home = road.Home(options.keep)
            home.seed_settings(auto_connect=True)
            trip = road.Road(options, screen, home)
            try:
                results.append(run(trip, options, name, sonar_arguments))
            finally:
                trip.close()
                home.close()
    finally:
        screen.close()

    baseline = results[0]
    for huge in results[1:]:
        growth = huge["rss_peak_mb"] - baseline["rss_peak_mb"]
        exited = huge["exit_status"] == 0 and huge["exit_s"] is not None and huge["exit_s"] <= EXIT_GOAL
        print("goals with %s pings: resident peak %.0f MB above the baseline's (< %.0f) %s; repaint max %.3f s "
              "(<= %.1f) %s; exit %s (status 0 within %.0f s) %s"
              % (huge["name"], growth, options.growth_goal_mb, flood.verdict(growth < options.growth_goal_mb),
                 huge["repaint_max_s"], REPAINT_GOAL, flood.verdict(huge["repaint_max_s"] <= REPAINT_GOAL),
                 "none" if huge["exit_s"] is None else "%.2f s" % huge["exit_s"], EXIT_GOAL, flood.verdict(exited)))
    if options.json:
        with open(options.json, "w") as output:
            json.dump({"runs": results, "load": os.getloadavg()}, output, indent=2)


if __name__ == "__main__":
    main()
