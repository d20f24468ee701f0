#!/usr/bin/python3
"""The operator's road with the built program as a real process.

Starts the program under a private Xvfb with a seeded settings file and a temporary home, a simulated sonar as a
second process, drives the program by its keyboard shortcuts (xdotool), closes its main window the way a window
manager does (WM_DELETE_WINDOW) and checks what it leaves on disk. Then it starts the program with a log file as its
argument and looks at the fan it draws, gives it bad files as its argument, and lets the sonar fall silent and
refuse connections.

Run by CTest (label gui) through cmake/run-isolated.sh, since the sonar takes the fixed sonar ports. Whatever
ends it (a failure, Ctrl+C, a kill, CTest's time-out), it leaves no process behind: every process it starts is killed
when it dies. Usage: road_process.py --program PATH --sonar PATH [--only CASE ...] [--cycles N] [--keep]
"""

import argparse
import configparser
import ctypes
import os
import shutil
import signal
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import traceback

from Xlib import X, Xatom, display, error, protocol

SERIAL = 40501
SONAR_TITLE = "Talvex R38w [%d]" % SERIAL
NOT_A_LOG_FILE = "Not a log file"
LEGACY_LOG_FILE = "Legacy Log File"
CONVERSION_ERROR = "Conversion Error"
# Every wait is on a condition; these only bound how long a broken program may keep the test waiting, generously for
# a loaded machine.
START_LIMIT = 40.0
STEP_LIMIT = 20.0
EXIT_LIMIT = 20.0
# The overlay displays' switches as the settings file keeps them.
OVERLAY_SWITCHES = ("zoomDisplayVisible", "attitudeDisplayVisible", "fpsDisplayVisible", "mousePositionDisplayVisible",
                    "sonarParamsDisplayVisible", "sonarDetailsDisplayVisible", "statusDiagnosticsDisplayVisible",
                    "environmentDisplayVisible", "logDateTimeDisplayVisible")
# Colours in a sample of the middle of the main window: the home page's logos give about a hundred, a fan of pings
# several hundred (the palette's shades).
FAN_COLOURS = 150


class RoadFailure(Exception):
    pass


THIS_TEST = os.getpid()


