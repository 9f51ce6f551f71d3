"""A user's desktop for the built program: an empty home, a plain X server of its own (Xvfb), a
session bus with the accessibility bus switched on the way a screen reader switches it on, and the
program started as ./run starts it. Everything the cases do goes through the X server (XTest, by
xdotool) or the accessibility bus; everything they read is what a user could read: windows and
their controls, the files in the home, the log."""

import ctypes
import hashlib
import math
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

DEFAULT_BOUND = 30.0
PR_SET_PDEATHSIG = 1
PR_CAPBSET_DROP = 24
CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER = 1, 2, 3


def _ends_with_this_process():
    # Every process a case starts goes when the case's process goes, however it ends.
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def _meets_file_permissions():
    # Root passes every file permission; the user the program stands for does not. Taken out of the
    # bounding set, these capabilities are not the program's once it starts. A case run by a user who
    # is not root has none of them to drop, and meets the permissions anyway.
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    for capability in (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER):
        libc.prctl(PR_CAPBSET_DROP, capability)


class Failure(AssertionError):
    pass


class Skipped(Exception):
    """The machine cannot give what the case needs (a privilege it lacks): the case is skipped."""


def wait_for(what, condition, bound=DEFAULT_BOUND, step=0.05):
    """Waits until condition() answers something true, and answers it; fails after bound seconds."""
    end = time.monotonic() + bound
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out after %.0f s waiting for %s" % (bound, what))
        time.sleep(step)


# What scripts/sanitize gives every test of its instrumented build, handed on to the program a case
# starts: the leak check's suppressions of system libraries, and the software OpenGL driver kept
# loaded until the check, without which its leaks carry no name a suppression can match. A plain run
# of the tests sets none of them, and the program then gets a desktop's environment alone.
SANITIZER_SETTINGS = ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS")
SANITIZER_REPORT = re.compile(r"ERROR: [A-Za-z]+Sanitizer|runtime error: ")


def sanitizer_settings():
    settings = {name: os.environ[name] for name in SANITIZER_SETTINGS if name in os.environ}
    if settings and os.environ.get("TP_SANITIZE_PRELOAD"):
        settings["LD_PRELOAD"] = os.environ["TP_SANITIZE_PRELOAD"]
    return settings


