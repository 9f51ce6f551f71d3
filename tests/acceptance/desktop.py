"""A user's desktop for the built program: an empty home, a plain X server of its own (Xvfb), a
session bus with the accessibility bus switched on the way a screen reader switches it on, and the
program started as ./run starts it. Everything the cases do goes through the X server (XTest, by
xdotool) or the accessibility bus; everything they read is what a user could read: windows and
their controls, the files in the home, the log."""

import ctypes
import hashlib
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


# ---- What a case checks, says and reads ----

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
