"""Simulated observers: each reads the session's log as it grows, as an experimenter watching it
would, and answers the run through the keyboard of the X server. An answer function takes the new
lines and names the key to press now (or None); its choices are drawn from a generator of its own,
so a seed replays them."""

import math
import random
import re
import threading
import time

PRESENTATION_STARTS = "Running 1 events in stimulation loop"
READY = "Initialization took"
# The title the run logs once its start message has gone, and with it that message's ring.
PAST_START = "RUN-TIME"
ENDED = re.compile(r"Experiment (ended|aborted|stopped)")
# The line the run logs with each message that waits for Escape on the stimulus screen.
MESSAGE_SHOWN = re.compile(r'^Waiting for Escape under the message "(.*)"$')

# xdotool's names of the keys the procedures name.
KEY_NAMES = {"left_arrow": "Left", "right_arrow": "Right", "up_arrow": "Up", "down_arrow": "Down",
             "space": "space"}


def number_after(pattern, line):
    match = pattern.search(line)
    return float(match.group(1)) if match else None


def read_level(pattern, lines, state):
    """Keeps the last level the lines report in state["level"]; answers whether a presentation began."""
    began = False
    for line in lines:
        v = number_after(pattern, line)
        if v is not None:
            state["level"] = v
        began = began or line == PRESENTATION_STARTS
    return began


def weibull(level, alpha, beta, guess):
    return guess + (1.0 - guess) * (1.0 - math.exp(-math.pow(max(level, 0.0) / alpha, beta)))


def weibull_judgement(alpha, beta, guess, seed):
    draw = random.Random(seed)
    return lambda level: draw.random() < weibull(abs(level), alpha, beta, guess)


def two_interval_observer(level_name, report_key, right):
    """Two intervals, the target in one: from the first interval's stimulus report the observer knows
    where the target was, and answers after the second, right or wrong as judged ("j" first, "k"
    second)."""
    level_line = re.compile(r"^\t\[%s\] = ([-0-9.e]+)$" % re.escape(level_name))
    value = re.compile(r'^\s+"?%s"? = ([-0-9.e]+);$' % re.escape(report_key))
    state = {"level": 0.0, "shown": [], "started": 0}

    def answer(lines):
        key = None
        for line in lines:
            v = number_after(level_line, line)
            if v is not None:
                state.update(level=v, shown=[], started=0)
                continue
            v = number_after(value, line)
            if v is not None:
                state["shown"].append(v)
            elif line == PRESENTATION_STARTS:
                state["started"] += 1
                if state["started"] == 2 and len(state["shown"]) == 1:
                    first = state["shown"][0] != 0.0
                    key = "j" if first == right(state["level"]) else "k"
        return key

    return answer


def yes_no_observer(probability, yes, no, seed):
    """One presentation per trial at the constant-stimuli level: yes with the probability given."""
    current = re.compile(r"current level = ([-0-9.e]+),")
    draw = random.Random(seed)
    state = {"level": 0.0}

    def answer(lines):
        if not read_level(current, lines, state):
            return None
        return yes if draw.random() < probability(state["level"]) else no

    return answer


def counted_yes_no(yes_counts, yes, no):
    """A yes/no observer of the constant-stimuli demos who says yes to as many of each level's
    trials as yes_counts gives for the level (by its value rounded to a whole number), the first of
    them as they come, whatever order the run draws the levels in."""
    current = re.compile(r"current level = ([-0-9.e]+),")
    state = {"level": 0.0}
    seen = {}

    def answer(lines):
        if not read_level(current, lines, state):
            return None
        level = int(round(state["level"]))
        count = seen.get(level, 0)
        seen[level] = count + 1
        return yes if count < yes_counts[level] else no

    return answer


def digit_typer(seed):
    """Types a digit at random while each plate is shown."""
    draw = random.Random(seed)

    def answer(lines):
        return str(draw.randint(0, 9)) if PRESENTATION_STARTS in lines else None

    return answer


def at_chance(seed):
    """A judgement that is right or wrong by a coin's toss, whatever the level: an observer who cannot
    see the stimulus."""
    draw = random.Random(seed)
    return lambda level: draw.random() < 0.5


def never_right(level):
    return False


def random_keys(keys, seed):
    """One of the keys at random at each presentation: an observer answering at chance."""
    draw = random.Random(seed)

    def answer(lines):
        return draw.choice(keys) if PRESENTATION_STARTS in lines else None

    return answer