class Desktop:
    """One user's session: start() gives the display and the buses, launch() the program."""

    def __init__(self, program, home=None, screen="1920x1080"):
        self.program = os.path.abspath(program)
        self.screen = screen
        self.home = home or tempfile.mkdtemp(prefix="tp-acceptance-home-")
        self.owns_home = home is None
        self.runtime = tempfile.mkdtemp(prefix="tp-acceptance-run-")
        os.chmod(self.runtime, 0o700)
        self.xvfb = None
        self.former_xvfbs = []
        self.bus = None
        self.process = None
        self.display = None
        self.bus_address = None
        self.output = None

    # ---- The session ----

    def start(self):
        self._start_display()
        self._start_bus()
        self._switch_accessibility_on()
        return self

    def _start_display(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", self.screen + "x24", "+extension", "GLX",
             "+extension", "RANDR", "-noreset", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True,
            preexec_fn=_ends_with_this_process)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            raise Failure("the X server (Xvfb) did not start")
        self.display = ":" + number.decode().strip()

    def change_screen(self, screen):
        """The home taken to another screen (a laptop's, say) for the program's next start: a new X
        server of that size, the session's buses kept. The program must not be running."""
        if self.running():
            raise Failure("the screen cannot change while the program runs")
        # The former server stays until the session closes: the accessibility bus was started on it.
        self.former_xvfbs.append(self.xvfb)
        self.screen = screen
        self._start_display()
        os.environ["DISPLAY"] = self.display

    def _start_bus(self):
        self.bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1",
             "--address=unix:path=%s/bus" % self.runtime],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=self.environment(with_bus=False),
            start_new_session=True, preexec_fn=_ends_with_this_process)
        self.bus_address = self.bus.stdout.readline().decode().strip()
        if not self.bus_address:
            raise Failure("the session bus did not start")

    def _switch_accessibility_on(self):
        # A screen reader sets this property of the accessibility bus; toolkits watch it.
        subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
             "variant:boolean:true"],
            env=self.environment(), check=True, stdout=subprocess.DEVNULL, timeout=30)

    def environment(self, with_bus=True):
        """What a desktop session gives a program it starts; nothing of the tests."""
        env = {
            "HOME": self.home,
            "PATH": "/usr/local/bin:/usr/bin:/bin",
            "LANG": "C.UTF-8",
            "USER": os.environ.get("USER", "root"),
            "XDG_RUNTIME_DIR": self.runtime,
        }
        if self.display:
            env["DISPLAY"] = self.display
        if with_bus and self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        return env

    def use_in_this_process(self):
        """The accessibility client of this process talks to this session's buses."""
        os.environ["DISPLAY"] = self.display
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        os.environ["XDG_RUNTIME_DIR"] = self.runtime

    # ---- The program ----

    def launch(self, meeting_permissions=False):
        """Starts the program; meeting_permissions starts it as a user who, unlike root, is kept out
        of what the permissions of a file or folder keep out."""
        def prepare():
            _ends_with_this_process()
            if meeting_permissions:
                _meets_file_permissions()

        self.output = open(os.path.join(self.runtime, "program-output.txt"), "ab")
        self.launched_at = time.monotonic()
        self.process = subprocess.Popen([self.program], env={**self.environment(), **sanitizer_settings()},
                                        cwd=self.home, stdout=self.output, stderr=subprocess.STDOUT,
                                        preexec_fn=prepare)
        return self.process

    def running(self):
        return self.process is not None and self.process.poll() is None

    def quit(self, bound=60.0):
        """Ctrl+C in the terminal: the program saves and closes through its ordered shutdown."""
        if not self.running():
            return self.process.returncode if self.process else None
        self.process.send_signal(signal.SIGINT)
        try:
            return self.process.wait(bound)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise Failure("the program did not quit within %.0f s of Ctrl+C" % bound)

    def kill(self):
        if self.running():
            self.process.kill()
            self.process.wait()

    def close(self):
        self.kill()
        for child in (self.bus, self.xvfb, *self.former_xvfbs):
            if child and child.poll() is None:
                child.terminate()
                try:
                    child.wait(10)
                except subprocess.TimeoutExpired:
                    child.kill()
        if self.output:
            self.output.close()
        shutil.rmtree(self.runtime, ignore_errors=True)
        if self.owns_home and not os.environ.get("TP_KEEP_ACCEPTANCE_HOME"):
            shutil.rmtree(self.home, ignore_errors=True)

    # ---- What a user reads ----

    def path(self, *parts):
        return os.path.join(self.home, *parts)

    def application_log(self):
        return read_text(self.path(".local", "state", "Tessaphorine", "Tessaphorine.log"))

    def sanitizer_reports(self):
        """The sanitizer's reports the program wrote, in its output or in its log (its standard error
        once started) or the log's copy of its previous start; none when it ran uninstrumented."""
        if not sanitizer_settings():
            return []
        log = self.path(".local", "state", "Tessaphorine", "Tessaphorine.log")
        texts = (read_text(os.path.join(self.runtime, "program-output.txt")), read_text(log), read_text(log + ".1"))
        return [line for text in texts for line in text.split("\n") if SANITIZER_REPORT.search(line)]

    def data_folder(self):
        return self.path("Desktop", "MyExperiments")

    def files_in_data_folder(self, suffix):
        found = []
        for folder, _, names in os.walk(self.data_folder()):
            found += [os.path.join(folder, name) for name in names if name.endswith(suffix)]
        return sorted(found)

    # ---- Input through the X server ----

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.environment(), check=True, timeout=30)

    def resize_window(self, title, width, height):
        """Resizes the shown window whose title matches the pattern, as a user dragging its corner has
        a window manager do: a configure request through the X server."""
        self.xdotool("search", "--onlyvisible", "--name", title, "windowsize", "%@", str(width), str(height))

    def key(self, *names, hold=0.0):
        """Presses each key (xdotool names: Escape, Return, Tab, ctrl+i, Left...); a held key stays
        down for hold seconds, so that a run reading the keyboard's state sees it."""
        for name in names:
            if hold > 0:
                self.xdotool("keydown", name)
                time.sleep(hold)
                self.xdotool("keyup", name)
            else:
                self.xdotool("key", "--clearmodifiers", name)

    def type_text(self, text):
        self.xdotool("type", "--delay", "20", text)

    def screen_millimetres(self):
        """The screen's size in millimetres as the X server reports it (xdpyinfo's "dimensions")."""
        screen = Screen(self.display)
        try:
            return screen.width_mm, screen.height_mm
        finally:
            screen.close()

    def screenshot(self, x, y, width, height):
        """The screen's pixels in a rectangle, as a screenshot takes them."""
        screen = Screen(self.display)
        try:
            return Screenshot(width, height, screen.grab(x, y, width, height))
        finally:
            screen.close()

    def click_at(self, x, y, button=1, double=False):
        # One xdotool: the server takes the move and the press in the order given, so the press
        # lands where the pointer went. (Its --sync would wait for the pointer to leave where it
        # was, and when told to stay there, wait out its own time-out of 15 s.)
        self.xdotool("mousemove", str(int(x)), str(int(y)),
                     "click", *(["--repeat", "2"] if double else []), str(button))