def die_with_parent():
    """In the child before it runs: killed when the test ends in any way, a kill of the test included, so that no
    program, sonar or X server outlives it; a child whose test has already gone does not start."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    if os.getppid() != THIS_TEST:
        os._exit(1)


# The signals the program closes on. A child gets them with their default action whatever this test inherited (a
# background job of a non-interactive shell ignores SIGINT), or ignored where a case asks so, since the program leaves
# a signal ignored at its start ignored.
CLOSING_SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)


def start(arguments, ignored=(), **options):
    def prepare():
        die_with_parent()
        for number in CLOSING_SIGNALS:
            signal.signal(number, signal.SIG_IGN if number in ignored else signal.SIG_DFL)

    return subprocess.Popen(arguments, preexec_fn=prepare, **options)


def wait_for(condition, what, limit=STEP_LIMIT):
    """Polls the condition until it gives something true; fails with `what` after `limit` seconds."""
    deadline = time.monotonic() + limit
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise RoadFailure("timed out waiting for " + what)
        time.sleep(0.05)


def check(condition, what):
    if not condition:
        raise RoadFailure(what)


class PrivateDisplay:
    """An Xvfb of our own at full-HD size; stopped when closed. Its display number comes from this process's number
    rather than being the first free one: X servers in other network namespaces (other tests) would take the same first
    one, and servers of one machine compile their keymaps into files named by the number."""

    def __init__(self):
        for attempt in range(5):
            number = str(41000 + (os.getpid() + attempt * 7919) % 10000)
            read_end, write_end = os.pipe()
            self.server = start(
                ["Xvfb", ":" + number, "-displayfd", str(write_end), "-nolisten", "tcp", "-noreset", "-screen", "0",
                 "1920x1080x24"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write_end)
            with os.fdopen(read_end) as announced:
                ready = announced.readline().strip()
            if ready:
                break
            self.server.kill()
            self.server.wait()
        else:
            raise RoadFailure("Xvfb did not start")
        self.name = ":" + number
        self.x = display.Display(self.name)
        self.root = self.x.screen().root
        self.wm_protocols = self.x.intern_atom("WM_PROTOCOLS")
        self.wm_delete_window = self.x.intern_atom("WM_DELETE_WINDOW")
        self.net_wm_name = self.x.intern_atom("_NET_WM_NAME")
        self.net_wm_pid = self.x.intern_atom("_NET_WM_PID")
        self.utf8 = self.x.intern_atom("UTF8_STRING")

    def close(self):
        self.x.close()
        self.server.terminate()
        self.server.wait(10)

    def title_of(self, window):
        try:
            name = window.get_full_property(self.net_wm_name, self.utf8)
            if name is not None:
                value = name.value
                return value.decode("utf-8") if isinstance(value, bytes) else value
            return window.get_wm_name() or ""
        except error.XError:
            return ""

    def windows_of(self, pid):
        """The shown top-level windows of the process (no window manager: they are the root's children)."""
        shown = []
        for window in self.root.query_tree().children:
            try:
                owner = window.get_full_property(self.net_wm_pid, Xatom.CARDINAL)
                if owner is None or owner.value[0] != pid:
                    continue
                if window.get_attributes().map_state != X.IsViewable:
                    continue
                shown.append(window)
            except error.XError:
                continue  # gone while we looked
        return shown

    def main_window(self, pid):
        """The process's largest shown window: the main window."""
        windows = self.windows_of(pid)
        if not windows:
            return None
        return max(windows, key=lambda w: w.get_geometry().width * w.get_geometry().height)

    def window_titled(self, pid, prefix):
        for window in self.windows_of(pid):
            if self.title_of(window).startswith(prefix):
                return window
        return None

    def close_window(self, window):
        """What a window manager sends when the user closes a window."""
        message = protocol.event.ClientMessage(
            window=window, client_type=self.wm_protocols,
            data=(32, [self.wm_delete_window, X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        self.x.flush()

    def ping(self, window):
        """A window manager's ping of the window, which the program answers on its GUI thread as it takes its events:
        once the answer is back, the program has taken what came before the ping."""
        watcher = display.Display(self.name)
        try:
            watcher.screen().root.change_attributes(event_mask=X.StructureNotifyMask)
            watcher.sync()
            net_wm_ping = watcher.intern_atom("_NET_WM_PING")
            stamp = int(time.monotonic() * 1000) & 0x7FFFFFFF
            window.send_event(protocol.event.ClientMessage(
                window=window, client_type=self.wm_protocols, data=(32, [net_wm_ping, stamp, window.id, 0, 0])),
                event_mask=X.NoEventMask)
            self.x.flush()

            def answered():
                while watcher.pending_events():
                    event = watcher.next_event()
                    if event.type == X.ClientMessage and list(event.data[1][:2]) == [net_wm_ping, stamp]:
                        return True
                return False

            wait_for(answered, "the answer to a ping")
        finally:
            watcher.close()

    def xdotool(self, *arguments):
        xdotool = start(["xdotool"] + list(arguments), env=dict(os.environ, DISPLAY=self.name),
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            status = xdotool.wait(STEP_LIMIT)
        except subprocess.TimeoutExpired:
            xdotool.kill()
            xdotool.wait()
            raise RoadFailure("xdotool %s did not end within %.0f s" % (" ".join(arguments), STEP_LIMIT))
        check(status == 0, "xdotool %s failed with status %d" % (" ".join(arguments), status))

    def press(self, window, key):
        """A key press on the window, given the keyboard focus first (no window manager gives it)."""
        self.xdotool("windowfocus", "--sync", str(window.id))
        self.xdotool("key", "--clearmodifiers", key)

    def middle(self, window, fraction=0.5):
        """The pixels of the middle of the window, where the fan is drawn: 4 bytes each, and the row length."""
        geometry = window.get_geometry()
        width = int(geometry.width * fraction)
        height = int(geometry.height * fraction)
        image = window.get_image((geometry.width - width) // 2, (geometry.height - height) // 2, width, height,
                                 X.ZPixmap, 0xFFFFFFFF)
        return image.data, width, height

    def fan_moves(self, window, interval=0.4):
        """Whether the middle of the window changes within the interval."""
        first = self.middle(window)[0]
        time.sleep(interval)
        return self.middle(window)[0] != first

    def shows_fan(self, window):
        return self.distinct_colours(window) > FAN_COLOURS

    def distinct_colours(self, window):
        """How many colours a sample of the middle of the window shows: one or two for a plain background."""
        data, width, height = self.middle(window)
        stride = len(data) // height
        colours = set()
        for row in range(0, height, 4):
            for column in range(0, width, 4):
                offset = row * stride + column * 4
                colours.add(data[offset:offset + 3])
        return len(colours)


class Home:
    """A temporary home, settings folder, runtime folder, working folder and log folder."""

    def __init__(self, keep):
        self.path = tempfile.mkdtemp(prefix="lumora-road-")
        self.keep = keep
        self.config = os.path.join(self.path, "config")
        self.runtime = os.path.join(self.path, "runtime")
        self.work = os.path.join(self.path, "work")
        self.logs = os.path.join(self.path, "logs")
        for folder in (self.config, self.runtime, self.work, self.logs):
            os.makedirs(folder)
        os.chmod(self.runtime, 0o700)
        self.settings_file = os.path.join(self.config, "Corvane Nerith", "Talvex Lumora.ini")

    def environment(self, display_name):
        return dict(os.environ, HOME=self.path, XDG_CONFIG_HOME=self.config, XDG_RUNTIME_DIR=self.runtime,
                    DISPLAY=display_name, LC_ALL="C.UTF-8", TZ="UTC")

    def seed_settings(self, auto_connect):
        os.makedirs(os.path.dirname(self.settings_file), exist_ok=True)
        with open(self.settings_file, "w") as settings:
            # Raw pings, so that the recording's entries are the wire messages themselves.
            settings.write("[GeneralSettings]\nautoConnect=%s\nsaveSonarParams=true\nlogCompression=false\n"
                           "logLocation=%s\ncaptureFormat=1\n" % ("true" if auto_connect else "false", self.logs))

    def set_settings(self, group, values):
        """Sets keys of one group of the settings file as a hand edit would, leaving every other line as it is."""
        with open(self.settings_file) as settings:
            lines = settings.read().splitlines()
        header = "[%s]" % group
        if header not in lines:
            lines += ["", header]
        start = lines.index(header) + 1
        end = next((i for i in range(start, len(lines)) if lines[i].startswith("[")), len(lines))
        kept = [line for line in lines[start:end] if line.split("=", 1)[0].strip() not in values]
        kept = [line for line in kept if line.strip()] + ["%s=%s" % item for item in sorted(values.items())] + [""]
        lines[start:end] = kept
        with open(self.settings_file, "w") as settings:
            settings.write("\n".join(lines) + "\n")

    def read_settings(self):
        parser = configparser.RawConfigParser()
        parser.optionxform = str
        parser.read(self.settings_file)
        return parser

    def files(self, suffix):
        return sorted(os.path.join(self.logs, name) for name in os.listdir(self.logs) if name.endswith(suffix))

    def close(self):
        if not self.keep:
            shutil.rmtree(self.path, ignore_errors=True)


class Process:
    """A child process whose output is kept in a file, stopped if still running when closed."""

    def __init__(self, arguments, env, cwd, log_path, ignored=()):
        self.log_path = log_path
        self.log = open(log_path, "w")
        self.process = start(arguments, ignored, env=env, cwd=cwd, stdout=self.log, stderr=subprocess.STDOUT)
        self.pid = self.process.pid

    def output(self):
        if not self.log.closed:
            self.log.flush()
        with open(self.log_path) as log:
            return log.read()

    def has_ended(self):
        """Whether the process has ended, leaving it to wait_exit to collect its status."""
        return os.waitid(os.P_PID, self.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None

    def wait_exit(self, limit):
        """The exit status once the process has ended by itself (negative: the signal that ended it); its peak
        resident memory in kB is kept in `peak_kb`."""
        deadline = time.monotonic() + limit
        while True:
            pid, status, usage = os.wait4(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.peak_kb = usage.ru_maxrss
                self.process.returncode = os.waitstatus_to_exitcode(status)
                return self.process.returncode
            if time.monotonic() > deadline:
                raise RoadFailure("the process %d did not end within %.0f s" % (self.pid, limit))
            time.sleep(0.02)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()


class Road:
    def __init__(self, options, screen, home):
        self.options = options
        self.screen = screen
        self.home = home
        self.children = []

    def start_sonar(self, *extra):
        sonar = Process([self.options.sonar, "--serial", str(SERIAL), "--image", "64x200", "--pattern", "scene",
                         "--broadcast-interval", "100"] + list(extra),
                        os.environ, self.home.work, os.path.join(self.home.path, "sonar-%d.log" % len(self.children)))
        self.children.append(sonar)
        wait_for(lambda: "Ctrl+C stops it" in sonar.output() or sonar.process.poll() is not None,
                 "the simulated sonar to start")
        check(sonar.process.poll() is None, "the simulated sonar ended: " + sonar.output())
        return sonar

    def start_program(self, *arguments, ignored=()):
        """The program with its main window shown; it inherits the signals in `ignored` ignored."""
        program = Process([self.options.program] + list(arguments), self.home.environment(self.screen.name),
                          self.home.work, os.path.join(self.home.path, "program-%d.log" % len(self.children)), ignored)
        self.children.append(program)
        window = wait_for(lambda: self.screen.main_window(program.pid), "the main window", START_LIMIT)
        return program, window

    def wait_title(self, window, prefix, limit=STEP_LIMIT):
        wait_for(lambda: self.screen.title_of(window).startswith(prefix), "the title " + repr(prefix), limit)

    def close_program(self, program, window):
        """Closes the main window as a window manager does: the program ends by itself with status 0."""
        self.screen.close_window(window)
        status = program.wait_exit(EXIT_LIMIT)
        check(status == 0, "the program ended with status %d:\n%s" % (status, program.output()))

    def answer_box(self, program, title, key="Return"):
        """Waits for the program's message box of that title and answers it with the key (a button's letter, or
        Return for the default button)."""
        box = wait_for(lambda: self.screen.window_titled(program.pid, title), "the box " + repr(title))
        self.screen.press(box, key)
        wait_for(lambda: self.screen.window_titled(program.pid, title) is None, "the box to close")

    def close(self):
        for child in reversed(self.children):
            child.close()


def video_libraries(pid):
    """The video writer's module and OpenCV's libraries mapped into the process: none until its first video export,
    since binding them would more than double every start."""
    with open("/proc/%d/maps" % pid) as maps:
        paths = {line.split()[-1] for line in maps if "/" in line}
    return sorted(os.path.basename(path) for path in paths
                  if "libopencv" in path or "libtalvex-lumora-video" in path)


def png_size(path):
    with open(path, "rb") as picture:
        head = picture.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", path + " is no PNG image")
    return struct.unpack(">II", head[16:24])


def read_bytes(path):
    with open(path, "rb") as source:
        return source.read()


def query(path, sql):
    connection = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        return connection.execute(sql).fetchall()
    finally:
        connection.close()


def write_older_format(path, payloads, start=1700000000.0, item_type=10):
    """A log file of the older flat format: its 48-byte file header, then each payload as an item (a 40-byte item
    header and the payload: for type 10 a whole sonar wire message), a tenth of a second apart."""
    with open(path, "wb") as older:
        older.write(struct.pack("<II8sQH14sd", 0x11223344, 48, b"Talvex\0\0", 0, 1, bytes(14), start))
        for number, payload in enumerate(payloads):
            older.write(struct.pack("<IIHHIdIIII", 0xAABBCCDD, 40, item_type, 0, 0, start + number / 10.0, 0,
                                    len(payload), len(payload), 0))
            older.write(payload)


def write_log_file(path):
    """A log file without entries, made as the log library makes one (its tables exactly as declared there)."""
    connection = sqlite3.connect(path)
    connection.executescript(
        "CREATE TABLE dataSources(dataSourceId INTEGER PRIMARY KEY,dataSourceType INT NOT NULL,"
        "dataSourceName TEXT NOT NULL);"
        "CREATE TABLE dataSourceProperties(dataSourceId INT NOT NULL REFERENCES dataSources(dataSourceId),"
        "key TEXT NOT NULL,value NOT NULL);"
        "CREATE INDEX dataSourcePropertiesIndex ON dataSourceProperties(dataSourceId);"
        "CREATE TABLE data(entryId INTEGER PRIMARY KEY,timestamp INT NOT NULL,type INT NOT NULL,"
        "dataSourceId INT NOT NULL REFERENCES dataSources(dataSourceId),length INT NOT NULL,payload BLOB NOT NULL);"
        "CREATE INDEX dataDataSourceIndex ON data(dataSourceId);"
        "CREATE TABLE metadata(key TEXT NOT NULL, value NOT NULL);"
        "CREATE TABLE resources(name TEXT NOT NULL, payload NOT NULL);"
        "CREATE TABLE bookmarks(entryId INT NOT NULL REFERENCES data(entryId), title TEXT NOT NULL, comments TEXT, "
        "payload BLOB);"
        "CREATE INDEX bookmarkIndex ON bookmarks(entryId);")
    connection.close()


def record_and_play_back(road):
    """Auto-connect, keys for range, gain, recording and still image; close; then play the recording back."""
    road.home.seed_settings(auto_connect=True)
    sonar = road.start_sonar()
    program, window = road.start_program()
    road.wait_title(window, SONAR_TITLE, START_LIMIT)
    # A fan is drawn once pings arrive.
    wait_for(lambda: road.screen.shows_fan(window), "a fan on the live display")
    check(not video_libraries(program.pid), "the video writer was loaded at start: %s" % video_libraries(program.pid))

    for key in ("w", "w", "d"):
        road.screen.press(window, key)
    road.screen.press(window, "l")
    wait_for(lambda: road.home.files(".talvex"), "the recording to start")
    recording = road.home.files(".talvex")[0]
    wait_for(lambda: query(recording, "SELECT COUNT(*) FROM data;")[0][0] >= 10, "ten pings recorded")
    road.screen.press(window, "c")
    wait_for(lambda: road.home.files(".png"), "the still image")
    road.screen.press(window, "l")
    road.close_program(program, window)

    # What the first run left: the recording, the still image and the sonar's parameters.
    check(len(road.home.files(".talvex")) == 1, "more than one recording: %s" % road.home.files(".talvex"))
    check(not os.path.exists(recording + "-wal"), "the recording was left with a write-ahead log")
    entries = query(recording, "SELECT COUNT(*) FROM data;")[0][0]
    check(entries >= 10, "only %d entries recorded" % entries)
    sources = query(recording, "SELECT dataSourceName FROM dataSources;")
    check(sources == [("Talvex R38w",)], "recording sources %s" % sources)
    width, height = png_size(road.home.files(".png")[0])
    check(0 < width <= 1920 and 0 < height <= 1080, "still image of %d x %d" % (width, height))
    settings = road.home.read_settings()
    group = "SavedSonar-%d" % SERIAL
    check(settings.has_section(group), "no saved sonar group in the settings file")
    for key in ("range", "gain", "frequency", "pingRate"):
        check(settings.has_option(group, key), "the saved sonar group lacks " + key)

    # The recording as the program's argument opens for playback and shows a fan, and is left as it was. The program
    # is in one mode at a time: with auto-connect on, the sonar broadcasting since before the start is left alone
    # while the file plays, and so is the sonar started while it plays; the overlay switches that playback showed
    # are stored as they were.
    before = read_bytes(recording)
    road.home.set_settings("AdditionalDisplays", {name: "true" for name in OVERLAY_SWITCHES})
    for sonar_first in (True, False):
        order = "the sonar first" if sonar_first else "the file first"
        if not sonar_first:
            road.children.remove(sonar)
            sonar.close()
        opened_before = tcp_counter("ActiveOpens")
        program, window = road.start_program(recording)
        road.wait_title(window, SONAR_TITLE)
        wait_for(lambda: road.screen.shows_fan(window), "a fan from the recording")
        check(not video_libraries(program.pid),
              "the video writer was loaded for playback: %s" % video_libraries(program.pid))
        if not sonar_first:
            sonar = road.start_sonar()
        # Ten of the sonar's broadcasts, on the first of which an auto-connect would have acted at once.
        time.sleep(1.0)
        check(tcp_counter("ActiveOpens") == opened_before, "the program connected to the sonar (%s)" % order)
        road.close_program(program, window)
        check(read_bytes(recording) == before, "playing the recording changed it")
        shown = road.home.read_settings()
        off = [name for name in OVERLAY_SWITCHES if shown.get("AdditionalDisplays", name, fallback="") != "true"]
        check(not off, "overlay switches stored off (%s): %s" % (order, off))

    # An older-format file of the same pings as the argument: converted on the operator's yes, the converted log file
    # takes its name and the original is kept beside it untouched; the fan is drawn from the converted file.
    payloads = [row[0] for row in query(recording, "SELECT payload FROM data ORDER BY entryId LIMIT 20;")]
    check(all(len(payload) > 16 for payload in payloads), "the recording is compressed: no wire messages to copy")
    older = os.path.join(road.home.work, "older.talvex")
    write_older_format(older, payloads)
    original = read_bytes(older)
    program, window = road.start_program(older)
    road.answer_box(program, LEGACY_LOG_FILE, "y")
    # Closing is refused while the conversion's progress dialog holds the program: it is closed once the file is open.
    road.wait_title(window, SONAR_TITLE)
    wait_for(lambda: road.screen.shows_fan(window), "a fan from the converted file")
    road.close_program(program, window)
    check(read_bytes(older)[:16] == b"SQLite format 3\0", "the converted file is no log file")
    check(query(older, "SELECT COUNT(*) FROM data;")[0][0] == len(payloads), "the converted file lacks pings")
    check(read_bytes(older + ".old") == original, "the original was not kept as it was")


def bad_files(road):
    """A log file argument that is text, a truncated log or an older-format file cut short gets its box (the last
    after the operator's yes to converting it); the file stays as it was and nothing appears beside it."""
    road.home.seed_settings(auto_connect=False)
    good = os.path.join(road.home.logs, "good.talvex")
    connection = sqlite3.connect(good)
    connection.executescript("CREATE TABLE data(entryId INTEGER PRIMARY KEY, payload BLOB);"
                             "INSERT INTO data(payload) VALUES (zeroblob(20000));")
    connection.close()
    older = os.path.join(road.home.logs, "older.talvex")
    write_older_format(older, [bytes(range(200))], item_type=99)
    cases = [
        ("text.talvex", b"depth,temperature\n12.5,8.1\n", [(NOT_A_LOG_FILE, "Return")]),
        ("truncated.talvex", read_bytes(good)[:4096], [(NOT_A_LOG_FILE, "Return")]),
        ("cut-short.talvex", read_bytes(older)[:-50], [(LEGACY_LOG_FILE, "y"), (CONVERSION_ERROR, "Return")]),
    ]
    for name, content, boxes in cases:
        path = os.path.join(road.home.work, name)
        with open(path, "wb") as bad:
            bad.write(content)
        beside = sorted(os.listdir(road.home.work))
        program, window = road.start_program(path)
        for title, key in boxes:
            road.answer_box(program, title, key)
        check(road.screen.title_of(window) in ("", "Talvex Lumora"), "a bad file was opened: " + name)
        road.close_program(program, window)
        check(read_bytes(path) == content, name + " was changed")
        check(sorted(os.listdir(road.home.work)) == beside, "files appeared beside " + name)


def close_at_start(road):
    """The operator closes the window the moment it appears, with a log file, a text file or an older-format file as
    the argument, and closes every box the opening raises (the older format's question among them): whether the close
    comes before, during or after the opening, the program ends by itself with status 0 and leaves the file as it
    was."""
    road.home.seed_settings(auto_connect=False)
    log = os.path.join(road.home.work, "empty.talvex")
    write_log_file(log)
    text = os.path.join(road.home.work, "text.talvex")
    with open(text, "w") as written:
        written.write("depth,temperature\n12.5,8.1\n")
    older = os.path.join(road.home.work, "older.talvex")
    write_older_format(older, [bytes(range(200))], item_type=99)
    for path in (log, text, older):
        before = read_bytes(path)
        # A connection of its own that hears of every window as it is mapped, before the program can run any event.
        watcher = display.Display(road.screen.name)
        try:
            watcher.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
            watcher.sync()
            program = Process([road.options.program, path], road.home.environment(road.screen.name), road.home.work,
                              os.path.join(road.home.path, "program-%d.log" % len(road.children)))
            road.children.append(program)
            closed = close_windows_as_mapped(watcher, program)
        finally:
            watcher.close()
        status = program.wait_exit(EXIT_LIMIT)
        check(closed > 0, "no window of the program appeared with " + os.path.basename(path))
        check(status == 0, "closed at start with %s, the program ended with status %d:\n%s"
              % (os.path.basename(path), status, program.output()))
        check(read_bytes(path) == before, os.path.basename(path) + " was changed")
    # The main window's close that comes while the older format's question is up, and then the box's: the program
    # ends once the box is gone.
    before = read_bytes(older)
    program, window = road.start_program(older)
    box = wait_for(lambda: road.screen.window_titled(program.pid, LEGACY_LOG_FILE), "the box " + repr(LEGACY_LOG_FILE))
    road.screen.close_window(window)
    road.screen.close_window(box)
    status = program.wait_exit(EXIT_LIMIT)
    check(status == 0, "closed while asked, the program ended with status %d:\n%s" % (status, program.output()))
    check(read_bytes(older) == before, os.path.basename(older) + " was changed")


def close_windows_as_mapped(watcher, program):
    """Sends each window of the program the window manager's close as soon as it is mapped, until the program ends
    (or EXIT_LIMIT after its last window); how many windows it closed."""
    closed = 0
    last = time.monotonic()
    while not program.has_ended() and time.monotonic() - last < EXIT_LIMIT:
        if not watcher.pending_events():
            time.sleep(0.002)
            continue
        event = watcher.next_event()
        if event.type != X.MapNotify:
            continue
        try:
            owner = event.window.get_full_property(watcher.intern_atom("_NET_WM_PID"), Xatom.CARDINAL)
            if owner is None or owner.value[0] != program.pid:
                continue
            event.window.send_event(protocol.event.ClientMessage(
                window=event.window, client_type=watcher.intern_atom("WM_PROTOCOLS"),
                data=(32, [watcher.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0])),
                event_mask=X.NoEventMask)
            watcher.flush()
            closed += 1
            last = time.monotonic()
        except error.XError:
            continue  # gone while we looked
    return closed


def silence_and_refusal(road):
    """Status datagrams silent for more than 3 s: the fan stops while the sonar is lost and pings go on when it is back.
    Refused connections: the program stays usable."""
    road.home.seed_settings(auto_connect=True)
    sonar = road.start_sonar("--silence-for", "4")
    program, window = road.start_program()
    road.wait_title(window, SONAR_TITLE, START_LIMIT)
    wait_for(lambda: road.screen.shows_fan(window), "a fan on the live display")
    sonar.process.send_signal(signal.SIGUSR1)
    wait_for(lambda: "silent for" in sonar.output(), "the silence to start")

    # Once the program counts the sonar lost (3 s of silence) the fan stands still; when the sonar is back it moves
    # again (the scene moves from ping to ping, and pings come ten times a second). Each look starts the silence
    # afresh, so it lasts until the still fan has been seen, however late a loaded machine gets to look.
    def fan_still_while_silent():
        sonar.process.send_signal(signal.SIGUSR1)
        return not road.screen.fan_moves(window)

    wait_for(fan_still_while_silent, "the fan to stop while the sonar is lost")
    wait_for(lambda: road.screen.fan_moves(window), "the fan to move again after the silence")
    check(road.screen.title_of(window).startswith(SONAR_TITLE), "the sonar is no longer connected")
    road.close_program(program, window)
    sonar.close()

    # A sonar that refuses the connection: the program's attempt fails (the network namespace's TCP counters tell),
    # it stays unconnected and still answers its window's close.
    road.start_sonar("--refuse-connections")
    failed_before = tcp_counter("AttemptFails")
    program, window = road.start_program()
    wait_for(lambda: tcp_counter("AttemptFails") > failed_before, "a refused connection attempt", START_LIMIT)
    check(not road.screen.title_of(window).startswith("Talvex R38w"), "connected although refused")
    road.close_program(program, window)


def tcp_counter(name):
    """A TCP counter of this network namespace (/proc/net/snmp)."""
    with open("/proc/net/snmp") as counters:
        rows = [line.split() for line in counters if line.startswith("Tcp:")]
    return int(rows[1][rows[0].index(name)])


def start_quit_cycles(road):
    """Start, connect, quit by the window's close, again and again: every run ends by itself with status 0 in a few
    seconds (a thread left running would hold the exit), and nothing piles up in the settings file or on disk."""
    road.home.seed_settings(auto_connect=True)
    road.start_sonar()
    timings = []
    peaks = []
    settings_size = None
    for cycle in range(road.options.cycles):
        started = time.monotonic()
        program, window = road.start_program()
        road.wait_title(window, SONAR_TITLE, START_LIMIT)
        timings.append(time.monotonic() - started)
        road.close_program(program, window)
        peaks.append(program.peak_kb)
        road.children.remove(program)
        program.close()
        if settings_size is None:
            settings_size = os.path.getsize(road.home.settings_file)
        check(os.path.getsize(road.home.settings_file) == settings_size,
              "the settings file grew in cycle %d" % (cycle + 1))
    check(os.listdir(road.home.logs) == [], "files left in the log folder: %s" % os.listdir(road.home.logs))
    print("     %d cycles: start to connected %.2f s median (%.2f max); peak resident memory %d-%d MB"
          % (len(timings), sorted(timings)[len(timings) // 2], max(timings), min(peaks) // 1024, max(peaks) // 1024))


def help_without_display(road):
    """--help answers with what the program takes, also where there is no display to start on."""
    environment = road.home.environment("")
    del environment["DISPLAY"]
    answer = subprocess.run([road.options.program, "--help"], env=environment, cwd=road.home.work,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=STEP_LIMIT,
                            preexec_fn=die_with_parent)
    text = answer.stdout.decode(errors="replace")
    check(answer.returncode == 0, "--help ended with status %d: %s" % (answer.returncode, text))
    for part in ("Usage: TalvexLumora [<log file>.talvex]", "UDP port 52102", "TCP port 52100", "Talvex Lumora.ini"):
        check(part in text, "--help does not tell " + repr(part) + ":\n" + text)


CASES = {
    "help": help_without_display,
    "record-and-play-back": record_and_play_back,
    "bad-files": bad_files,
    "close-at-start": close_at_start,
    "silence-and-refusal": silence_and_refusal,
    "start-quit": start_quit_cycles,
}


def main():
    options = parse_options(__doc__, CASES, lambda parser: parser.add_argument(
        "--cycles", type=int, default=20, help="start-quit cycles (default 20)"))

    # A plain kill ends the run as Ctrl+C does: through the clean-ups below.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    failures = 0
    screen = PrivateDisplay()
    try:
        for name in options.only or CASES:
            home = Home(options.keep)
            road = Road(options, screen, home)
            try:
                failures += 0 if run_case(name, CASES[name], road) else 1
            finally:
                road.close()
                home.close()
    finally:
        screen.close()
    return 1 if failures else 0


def parse_options(doc, cases, add_arguments=None):
    """The command line of a road script: the program, the simulated sonar, the cases to run (--only) and whether to
    keep the temporary homes, with what add_arguments adds to the parser."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--sonar", required=True)
    parser.add_argument("--only", action="append", choices=sorted(cases))
    parser.add_argument("--keep", action="store_true", help="keep the temporary homes")
    if add_arguments:
        add_arguments(parser)
    options = parser.parse_args()
    options.program = os.path.abspath(options.program)
    options.sonar = os.path.abspath(options.sonar)
    return options


def run_case(name, case, road):
    """Runs one case on its road and prints how it went, with the output of the road's programs when it failed;
    true when it passed."""
    started = time.monotonic()
    try:
        case(road)
        print("ok   %s (%.1f s)" % (name, time.monotonic() - started), flush=True)
        return True
    except Exception as failure:  # noqa: BLE001 - every failure is reported with its case
        print("FAIL %s: %s" % (name, failure), flush=True)
        if not isinstance(failure, RoadFailure):
            traceback.print_exc()
        for child in road.children:
            print("---- %s\n%s" % (child.log_path, child.output()[-3000:]), flush=True)
        return False


def exit_with(main_function):
    """Ends the script with main_function's status; Ctrl+C ends it with 130."""
    try:
        sys.exit(main_function())
    except KeyboardInterrupt:
        sys.exit(130)


if __name__ == "__main__":
    exit_with(main)