def adjuster(target):
    """Raises a level below the target and lowers one above it; ends after the fourth turn."""
    adjusted = re.compile(r"^Adjustment\(0\): \[Contrast\] = ([-0-9.e]+)$")
    state = {"level": 0.0, "last": 0, "turns": 0}

    def answer(lines):
        if not read_level(adjusted, lines, state):
            return None
        if state["turns"] >= 4:
            return "space"
        direction = 1 if state["level"] < target else -1
        if state["last"] and direction != state["last"]:
            state["turns"] += 1
        state["last"] = direction
        return "up_arrow" if direction > 0 else "down_arrow"

    return answer


def chance_observer(keys, seed):
    """At chance: one of the keys, drawn at random, while each presentation is shown (a composed
    stimulus presents several records at once)."""
    starts = re.compile(r"^Running \d+ events in stimulation loop$")
    draw = random.Random(seed)

    def answer(lines):
        return draw.choice(keys) if any(starts.match(line) for line in lines) else None

    return answer


def new_log_lines(log_path, state):
    """The whole lines the log (whose path log_path() gives, once there is one) gained since the
    offset kept in state, which moves past them."""
    path = log_path()
    if not path:
        return []
    try:
        with open(path, encoding="utf-8", errors="replace") as handle:
            handle.seek(state["offset"])
            text = handle.read()
    except OSError:
        return []
    complete = text[:text.rfind("\n") + 1]
    state["offset"] += len(complete.encode("utf-8"))
    return complete.split("\n")[:-1]


class ObserverThread:
    """An observer that works on a thread of its own while the case waits: started and stopped as a
    context; an exception of the thread is kept in error for the case to report."""

    def __init__(self, desktop, log_path):
        self.desktop = desktop
        self.log_path = log_path
        self.error = None
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self._run, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stop.set()
        self.thread.join(10)


class ScreenWatchingObserver(ObserverThread):
    """An observer that watches the screen and presses keys through connections of its own to the X
    server, opened for its thread's life: the subclass's _observe(screen, keys) does the watching."""

    def _run(self):
        from desktop import Keys, Screen
        screen = keys = None
        try:
            screen = Screen(self.desktop.display)
            keys = Keys(self.desktop.display)
            self._observe(screen, keys)
        except Exception as error:  # the case reports it
            self.error = error
        finally:
            for connection in (screen, keys):
                if connection:
                    connection.close()