class Screenshot:
    """The pixels of a rectangle of the screen (a 24-bit screen's four bytes a pixel, blue first):
    pixel(x, y) is (red, green, blue), y down."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data
        self.stride = len(data) // height

    def pixel(self, x, y):
        at = y * self.stride + 4 * x
        return self.data[at + 2], self.data[at + 1], self.data[at]

    def pixels(self):
        for y in range(self.height):
            for x in range(self.width):
                yield self.pixel(x, y)


class Bell:
    """The X server's bell as a user hears it, through the keyboard extension's bell notices on a
    connection of its own. The program rings it when a message waits for Escape."""

    CORE_KEYBOARD = 0x0100
    BELL_NOTIFY = 8

    def __init__(self, display):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XkbSelectEvents.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        for name in ("XSync", "XPending", "XNextEvent", "XCloseDisplay", "XkbQueryExtension"):
            getattr(x, name).argtypes = None
        self.x = x
        self.display = ctypes.c_void_p(x.XOpenDisplay(display.encode()))
        if not self.display:
            raise Failure("no connection to the X server %s to hear its bell" % display)
        answers = [ctypes.c_int() for _ in range(5)]
        if not x.XkbQueryExtension(self.display, *[ctypes.byref(i) for i in answers]):
            raise Failure("the X server has no keyboard extension to tell its bell")
        self.event_base = answers[1].value
        mask = 1 << self.BELL_NOTIFY
        x.XkbSelectEvents(self.display, self.CORE_KEYBOARD, mask, mask)
        x.XSync(self.display, 0)

    def rings(self):
        """The rings since the last call (a round trip first, so every ring the server has had is counted)."""
        self.x.XSync(self.display, 0)
        count = 0
        event = (ctypes.c_long * 24)()
        fields = ctypes.cast(event, ctypes.POINTER(ctypes.c_int))
        while self.x.XPending(self.display):
            self.x.XNextEvent(self.display, event)
            # An XkbAnyEvent: its type, then after four 8-byte fields, the extension's own type.
            if fields[0] == self.event_base and fields[10] == self.BELL_NOTIFY:
                count += 1
        return count

    def close(self):
        if self.display:
            self.x.XCloseDisplay(self.display)
            self.display = None


class XConnection:
    """A connection of its own to the X server, through Xlib; purpose says what for, in the message
    of a connection refused."""

    def __init__(self, display, purpose):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x = x
        self.display = ctypes.c_void_p(x.XOpenDisplay(display.encode()))
        if not self.display:
            raise Failure("no connection to the X server %s to %s" % (display, purpose))

    def close(self):
        if self.display:
            self.x.XCloseDisplay(self.display)
            self.display = None


class Screen(XConnection):
    """What the X server shows, as a camera pointed at the monitor would see it: regions of the root
    window. A read takes about a millisecond, so a watcher that reads in a loop sees a frame within
    about that of its arrival on the screen."""

    Z_PIXMAP = 2
    ALL_PLANES = ctypes.c_ulong(-1).value

    class _Image(ctypes.Structure):
        # The head of Xlib's XImage, up to the fields read here.
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                    ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                    ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                    ("bits_per_pixel", ctypes.c_int)]

    def __init__(self, display):
        super().__init__(display, "look at its screen")
        x = self.x
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XGetImage.restype = ctypes.POINTER(self._Image)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.POINTER(self._Image)]
        for name in ("XDisplayWidth", "XDisplayHeight", "XDisplayWidthMM", "XDisplayHeightMM"):
            getattr(x, name).argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.root = x.XDefaultRootWindow(self.display)
        self.width = x.XDisplayWidth(self.display, 0)
        self.height = x.XDisplayHeight(self.display, 0)
        self.width_mm = x.XDisplayWidthMM(self.display, 0)
        self.height_mm = x.XDisplayHeightMM(self.display, 0)

    def grab(self, left, top, width, height):
        """The region's pixels as bytes, row after row."""
        image = self.x.XGetImage(self.display, self.root, left, top, width, height, self.ALL_PLANES, self.Z_PIXMAP)
        if not image:
            raise Failure("the X server gave no image of the screen")
        try:
            return ctypes.string_at(image.contents.data, image.contents.bytes_per_line * height)
        finally:
            self.x.XDestroyImage(image)


