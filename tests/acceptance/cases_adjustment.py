"""Acceptance cases of the adjustment demo answered by a subject whose short taps are timed from what
the screen shows: late in the patch or just after it went, where a tap is easiest to miss, and the
data file must hold each one."""

import re
import time

import observers
from desktop import check, read_text, say
from sessions import DEMOS, ready_with_subject

# The demo's patch is a vertical grating at the middle of the screen; this strip crosses its
# stripes right of the fixation mark, which stays out of it.
PATCH_STRIP = (12, -3, 90, 6)


class PatchTimedAdjuster(observers.ScreenWatchingObserver):
    """An adjusting subject who taps each key briefly at a moment timed from the patch on the screen:
    for each trial the log names the contrast shown; the subject watches the patch come and go and
    taps, at the trial's moment in turn (("on", s): s seconds after the patch appeared; ("off", s): s
    seconds after it went), Up while the contrast is below the target and space at or above it. A
    trial that goes on waiting after the tap (no next contrast within WAIT seconds) lost it: the
    subject taps once more. presses keeps, per tap, the contrast of its trial, the key, the moment
    given (seconds after the patch came or went, None when it was not seen) and whether the run
    went on after it."""

    LEVEL = re.compile(r"^Adjustment\(0\): \[Contrast\] = ([-0-9.e]+)$")
    HOLD = 0.02
    NO_PATCH = 5.0
    WAIT = 3.0

    def __init__(self, desktop, log_path, target, moments):
        super().__init__(desktop, log_path)
        self.target = target
        self.moments = moments
        self.presses = []  # [contrast, key, (event, seconds) or None, answered]

    def _observe(self, screen, keys):
        state = {"offset": 0}
        left, top, width, height = PATCH_STRIP
        strip = (screen.width // 2 + left, screen.height // 2 + top, width, height)
        waiting = None
        while not self.stop.is_set():
            level = None
            for line in observers.new_log_lines(self.log_path, state):
                match = self.LEVEL.match(line)
                if match:
                    level = float(match.group(1))
                elif observers.ENDED.search(line):
                    waiting = None
            if level is not None:
                waiting = None
                self._answer(screen, keys, strip, level)
                waiting = time.monotonic() + self.WAIT
            elif waiting is not None and time.monotonic() > waiting:
                # The trial still waits: the tap was not taken.
                last = self.presses[-1]
                last[3] = False
                self.presses.append([last[0], last[1], None, True])
                self._tap(keys, last[1])
                waiting = time.monotonic() + self.WAIT
            else:
                time.sleep(0.002)

    def _changed_from(self, screen, strip, before, bound):
        """The first read of the strip that differs from before and when it was made; Nones after bound."""
        end = time.monotonic() + bound
        while not self.stop.is_set() and time.monotonic() < end:
            now = screen.grab(*strip)
            if now != before:
                return now, time.monotonic()
        return None, None

    def _answer(self, screen, keys, strip, level):
        key = "space" if level >= self.target else "Up"
        event, delay = self.moments[len(self.presses) % len(self.moments)]
        blank = screen.grab(*strip)
        shown, came = self._changed_from(screen, strip, blank, self.NO_PATCH)
        went = None
        if shown is not None and event == "off":
            _, went = self._changed_from(screen, strip, shown, self.NO_PATCH)
        if self.stop.is_set():
            return
        seen = came if event == "on" else went
        target = (seen or time.monotonic()) + delay
        while time.monotonic() < target:
            time.sleep(0.0005)
        pressed = self._tap(keys, key)
        self.presses.append([level, key, (event, pressed - seen) if seen else None, True])

    def _tap(self, keys, key):
        pressed = keys.press(key, True)
        time.sleep(self.HOLD)
        keys.press(key, False)
        return pressed


# The moments of the taps in turn: late in the patch's 0.3 s, and just after it went.
MOMENTS = (("on", 0.22), ("on", 0.26), ("on", 0.29), ("off", 0.0), ("off", 0.04))
TARGET = 12.0
STEP = 1.2  # the demo's relative step of 20 %


def taps_timed_from_the_patch(user):
    """The adjustment demo tapped up to a contrast of 12 %, then confirmed with space, every tap
    short and late in the patch or just after it: each tap is a trial of the data file, in the
    order tapped; none leaves the run waiting; the setting is the contrast confirmed."""
    from user import read_data_file, record_named

    ready_with_subject(user)
    user.select_in_outline(DEMOS["adjustment"])
    user.start_run("Ada")
    log_path = lambda: user.newest(".ltspx")  # noqa: E731
    with observers.LogReadingObserver(user.desktop, log_path, lambda lines: None) as starter, \
            PatchTimedAdjuster(user.desktop, log_path, TARGET, MOMENTS) as subject:
        data_path = user.wait_for_session_end(bound=400.0)
    for error in (starter.error, subject.error):
        if error:
            raise error
    log = read_text(log_path())
    record = record_named(read_data_file(data_path), "Adjustment")
    shown = record.get("Threshold", {}).get("Data", [])
    threshold = {k: v for k, v in record.get("Threshold", {}).items() if k != "Data"}
    for contrast, key, moment, answered in subject.presses:
        when = "%s %+.0f ms" % (moment[0], 1000 * moment[1]) if moment else "again"
        say("  contrast %6.3f: %-5s tapped %-12s %s" % (contrast, key, when, "taken" if answered else "LOST"))
    say("the data file's contrasts: %s" % ", ".join("%.3f" % v for v in shown))
    say("the data file concludes: %s" % threshold)
    lost = [p for p in subject.presses if not p[3]]
    check(not lost, "%d of %d taps were lost, the run waiting for another: %s"
          % (len(lost), len(subject.presses), lost))
    check(len(shown) == len(subject.presses),
          "%d taps, %d trials in the data file" % (len(subject.presses), len(shown)))
    for before, after in zip(shown, shown[1:]):
        check(abs(after - before * STEP) < 1e-3 * after, "an Up from %.3f gave %.3f" % (before, after))
    confirmed = [p[0] for p in subject.presses if p[1] == "space"]
    check(len(confirmed) == 1 and threshold.get("Reached") is True and threshold.get("Ending") == "Confirmed"
          and abs(float(threshold.get("Mean", 0.0)) - confirmed[0]) < 1e-4,
          "the space at %s is not the data file's setting %s" % (confirmed, threshold))
    check("No response given" not in log, "the session log has a trial without an answer")


CASES = {"adjustment-taps-timed-from-the-patch": taps_timed_from_the_patch}