class ScreenTimedObserver(ScreenWatchingObserver):
    """A subject told to answer a set time after the stimulus appears. Once the log reports a trial's
    level, it watches a band of the screen beside the fixation point (where the stimulus will be and
    nothing else is drawn in the meantime) until the band changes: the stimulus is on the screen.
    Then it presses the key that key_for(level) names at the trial's delay (delays in turn, seconds)
    and keeps, per trial, the delay it actually gave: from the stimulus's arrival on the screen to the
    press. The LogReadingObserver beside it starts and ends the run."""

    LEVEL = re.compile(r"current level = ([-0-9.e]+),")
    HOLD = 0.1
    # Beyond this the stimulus did not come: the observer answers anyway, untimed, so the run goes on.
    NO_STIMULUS = 5.0

    def __init__(self, desktop, log_path, key_for, delays):
        super().__init__(desktop, log_path)
        self.key_for = key_for
        self.delays = delays
        self.given = []        # per trial: seconds from the stimulus's arrival to the press, or None
        self.grab_periods = []  # per trial: how long the read of the screen that saw the stimulus took

    def _observe(self, screen, keys):
        state = {"offset": 0}
        band = (screen.width // 2 - 240, screen.height // 2 - 240, 480, 200)
        while not self.stop.is_set():
            level = None
            for line in new_log_lines(self.log_path, state):
                v = number_after(self.LEVEL, line)
                if v is not None:
                    level = v
            if level is None:
                time.sleep(0.002)
                continue
            self._answer(screen, keys, band, level)

    def _answer(self, screen, keys, band, level):
        delay = self.delays[len(self.given) % len(self.delays)]
        blank = screen.grab(*band)
        before = time.monotonic()
        gave_up = before + self.NO_STIMULUS
        while not self.stop.is_set():
            shown = screen.grab(*band)
            after = time.monotonic()
            if shown != blank:
                break
            if after > gave_up:
                self.given.append(None)
                self.grab_periods.append(None)
                self._press(keys, self.key_for(level))
                return
            before = after
        else:
            return
        # The stimulus arrived between the end of the read before and the end of this one.
        arrived = (before + after) / 2.0
        target = arrived + delay
        while time.monotonic() < target - 0.003:
            time.sleep(0.001)
        while time.monotonic() < target:
            pass
        pressed = self._press(keys, self.key_for(level))
        self.given.append(pressed - arrived)
        self.grab_periods.append(after - before)

    def _press(self, keys, name):
        pressed = keys.press(KEY_NAMES.get(name, name), True)
        time.sleep(self.HOLD)
        keys.press(KEY_NAMES.get(name, name), False)
        return pressed


class LogReadingObserver(ObserverThread):
    """Reads the log file that log_path() names (it may appear late) and answers through desktop's
    keyboard: Escape once the run is ready, the answer function's keys while trials run, the
    pending key again when a trial keeps waiting, and Escape when the bell rings for the closing
    message (or, should it not be heard, when nothing has happened for a while). closing_message
    keeps what the stimulus screen said at the end, as the log gives it; at_closing, when given, is
    called while that message is shown, before the Escape that ends it."""

    def __init__(self, desktop, log_path, answer, hold=0.15, stop_after=None, at_closing=None):
        super().__init__(desktop, log_path)
        self.answer = answer
        self.hold = hold
        # With stop_after, the experimenter stops the session with Escape in the presentation that
        # follows that many answers.
        self.stop_after = stop_after
        self.stopped = False
        self.answers = 0
        self.ended = False
        self.closing_message = None
        self.at_closing = at_closing

    def _press(self, name):
        self.desktop.key(KEY_NAMES.get(name, name), hold=self.hold)

    def _close(self):
        """The Escape that ends the closing message, after what the case does while it is shown."""
        if self.at_closing:
            self.at_closing()
            self.at_closing = None
        self.ended = True
        self._press("Escape")

    def _lines(self):
        path = self.log_path()
        if not path:
            return []
        try:
            with open(path, encoding="utf-8", errors="replace") as handle:
                return handle.read().split("\n")
        except OSError:
            return []

    def _run(self):
        from desktop import Bell
        bell = None
        try:
            bell = Bell(self.desktop.display)
            self._observe(bell)
        except Exception as error:  # the case reports it
            self.error = error
        finally:
            if bell:
                bell.close()

    def _observe(self, bell):
        seen = 0
        started = False
        # The start message rings too: only a ring after the run has gone past it is the closing one.
        past_start = False
        pending = None
        nudged = False
        quiet_since = time.monotonic()
        while not self.stop.is_set():
            rang = bell.rings()
            if past_start and rang:
                self._close()
                quiet_since = time.monotonic()
            lines = self._lines()
            # The last piece may be a line still being written.
            complete = lines[:-1]
            if len(complete) > seen:
                added = complete[seen:]
                seen = len(complete)
                quiet_since = time.monotonic()
                nudged = False
                if not started and any(READY in line for line in added):
                    started = True
                    self._press("Escape")
                    continue
                if started and not past_start and PAST_START in added:
                    past_start = True
                    bell.rings()
                # The closing message is up: the bell rung with it brings the Escape.
                shown = [m.group(1) for m in map(MESSAGE_SHOWN.match, added) if m]
                if past_start and shown and ENDED.search(shown[-1]):
                    self.closing_message = shown[-1]
                if (started and self.stop_after is not None and not self.stopped
                        and self.answers >= self.stop_after and PRESENTATION_STARTS in added):
                    self.stopped = True
                    self._press("Escape")
                    continue
                key = self.answer(added) if started and not self.stopped else None
                if key:
                    pending = key
                    self.answers += 1
                    time.sleep(0.05)
                    self._press(key)
            else:
                quiet = time.monotonic() - quiet_since
                if started and pending and quiet > 2.0 and not nudged and not self.stopped:
                    # A trial still waiting for its answer did not see the press: once more.
                    nudged = True
                    self._press(pending)
                elif started and quiet > 15.0:
                    # Nothing has happened for long and no ring was heard: the closing message
                    # waits for Escape. (Sooner, Escape could land in a trial of a loaded machine.)
                    if self.closing_message is not None:
                        self._close()
                    else:
                        self._press("Escape")
                    quiet_since = time.monotonic()
            time.sleep(0.02)