class Keys(XConnection):
    """Key presses through XTest, sent the moment they are asked for (xdotool, a process started per
    press, comes a few milliseconds late by an amount that varies)."""

    def __init__(self, display):
        super().__init__(display, "press keys")
        x = self.x
        x.XStringToKeysym.restype = ctypes.c_ulong
        x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x.XKeysymToKeycode.restype = ctypes.c_ubyte
        x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xtest = ctypes.CDLL("libXtst.so.6")
        self.xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

    def press(self, name, down):
        """Presses (down) or releases the key of that X name ("Right", "y"); answers when the server
        took it: between the request and the server's answer to the round trip after it."""
        code = self.x.XKeysymToKeycode(self.display, self.x.XStringToKeysym(name.encode()))
        if not code:
            raise Failure("the X server has no key %r" % name)
        sent = time.monotonic()
        self.xtest.XTestFakeKeyEvent(self.display, code, 1 if down else 0, 0)
        self.x.XSync(self.display, 0)
        return (sent + time.monotonic()) / 2.0


# ---- What the cases of every topic share: the demos by name, the log's readability, the way to a
# subject and through a session, and the wizard's experiments ----

DEMOS = {
    "staircase": "Demo - Gabor detection, staircase",
    "constant": "Demo - Orientation discrimination, constant stimuli",
    "bayesian": "Demo - Gabor detection, Bayesian",
    "dots": "Demo - Motion direction, random dots",
    "plates": "Demo - Colour plates",
    "plaid": "Demo - Plaid detection, yes/no",
    "adjustment": "Demo - Contrast adjustment",
}


# What a log line a user reads never holds: a null, an empty slot (a pair of brackets or quotes with
# nothing between them, a list with an empty item), or a warning that one of the program's own
# variables was missing.
UNREADABLE_LOG_LINES = (
    ("a null", re.compile(r"\(null\)")),
    ("an empty slot", re.compile(r"\(\)|\[\]|''|: ,|, ,|, \)")),
    ("a warning about the program's own variable", re.compile(r"Warning in setVariable: \[[A-Z]+\] did not exist")),
)


def check_log_reads(text, whose):
    """Every line of the log says what it is about: none holds what UNREADABLE_LOG_LINES lists."""
    found = ["%s: %r" % (what, line) for line in text.split("\n") for what, pattern in UNREADABLE_LOG_LINES
             if pattern.search(line)]
    check(not found, "%s holds %d lines a user cannot read:\n%s" % (whose, len(found), "\n".join(found[:20])))


def ready_with_subject(user, subject="Ada"):
    user.attach()
    user.finish_setup_assistant()
    user.make_subject_and_group(subject)


def run_session(user, key, answer, subject="Ada"):
    """Runs the demo through Run and the session sheet, answered by the observer, and waits for its
    own data file (a session before it keeps its files); answers that file's path."""
    import observers
    known = set(user.desktop.files_in_data_folder(".ltspx"))
    known_data = set(user.desktop.files_in_data_folder(".dtspx"))
    user.select_in_outline(DEMOS[key])
    user.start_run(subject)

    def log_path():
        return user.newest(".ltspx", besides=known)

    with observers.LogReadingObserver(user.desktop, log_path, answer) as observer:
        data_path = user.wait_for_session_end(bound=400.0, known=known_data)
    if observer.error:
        raise observer.error
    say("%d answers given; data file %s" % (observer.answers, os.path.relpath(data_path, user.desktop.home)))
    log = read_text(log_path())
    check("Error in Method" not in log and "aborted due to" not in log and "stopped by the user" not in log,
          "the session did not end by itself:\n" + log[-3000:])
    check_log_reads(log, "the session log")
    events = user.newest(".rtspx")
    check(events and os.path.getsize(events) > 0, "no events report beside the data file")
    return data_path


def run_demo(user, key, answer, subject="Ada"):
    """Runs the demo for a new subject, answered by the observer; answers the data file's contents."""
    from user import read_data_file

    ready_with_subject(user, subject)
    data = read_data_file(run_session(user, key, answer, subject))

    # The analysis window lists the session; exported as text, it holds the run's events.
    row = user.analysis_session_row(subject)
    user.click(row)
    exported = user.export_selected_session_as_text()
    text = read_text(exported)
    say("exported %s (%d bytes)" % (os.path.relpath(exported, user.desktop.home), len(text)))
    check(text.startswith("TESSAPHORINE SESSION DATA"), "the exported text has no header: %r" % text[:80])
    check(DEMOS[key] in text, "the exported text does not name the experiment")
    return data


def right_at_first(trials):
    """A judgement right for the first trials, then always wrong: an observer who stops seeing."""
    judged = [0]

    def right(level):
        judged[0] += 1
        return judged[0] <= trials

    return right


def restart(user, switch_on=None):
    """Quits the program and starts it again, past the calibration reminder of a second start; the
    user default switch_on (a feature's key) is switched on in between."""
    check(user.desktop.quit() == 0, "the program did not quit cleanly")
    if switch_on:
        user.switch_on_user_default(switch_on)
    user.desktop.launch()
    user.attach()
    user.skip_calibration_reminder()


def restart_and_read_recovery(user, trials):
    """Starts the program again and reads the alert of the sessions it recovered, which must name the
    trials kept; answers OK. Returns the alert's text."""
    user.desktop.launch()
    user.attach()
    alert = user.alert_with("were recovered", bound=60.0)
    told = user.alert_text(alert)
    say("the next start said: " + told.replace("\n", " / "))
    check("%d trials" % trials in told, "the recovery alert does not name %d trials" % trials)
    user.click_button(alert, "OK")
    return told


def stop_session_at_question(user, seed, stop_after):
    """Runs the staircase demo for Ada and stops it with Escape in the trial after stop_after answers;
    answers the keep question's alert."""
    import observers
    user.select_in_outline(DEMOS["staircase"])
    user.start_run("Ada")
    answer = observers.two_interval_observer("Contrast", "Contrast", observers.weibull_judgement(5.0, 3.0, 0.5, seed))
    with observers.LogReadingObserver(user.desktop, lambda: user.newest(".ltspx"), answer,
                                      stop_after=stop_after) as observer:
        alert = user.alert_with("Would you like to keep the Session data?", bound=300.0)
    check(observer.stopped, "the observer never stopped the session")
    return alert


def keep_picture(shot, name):
    """Keeps the screenshot as <name>.png in the folder TP_PICTURES names, when it names one."""
    import struct
    import zlib
    folder = os.environ.get("TP_PICTURES")
    if not folder:
        return
    rows = b"".join(b"\0" + bytes(c for x in range(shot.width) for c in shot.pixel(x, y)) for y in range(shot.height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", shot.width, shot.height, 8, 2, 0, 0, 0)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + ".png"), "wb") as handle:
        handle.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
                     + chunk(b"IEND", b""))


# The luminance of a pixel's gun values under the default calibration (the primaries and white
# of its "Trinitron" chromaticities): the second row of its RGB to XYZ matrix.
LUMINANCE_WEIGHTS = (0.24448, 0.67224, 0.08328)


# The trials a method's skeleton runs, whatever the observer answers: a first try of a minute or so.
WIZARD_TRIALS = {"Bayesian": 35, "Constant Stimuli": 30}


# The keys the wizard names for the keyboard, and how many of them answer each procedure.
WIZARD_KEYS = ("left_arrow", "right_arrow", "up_arrow")


WIZARD_ANSWERS = {"n-Forced Choice": 2, "Discrimination": 2, "Yes/No": 3, "Adjustment": 3}


def wizard_experiments(user, table, watch=None, ready=ready_with_subject):
    """Each experiment of the table made through the wizard's sheet, then run as made by an observer at
    chance (run_wizard_experiment). ready brings the program to a subject to run with. Returns the
    last session's log."""
    ready(user)
    log = None
    for seed, (name, method, procedure, stimulus, interleaving, conditional) in enumerate(table):
        say("%s: %s, %s, %s%s%s" % (name, method, procedure, stimulus, ", interleaved" if interleaving else "",
                                   ", bound" if conditional else ""))
        user.make_wizard_experiment(name, method, procedure, stimulus, interleaving, conditional)
        log = run_wizard_experiment(user, name, method, procedure, seed, watch)
    check_log_reads(user.desktop.application_log(), "the application log")
    return log


def run_wizard_experiment(user, name, method, procedure, seed=0, watch=None):
    """A wizard experiment of the outline run as made by an observer at chance: it ends by itself,
    with its trials in its data file (as many as its method's skeleton runs), the keys the wizard
    named, no error, and the display's "Default" calibration. Its session log says what each line is
    about. watch, when given, wraps the observer's answer function and so sees the session's lines
    first. Returns the session's log."""
    import observers
    from user import measured, read_data_file, records

    # The files of the sessions before this one.
    known = {suffix: user.desktop.files_in_data_folder(suffix) for suffix in (".dtspx", ".ltspx")}

    def session_log():
        fresh = [f for f in user.desktop.files_in_data_folder(".ltspx") if f not in known[".ltspx"]]
        return max(fresh, key=os.path.getmtime) if fresh else None

    user.select_in_outline(name)
    started = time.monotonic()
    user.start_run("Ada")
    keys = WIZARD_KEYS[:WIZARD_ANSWERS[procedure]]
    answer = observers.chance_observer(keys, seed + 1)
    with observers.LogReadingObserver(user.desktop, session_log, watch(answer) if watch else answer) \
            as observer:
        data_path = user.wait_for_session_end(bound=400.0, known=known[".dtspx"])
    if observer.error:
        raise observer.error
    log = read_text(session_log())
    check("stopped by the user" not in log and "aborted due to" not in log,
          "%s did not end by itself:\n%s" % (name, log[-3000:]))
    errors = [line for line in log.split("\n") if line.startswith("Error")]
    check(not errors, "%s logged errors: %s" % (name, errors[:5]))
    check("Response for interval # 1: left_arrow" in log, "%s does not answer with the keys its hint names" % name)
    check("\nCalibration: Default\n" in log, "%s did not run with the display's Default calibration" % name)
    check_log_reads(log, "%s's session log" % name)
    data = read_data_file(data_path)
    trials = [r for r in records(data) if isinstance(r, dict) and r.get("MethodName") == procedure]
    check(trials, "%s: no record of its procedure in %s" % (name, data_path))
    answered_trials = sum(len(measured(r, "Response")) for r in trials)
    if method in WIZARD_TRIALS:
        check(answered_trials == WIZARD_TRIALS[method],
              "%s ran %d trials, not %d" % (name, answered_trials, WIZARD_TRIALS[method]))
    say("  %d trials, %d answers in %.0f s; %s" % (answered_trials, observer.answers, time.monotonic() - started,
                                                 os.path.relpath(data_path, user.desktop.home)))
    return log


# ---- The display's size and field of view, wherever the user reads them ----

def subtended(length, distance):
    """The angle in degrees a length subtends, centred on the line of sight, at the distance."""
    return 2.0 * math.degrees(math.atan(length / 2.0 / distance))


def written_as(text, exact):
    """Whether a figure written with its own decimals is the exact one: off by at most half its last
    digit (and what a float's last bits give). "346.999512" is not 347, "18.47" is not 18.4604."""
    found = re.fullmatch(r"\s*-?\d+(?:\.(\d*))?\s*", text or "")
    return bool(found) and abs(float(text) - exact) <= 0.5 * 10.0 ** -len(found.group(1) or "") + 1e-4


def display_figures_of_log(log):
    """The session log's set-up summary: its pixel, field of view and viewing distance, by figure."""
    pixel = re.search(r"Resolution: \d+ x \d+ pixels, Pixel Size: ([0-9.]+) mm \(([0-9.]+) arcmin\)", log)
    view = re.search(r"Field of View: ([0-9.]+) x ([0-9.]+) deg, Viewing distance: (\d+) mm", log)
    check(pixel and view, "the session log gives no display geometry:\n%s" % log[:3000])
    return {"pixel": pixel.group(1), "pixel arcmin": pixel.group(2), "horizontal": view.group(1),
            "vertical": view.group(2), "distance": view.group(3)}


def display_figures_of_data(path):
    """The session data file's display keys, by figure."""
    from user import read_data_file
    experiment = read_data_file(path).get("Experiment", {}).get("Properties", {})
    keys = {"width": "DisplayWidthMM", "height": "DisplayHeightMM", "distance": "DisplayViewingDistance",
            "horizontal": "FOVWidthDeg", "vertical": "FOVHeightDeg"}
    return {figure: str(experiment.get(key, "")) for figure, key in keys.items()}


def report_text(path):
    """A saved report's text as a reader takes it in: its tags gone, its entities read, its spaces one."""
    import html
    return re.sub(r"\s+", " ", html.unescape(re.sub(r"<[^>]*>", " ", read_text(path))))


def display_figures_of_report(path):
    """The saved report's sentence on the viewing distance, the field of view and a pixel, by figure."""
    text = report_text(path)
    view = re.search(r"viewed the display from (\d+) mm, at which it covered ([0-9.]+) \u00d7 ([0-9.]+) degrees "
                     r"of visual angle; one pixel subtended ([0-9.]+) seconds of arc", text)
    check(view, "the report does not say what the display covered:\n%s" % text[text.find("Apparatus"):][:2000])
    return {"distance": view.group(1), "horizontal": view.group(2), "vertical": view.group(3),
            "pixel arcsec": view.group(4)}


def check_display_figures(desktop, places, size_mm=None):
    """The screen's size (size_mm, or as the X server reports it), and the field of view it subtends
    at the viewing distance the places give, read alike in every place: each figure as written there
    is the exact one to its last digit. places: (what, figures by name) pairs."""
    width_mm, height_mm = size_mm or desktop.screen_millimetres()
    pixels = int(desktop.screen.split("x")[0])
    for what, figures in places:
        say("  %s: %s" % (what, ", ".join("%s %s" % item for item in sorted(figures.items()))))
    distances = [figures.get("distance", "") for _, figures in places]
    check(all(re.fullmatch(r"\d+(\.\d*)?", d) for d in distances) and len({float(d) for d in distances}) == 1,
          "the places give the viewing distances %s" % distances)
    distance = float(distances[0])
    horizontal, vertical = subtended(width_mm, distance), subtended(height_mm, distance)
    exact = {"width": width_mm, "height": height_mm, "distance": distance, "horizontal": horizontal,
             "vertical": vertical, "pixel": width_mm / pixels, "pixel arcmin": 60.0 * horizontal / pixels,
             "pixel arcsec": 3600.0 * horizontal / pixels}
    say("on the %s screen of %g x %g mm at %g mm: %.4f x %.4f deg" % (desktop.screen, width_mm, height_mm,
                                                                      distance, horizontal, vertical))
    for what, figures in places:
        wrong = ["%s %r (exactly %.6f)" % (figure, text, exact[figure]) for figure, text in sorted(figures.items())
                 if not written_as(text, exact[figure])]
        check(not wrong, "%s on the %s screen reads %s" % (what, desktop.screen, ", ".join(wrong)))


def check_display_everywhere(user, experiment, log, preferences=None, report=False, size_mm=None):
    """After a session of the experiment: the screen's size and field of view read alike
    (check_display_figures) in the Display preferences (or the page read at the set-up), the
    experiment's sheet, the session's log and data file and, with report, its report saved as HTML."""
    places = [("the Display preferences", preferences or user.display_preferences()),
              ("%s's sheet" % experiment, user.experiment_display_sheet(experiment)),
              ("the session log", display_figures_of_log(log)),
              ("the data file", display_figures_of_data(user.newest(".dtspx")))]
    if report:
        places.append(("the saved report", display_figures_of_report(
            user.save_report_as_html(experiment, "%s report.html" % experiment))))
    check_display_figures(user.desktop, places, size_mm)


def check(condition, message):
    if not condition:
        raise Failure(message)


def say(text):
    print(text, flush=True)


def digest(path):
    with open(path, "rb") as handle:
        return hashlib.sha256(handle.read()).hexdigest()


def read_text(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as handle:
            return handle.read()
    except OSError:
        return ""


def lines_matching(text, pattern):
    return [m for m in re.finditer(pattern, text, re.MULTILINE)]
