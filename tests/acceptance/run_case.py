#!/usr/bin/python3
"""One acceptance case: the built program started as ./run starts it, in an empty home on a plain
X server of its own, used from outside as a user would, its files read back.

    run_case.py PROGRAM CASE

Prints what it did and "1 passed, 0 failed" or "0 passed, 1 failed" at its end; exits non-zero on
failure. Setting TP_KEEP_ACCEPTANCE_HOME keeps the home for a look afterwards."""

import math
import os
import re
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop import Desktop, Failure, check, digest, read_text, say, wait_for  # noqa: E402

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


# ---- Cases ----

def first_start(user):
    """A new account: the set-up assistant, whose Quit… ends the program and keeps nothing, so that
    the next start opens the assistant again; finished, the designer with the seven demos in
    Storage."""
    import plistlib
    import subprocess
    started = user.desktop.launched_at

    def mapped():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=user.desktop.environment(),
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        return found.stdout.strip()

    wait_for("the program's first window", mapped, step=0.01)
    say("the first window was mapped %.2f s after the program's start" % (time.monotonic() - started))
    user.attach()
    say("the program was on the accessibility bus %.2f s after its start" % (time.monotonic() - started))

    assistant = user.dialog("Setup Assistant", 60.0)
    user.click_button(assistant, "Next", role=("check box", "push button"))
    user.click_button(assistant, "Quit…", role=("check box", "push button"))
    question = user.alert_with("No setup information (Preferences & Calibration) will be saved")
    say("the question reads %r" % user.alert_text(question))
    user.click_button(question, "Quit")
    wait_for("the program to end after Quit", lambda: not user.desktop.running(), bound=60.0)
    check(user.desktop.process.returncode == 0, "Quit ended the program with %s" % user.desktop.process.returncode)
    preferences = user.desktop.path(".config", "com.morrowfield.Tessaphorine.plist")
    if os.path.exists(preferences):
        with open(preferences, "rb") as handle:
            check("version" not in plistlib.load(handle), "the quit set-up is kept as done")

    user.desktop.launch()
    user.attach()
    user.finish_setup_assistant()
    user.open_storage()
    names = user.outline_names()
    for demo in DEMOS.values():
        check(demo in names, "%r is not in Storage; the outline shows %s" % (demo, names))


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


def demo_staircase(user):
    import observers
    from user import measured, number_in, record_named
    data = run_demo(user, "staircase", observers.two_interval_observer(
        "Contrast", "Contrast", observers.weibull_judgement(5.0, 3.0, 0.5, 1)))
    mean = number_in(record_named(data, "Staircase"), "Threshold", "Mean")
    say("staircase threshold %s" % mean)
    # A 2-down 1-up staircase converges near 70.7 % correct: about 4 % contrast for this observer.
    check(mean is not None and 2.0 < mean < 8.0, "staircase threshold %s outside 2..8" % mean)
    check(len(measured(record_named(data, "Two intervals"), "Response")) >= 8, "fewer than 8 trials")


def demo_constant(user):
    import observers
    from user import data_of, measured, number_in, record_named
    guesses = {}

    def sees(tilt):
        # Sees tilts from 2 degrees on; below, right and wrong in turn whatever order they come in.
        guesses[tilt] = guesses.get(tilt, 0) + 1
        return abs(tilt) >= 2.0 or guesses[tilt] % 2 == 1

    data = run_demo(user, "constant", observers.two_interval_observer("Tilt", "Carrier Orientation", sees))
    method = record_named(data, "Constant stimuli (Two intervals)")
    check(data_of(method, "Nb Samples") == [3, 3, 3, 3, 3], "samples per tilt: %s" % data_of(method, "Nb Samples"))
    check(len(measured(record_named(data, "Two intervals"), "Response")) == 15, "not 15 trials")
    threshold = number_in(method, "Threshold", "Mean")
    say("Weibull threshold %s" % threshold)
    check(threshold is not None and 0.25 < threshold < 4.0, "threshold %s outside the tilts shown" % threshold)


def demo_bayesian(user):
    import observers
    from user import measured, number_in, record_named
    data = run_demo(user, "bayesian", observers.two_interval_observer(
        "Contrast", "Contrast", observers.weibull_judgement(5.0, 3.0, 0.5, 3)))
    alpha = number_in(record_named(data, "Bayesian"), "Alpha", "Estimate")
    say("Bayesian alpha %s" % alpha)
    check(alpha is not None and 2.5 < alpha < 10.0, "alpha %s outside 2.5..10" % alpha)
    check(len(measured(record_named(data, "Two intervals"), "Response")) == 14, "not 14 trials")


def demo_dots(user):
    import observers
    from user import data_of, record_named
    data = run_demo(user, "dots", observers.yes_no_observer(
        lambda c: 1.0 / (1.0 + math.exp(-c / 8.0)), "right_arrow", "left_arrow", 4))
    scores = data_of(record_named(data, "Constant stimuli (Yes or no)"), "Scoring")
    check(len(scores) == 6, "scores: %s" % scores)
    check(float(scores[0]) < float(scores[5]), "rightward answers do not grow with coherence: %s" % scores)


# The luminance of a pixel's gun values under the default calibration (the primaries and white
# of its "Trinitron" chromaticities): the second row of its RGB to XYZ matrix.
LUMINANCE_WEIGHTS = (0.24448, 0.67224, 0.08328)


def hue_groups(shot):
    """The coloured pixels of a screenshot in two groups by hue: each group's share of them, its mean
    hue in degrees and its mean luminance (gun values through LUMINANCE_WEIGHTS). The most common
    pixel is the background; greys (the fixation mark, the edges of text) are left out."""
    import collections
    import colorsys
    counts = collections.Counter(shot.pixels())
    background = counts.most_common(1)[0][0]
    coloured = []
    for rgb, n in counts.items():
        h, s, v = colorsys.rgb_to_hsv(*(c / 255.0 for c in rgb))
        if rgb != background and s >= 0.2 and v >= 0.1:
            coloured.append((h * 360.0, rgb, n))
    if not coloured:
        return []
    bins = collections.Counter()
    for hue, _, n in coloured:
        bins[int(hue // 10)] += n
    first = bins.most_common(1)[0][0] * 10 + 5

    def apart(a, b):
        return min(abs(a - b), 360 - abs(a - b))

    total = sum(n for _, _, n in coloured)
    groups = []
    for near in (True, False):
        members = [(hue, rgb, n) for hue, rgb, n in coloured if (apart(hue, first) <= 45) == near]
        weight = sum(n for _, _, n in members)
        if not weight:
            continue
        x = sum(n * math.cos(math.radians(hue)) for hue, _, n in members) / weight
        y = sum(n * math.sin(math.radians(hue)) for hue, _, n in members) / weight
        luminance = sum(n * sum(w * c / 255.0 for w, c in zip(LUMINANCE_WEIGHTS, rgb)) for _, rgb, n in members)
        groups.append((weight / total, math.degrees(math.atan2(y, x)) % 360, luminance / weight))
    return groups


def demo_plates(user):
    """The plates run to their end, each answer scored against the digit its plate drew; a plate
    captured from the screen shows its digit in another hue than its ground, at about its luminance."""
    import observers
    from user import measured, records_named
    shots = []
    typer = observers.digit_typer(5)

    def answer(lines):
        if observers.PRESENTATION_STARTS in lines and len(shots) < 2:
            time.sleep(0.4)  # the plate is up for a second
            # The middle of the 1920 x 1080 screen, where the plate is.
            shots.append(user.desktop.screenshot(560, 140, 800, 800))
        return typer(lines)

    data = run_demo(user, "plates", answer)
    choices = records_named(data, "Which digit")
    check(sorted(r.get("Variables", {}).get("ConditionName") for r in choices) == ["Deutan", "Protan"],
          "the plates' records are not one per confusion line: %s" % [r.get("Variables") for r in choices])
    responses = sum((measured(r, "Response") for r in choices), [])
    drawn = sum((measured(r, "[SELECTION]") for r in choices), [])
    check(len(responses) == 8 and len(drawn) == 8, "%d plates answered, %d digits drawn, not 8" % (
        len(responses), len(drawn)))
    check(shots, "no plate was captured")
    for shot in shots:
        groups = hue_groups(shot)
        say("the plate's colours: %s" % ", ".join(
            "%.0f %% of its coloured pixels at hue %.0f, luminance %.3f" % (100 * share, hue, luminance)
            for share, hue, luminance in groups))
        # A thin digit ("1") takes a few hundredths of the plate's disks.
        check(len(groups) == 2 and min(g[0] for g in groups) > 0.01,
              "the plate does not show two colours: %s" % groups)
        (_, hue1, lum1), (_, hue2, lum2) = groups
        check(min(abs(hue1 - hue2), 360 - abs(hue1 - hue2)) > 90,
              "the digit and the ground are of one hue: %.0f and %.0f" % (hue1, hue2))
        check(abs(lum1 - lum2) < 0.1 * max(lum1, lum2),
              "the digit and the ground differ in luminance: %.3f and %.3f" % (lum1, lum2))


def demo_plaid(user):
    import observers
    from user import data_of, record_named
    data = run_demo(user, "plaid", observers.yes_no_observer(
        lambda c: observers.weibull(c, 3.0, 2.0, 0.0), "y", "n", 6))
    scores = data_of(record_named(data, "Constant stimuli (Yes or no)"), "Scoring")
    check(len(scores) == 5, "scores: %s" % scores)
    check(float(scores[0]) < float(scores[4]), "yes answers do not grow with contrast: %s" % scores)


def longest_frames(log, trial_starts):
    """Per trial (each starting where a match of trial_starts does), the longest frame interval of
    its presentation, from what the frame loop logs after it: "Time for Frame Duration", then
    "[min,max] = [a,b]"; None when it showed too few frames to have one."""
    starts = [m.start() for m in trial_starts.finditer(log)] + [len(log)]
    longest = []
    for begin, end in zip(starts, starts[1:]):
        found = re.search(r"Time for Frame Duration\n(?:.*\n){2}\s*\[min,max\] = \[([-0-9.e]+),([-0-9.e]+)\]",
                          log[begin:end])
        longest.append(float(found.group(2)) if found else None)
    return longest


def reported_reaction_times(events_text, name):
    """Per report entry of the named event in an events report, its reaction time's key and value
    ("stimulusRT", "poststimulusRT" or "prestimulusRT"), or None for an entry without one."""
    found = []
    for entry in re.split(r"^\{$", events_text, flags=re.MULTILINE):
        if not re.search(r'^    Name = "?%s"?;$' % re.escape(name), entry, re.MULTILINE):
            continue
        rt = re.search(r"^    ((?:pre|post)?stimulusRT) = ([-0-9.e]+);$", entry, re.MULTILINE)
        found.append((rt.group(1), float(rt.group(2))) if rt else None)
    return found


def reaction_times_at_known_delays(user):
    """A subject answers the random-dot demo 0.3, 0.7 or 1.5 s, in turn, after the dots appear on
    the screen; the session's data file and events report hold those reaction times, within a frame
    and 20 ms. An answer while the dots are shown is a stimulus reaction time, taken once a frame;
    one after them (the half-second of dots lasts longer on a busy software display) a post-stimulus
    one, taken every millisecond."""
    import observers
    from user import measured, read_data_file, record_named

    ready_with_subject(user)
    user.select_in_outline(DEMOS["dots"])
    user.start_run("Ada")
    log_path = lambda: user.newest(".ltspx")  # noqa: E731
    delays = (0.3, 0.7, 1.5)
    levels = re.compile(r"current level = ([-0-9.e]+),")
    with observers.LogReadingObserver(user.desktop, log_path, lambda lines: None) as starter, \
            observers.ScreenTimedObserver(user.desktop, log_path, lambda level: "right_arrow" if level > 0
                                          else "left_arrow", delays) as subject:
        data_path = user.wait_for_session_end(bound=400.0)
    for error in (starter.error, subject.error):
        if error:
            raise error
    log = read_text(log_path())
    recorded = measured(record_named(read_data_file(data_path), "Yes or no"), "RT")
    reported = reported_reaction_times(read_text(user.newest(".rtspx")), "Yes or no")
    frames = longest_frames(log, levels)
    rate = re.search(r"frame rate of (\d+) Hz", log)
    period = 1.0 / (float(rate.group(1)) if rate else 60.0)
    trials = len(levels.findall(log))
    say("%d trials; the subject's delays and the recorded reaction times (ms):" % trials)
    check(len(subject.given) == trials and len(recorded) == trials and len(reported) == trials,
          "%d trials, %d answers, %d reaction times in the data file, %d entries in the events report"
          % (trials, len(subject.given), len(recorded), len(reported)))
    errors = {"stimulusRT": [], "poststimulusRT": []}
    for i, (given, rt, entry, frame) in enumerate(zip(subject.given, recorded, reported, frames)):
        trial = i + 1
        check(given is not None, "trial %d: the subject never saw the dots" % trial)
        check(isinstance(rt, (int, float)), "trial %d: the data file's reaction time is %r" % (trial, rt))
        check(entry is not None and entry[0] in errors and abs(entry[1] - rt) < 1e-6,
              "trial %d: the events report gives %r for the data file's %r" % (trial, entry, rt))
        error = rt - given
        errors[entry[0]].append(error)
        # After the stimulus the keyboard is read every millisecond: one frame (the onset's own
        # uncertainty) and 20 ms. During it, once a frame: one frame as the run showed it, which a
        # busy software display makes longer, and 20 ms. To both comes the subject's own latency:
        # it knows the stimulus's arrival only to within the read of the screen that saw it, which
        # a loaded machine makes long, so the bound grows with what it measured, not a set margin.
        program = max(frame or 0.0, period) if entry[0] == "stimulusRT" else period
        bound = program + 0.020 + subject.grab_periods[i]
        say("  trial %2d: gave %6.1f, %s %6.1f, error %+6.1f (bound %.1f; screen read %.1f)"
            % (trial, 1000 * given, entry[0], 1000 * rt, 1000 * error, 1000 * bound,
               1000 * subject.grab_periods[i]))
        check(abs(error) <= bound, "trial %d: reaction time %.1f ms for an answer given at %.1f ms"
              % (trial, 1000 * rt, 1000 * given))
    for kind, found in errors.items():
        if found:
            say("%s error over %d trials: mean %+.1f ms, largest %.1f ms"
                % (kind, len(found), 1000 * sum(found) / len(found), 1000 * max(abs(e) for e in found)))


def demo_adjustment(user):
    import observers
    from user import number_in, record_named
    data = run_demo(user, "adjustment", observers.adjuster(3.0))
    setting = number_in(record_named(data, "Adjustment"), "Threshold", "Mean")
    say("adjusted contrast %s" % setting)
    # Steps of a fifth leave the setting within a step of the observer's.
    check(setting is not None and abs(setting - 3.0) <= 0.8, "adjusted contrast %s not near 3" % setting)


def right_at_first(trials):
    """A judgement right for the first trials, then always wrong: an observer who stops seeing."""
    judged = [0]

    def right(level):
        judged[0] += 1
        return judged[0] <= trials

    return right


def estimate_row(text, variable):
    """The first row of the variable's estimate table in an exported session text, by column title."""
    lines = text.split("\n")
    check(variable in lines, "the exported text has no table %r" % variable)
    at = lines.index(variable)
    titles, values = (line.rstrip("\t").split("\t") for line in lines[at + 1:at + 3])
    return dict(zip(titles, values))


def estimates_not_reached(user):
    """The staircase demo answered right twice, then always wrong, ends at its maximum after one of
    the four reversals it asks for; the adjustment demo pressed up only, never confirmed, runs out of
    its steps. The data files, the analysis window's plot, the exported text and the session logs
    say the threshold was not reached and the setting not made, and the window's estimate is the
    data file's."""
    import observers
    from user import read_data_file, record_named
    ready_with_subject(user)

    def session(key, answer):
        # The analysis window shows a tree of its own: back to the designer's.
        user.toolbar("Designer")
        data = read_data_file(run_session(user, key, answer))
        log = read_text(user.newest(".ltspx"))
        user.click(user.analysis_session_row("Ada"))
        text = read_text(user.export_selected_session_as_text())
        return data, log, text

    data, log, text = session("staircase", observers.two_interval_observer(
        "Contrast", "Contrast", right_at_first(2)))
    threshold = record_named(data, "Staircase").get("Threshold", {})
    said = {k: threshold.get(k) for k in ("Mean", "Reached", "Ending", "Reversals", "Reversals Asked", "Samples")}
    say("the staircase's data file: %s" % said)
    expected = {"Reached": False, "Ending": "Above maximum", "Reversals": 1, "Reversals Asked": 4, "Samples": 1}
    check(all(said[k] == v for k, v in expected.items()),
          "the data file does not say the threshold was cut short at its maximum: %s" % said)
    mean = float(threshold["Mean"])
    check(abs(mean - 10.0) < 1e-3, "the threshold of the one reversal at 10 %% reads %s" % mean)
    warning = "Warning in Staircase 'Staircase': threshold not reached, its level passed the maximum 100 " \
              "after 1 of 4 reversals"
    check(warning in log, "the session log does not warn that the threshold was not reached")
    row = estimate_row(text, "Contrast")
    say("the exported estimate: %s" % row)
    check(row.get("Threshold") == "not reached" and row.get("Track") == "above the maximum, after 1 of 4 reversals"
          and abs(float(row.get("Mean", "nan")) - mean) < 1e-3,
          "the exported text does not say the threshold was not reached, or how: %s" % row)
    legend = user.analysis_track_legend("Ada", "Staircase").split("\n")
    say("the analysis window's plot: %s" % " / ".join(legend))
    check(len(legend) == 2 and legend[1] == "Not reached: above the maximum, after 1 of 4 reversals",
          "the plot does not say the threshold was not reached: %s" % legend)
    shown = float(re.search(r"= ([-0-9.]+)", legend[0]).group(1))
    check(abs(shown - mean) < 5e-4, "the plot's estimate %s is not the data file's %s" % (shown, mean))

    data, log, text = session("adjustment", observers.random_keys(["up_arrow"], 17))
    threshold = record_named(data, "Adjustment").get("Threshold", {})
    say("the adjustment's data file: %s" % {k: v for k, v in threshold.items() if k != "Data"})
    check(threshold.get("Reached") is False and threshold.get("Ending") == "Out of steps",
          "the data file does not say the adjustment was never confirmed: %s" % threshold)
    check(math.isnan(float(threshold.get("Mean", 0.0))), "the adjustment is recorded as set at %s" % threshold.get("Mean"))
    check(isinstance(threshold.get("Last Value"), float), "the value last shown is not kept beside")
    check("Warning in Adjustment 'Adjustment': not set, its 16 steps ran out without a confirming answer" in log,
          "the session log does not warn that the adjustment was not set")
    row = estimate_row(text, "Contrast")
    say("the exported estimate: %s" % row)
    check(row.get("Threshold") == "not set" and row.get("Track") == "steps ran out, never confirmed",
          "the exported text does not say the adjustment was not set: %s" % row)
    legend = user.analysis_track_legend("Ada", "Adjustment")
    say("the analysis window's plot: %s" % legend.replace("\n", " / "))
    check(legend == "Contrast not set: steps ran out, never confirmed",
          "the plot does not say the adjustment was not set: %r" % legend)


# ---- Observers who cannot see, or answer wrong ----

def answered(data, procedure):
    """The trials a procedure's records hold (a record per set of the method's variables)."""
    from user import measured, records_named
    return sum(len(measured(r, "Response")) for r in records_named(data, procedure))


def finished_within_the_display(data, method):
    """The contrasts the method's record says its trials presented, each one the display can show;
    the method reported its threshold, so it finished."""
    from user import data_of, record_named
    record = record_named(data, method)
    levels = data_of(record, "Threshold")
    check("Mean" in record.get("Threshold", {}), "%s did not finish: %s" % (method, list(record)))
    check(levels and max(levels) <= 100.0, "%s asked for the contrasts %s" % (method, levels))
    return levels


def whole_staircase(data):
    levels = finished_within_the_display(data, "Staircase")
    check(len(levels) == answered(data, "Two intervals"),
          "%d staircase levels for %d answers" % (len(levels), answered(data, "Two intervals")))
    return "%d trials, contrasts up to %.1f %%" % (len(levels), max(levels))


def whole_constant(procedure, trials, samples):
    def whole(data):
        from user import data_of, record_named
        method = record_named(data, "Constant stimuli (%s)" % procedure)
        check(data_of(method, "Nb Samples") == samples, "samples per level: %s" % data_of(method, "Nb Samples"))
        check(answered(data, procedure) == trials, "%d trials answered, not %d" % (answered(data, procedure), trials))
        return "%d trials" % trials
    return whole


def whole_bayesian(data):
    from user import data_of, record_named
    bayesian = record_named(data, "Bayesian")
    check(data_of(bayesian, "Index Trial") == list(range(1, 15)),
          "the Bayesian record's trials: %s" % data_of(bayesian, "Index Trial"))
    check(answered(data, "Two intervals") == 14, "%d trials answered, not 14" % answered(data, "Two intervals"))
    check("Fitting" in bayesian, "no estimate in the Bayesian record")
    return "14 trials, levels up to %.1f %%" % max(data_of(bayesian, "Parameter Value"))


def whole_plates(data):
    from user import measured, records_named
    choices = records_named(data, "Which digit")
    drawn = sum(len(measured(r, "[SELECTION]")) for r in choices)
    check(answered(data, "Which digit") == drawn == 8,
          "%d plates answered, %d digits drawn, not 8" % (answered(data, "Which digit"), drawn))
    hits = sum(measured(r, "Response").count("Hit") for r in choices)
    return "8 plates, %d digits named right" % hits


def whole_adjustment(data):
    levels = finished_within_the_display(data, "Adjustment")
    check(len(levels) <= 16, "%d adjustment trials" % len(levels))
    return "%d trials, contrasts up to %.1f %%" % (len(levels), max(levels))


# Each demo's two observers: what they are, and a maker of their answer function.

def two_interval(level, key):
    import observers
    return (("at chance", lambda: observers.two_interval_observer(level, key, observers.at_chance(11))),
            ("always wrong", lambda: observers.two_interval_observer(level, key, observers.never_right)))


def yes_no(yes, no, yes_when_wrong):
    import observers
    return (("at chance", lambda: observers.yes_no_observer(lambda level: 0.5, yes, no, 12)),
            ("always wrong",
             lambda: observers.yes_no_observer(lambda level: 1.0 if yes_when_wrong(level) else 0.0, yes, no, 13)))


def digits():
    import observers
    # Nothing a user sees tells the digit before the answer but the plate itself: the second
    # observer types one digit throughout, wrong on nine plates in ten.
    return (("at chance", lambda: observers.random_keys([str(d) for d in range(10)], 14)),
            ("typing 0 for every plate", lambda: observers.random_keys(["0"], 15)))


def adjusting():
    import observers
    # Wrong: away from "just visible", and never satisfied.
    return (("at chance", lambda: observers.random_keys(["up_arrow", "down_arrow", "space"], 16)),
            ("always wrong", lambda: observers.random_keys(["up_arrow"], 17)))


def any_observer(key, observers_of_demo, whole):
    """Two sessions of the demo in a row for one subject: an observer at chance, then one who is
    always wrong. Each ends by itself with its data file whole, and the second keeps the first's."""
    def case(user):
        from user import read_data_file
        ready_with_subject(user)
        paths = []
        for kind, answer in observers_of_demo:
            say("- an observer %s" % kind)
            paths.append(run_session(user, key, answer()))
            say("  " + whole(read_data_file(paths[-1])))
        check(paths[0] != paths[1], "the second session's data file is the first's")
        for path in paths:
            check(os.path.exists(path), "%s is gone" % os.path.relpath(path, user.desktop.home))
            whole(read_data_file(path))
    return case


def restart(user):
    """Quits the program and starts it again, past the calibration reminder of a second start."""
    check(user.desktop.quit() == 0, "the program did not quit cleanly")
    user.desktop.launch()
    user.attach()
    user.skip_calibration_reminder()


def lists_the_same_after_a_restart(user, titles):
    """The analysis window lists Ada's sessions again, as it did, after the next start."""
    restart(user)
    again = user.analysis_session_titles("Ada")
    say("after a restart it lists: %s" % " | ".join(again))
    check(again == titles, "after a restart the analysis window lists %s, not %s" % (again, titles))


def finished_trials(journal_path):
    """The trials a session's journal marks as finished (the marks are synced at each trial's end)."""
    import re
    with open(journal_path, "rb") as handle:
        text = handle.read().decode("utf-8", errors="replace")
    return len(re.findall(r"^trial \d+ \d+$", text, re.MULTILINE))


def killed_session_is_recovered(user):
    """The program killed (kill -9) in the middle of a session: the next start says which session it
    recovered, its data file holds exactly the finished trials, and the analysis window lists it, at
    once and after one more start."""
    import signal
    import observers
    from user import measured, read_data_file, record_named

    ready_with_subject(user)
    user.select_in_outline(DEMOS["staircase"])
    user.start_run("Ada")
    answer = observers.two_interval_observer("Contrast", "Contrast", observers.weibull_judgement(5.0, 3.0, 0.5, 7))
    with observers.LogReadingObserver(user.desktop, lambda: user.newest(".ltspx"), answer):
        journal = wait_for("three finished trials in the journal",
                           lambda: (lambda j: j if j and finished_trials(j) >= 3 else None)(user.newest(".journal")),
                           bound=240.0, step=0.2)
        user.desktop.process.send_signal(signal.SIGKILL)
        user.desktop.process.wait()
    finished = finished_trials(journal)
    say("killed after %d finished trials" % finished)

    user.desktop.launch()
    user.attach()
    alert = user.alert_with("were recovered", bound=60.0)
    told = user.alert_text(alert)
    say("the program said: " + told.replace("\n", " / "))
    check("%d trials" % finished in told, "the recovery alert does not name %d trials" % finished)
    user.click_button(alert, "OK")
    data_path = user.newest(".dtspx")
    check(data_path is not None, "no data file after the recovery")
    check(not user.desktop.files_in_data_folder(".journal"), "the journal is still there after the recovery")
    data = read_data_file(data_path)
    responses = measured(record_named(data, "Two intervals"), "Response")
    check(len(responses) == finished, "the data file holds %d trials, not %d" % (len(responses), finished))
    check("recovered" in read_text(data_path).lower(), "the data file does not say that it was recovered")

    user.skip_calibration_reminder()
    titles = user.analysis_session_titles("Ada")
    say("the analysis window lists: %s" % " | ".join(titles))
    check(any(DEMOS["staircase"] in title for title in titles) and any(title.startswith("#1 (") for title in titles),
          "the recovered session is not in the analysis window: %s" % titles)
    lists_the_same_after_a_restart(user, titles)



def damage_page(path, table):
    """Overwrites the last 67 bytes of the page that holds the table's rows (where its first row
    lies), as a failing disk or a stray write leaves a file; answers SQLite's check of it."""
    import contextlib
    import sqlite3
    with contextlib.closing(sqlite3.connect(path)) as db:
        page = db.execute("SELECT rootpage FROM sqlite_master WHERE name = ?", (table,)).fetchone()[0]
        page_size = db.execute("PRAGMA page_size").fetchone()[0]
    with open(path, "r+b") as handle:
        handle.seek(page * page_size - 67)
        handle.write(b"\xff" * 67)
    with contextlib.closing(sqlite3.connect(path)) as db:
        try:
            return "; ".join(row[0] for row in db.execute("PRAGMA quick_check"))
        except sqlite3.DatabaseError as error:
            return str(error)


def damaged_database_is_set_aside(user):
    """The subject database damaged on disk between two starts: the next start sets it aside whole,
    tells the user where it went, and goes on with a new database that keeps what is added to it."""
    import contextlib
    import sqlite3
    ready_with_subject(user, "Ada")
    user.desktop.quit()
    support = user.desktop.path(".local", "share", "Tessaphorine")
    store = os.path.join(support, "DefaultSubjects.stspx")
    found = damage_page(store, "Subject")
    say("SQLite's check of the damaged file: " + found.replace("\n", " / "))
    check(found != "ok", "the overwritten page went unnoticed by SQLite's check")
    with open(store, "rb") as handle:
        damaged = handle.read()

    user.desktop.launch()
    user.attach()
    alert = user.alert_with("set aside", bound=60.0)
    told = user.alert_text(alert)
    say("the program said: " + told.replace("\n", " / "))
    aside = [name for name in os.listdir(support) if "set aside" in name]
    check(len(aside) == 1, "not one file set aside beside the database: %s" % os.listdir(support))
    aside_path = os.path.join(support, aside[0])
    check(aside_path in told, "the alert does not say where the damaged file went")
    check("damaged" in told and "Extends off end of page" in told, "the alert does not say what is wrong")
    user.click_button(alert, "OK")
    with open(aside_path, "rb") as handle:
        check(handle.read() == damaged, "the file set aside is not the damaged file whole")
    check(aside_path in user.desktop.application_log(), "the log does not say where the damaged file went")
    user.skip_calibration_reminder()

    # The program goes on with a new database: Ada is not in it, and a new subject and group are kept.
    user.make_subject_and_group("Bea")
    shown = user.subjects_table_cells()
    check("Bea" in shown and "Ada" not in shown, "the subjects panel shows %s" % shown)
    user.desktop.quit()
    with contextlib.closing(sqlite3.connect(store)) as db:
        check(db.execute("PRAGMA integrity_check").fetchone()[0] == "ok", "the new database is not sound")
        names = [row[0] for row in db.execute("SELECT name FROM Subject")]
        groups = db.execute('SELECT COUNT(*) FROM "Group"').fetchone()[0]
    check(names == ["Bea"] and groups == 1, "the new database holds the subjects %s and %d groups" % (names, groups))

def settled_digest(path):
    """The file's digest once it has stopped growing (a session log takes the run's last lines after
    its summary)."""
    from desktop import wait_for
    sizes = []
    wait_for("%s to stop growing" % os.path.basename(path),
             lambda: sizes.append(os.path.getsize(path)) or (len(sizes) > 8 and len(set(sizes[-8:])) == 1),
             bound=60.0, step=0.25)
    return digest(path)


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


def stopped_session_is_kept_and_not_replaced(user):
    """A session stopped with Escape after four answered trials, kept by the Return the experimenter
    presses at the question (after one more Escape), then the same demo run again: two sessions, each
    with its files, its entry in the Subjects panel and its place in the analysis window; nothing of
    the first replaced, and its notes count the four trials, not the one the stop cut short."""
    import accessible
    import observers
    from user import measured, read_data_file, record_named

    ready_with_subject(user)
    stop_session_at_question(user, 11, 4)
    accessible.settle(0.5)
    user.desktop.key("Escape")
    user.desktop.key("Return")
    wait_for("the keep question to go", lambda: not user.alerts(), bound=30.0)
    first = {suffix: user.newest(suffix) for suffix in (".dtspx", ".rtspx", ".ltspx")}
    for suffix, path in first.items():
        check(path and os.path.basename(path) == "ADA_1" + suffix, "the stopped session's %s file: %s" % (suffix, path))
    responses = measured(record_named(read_data_file(first[".dtspx"]), "Two intervals"), "Response")
    say("the stopped session's data file holds the answers %s" % responses)
    check(len(responses) == 5 and responses[-1] == "Aborted" and "Aborted" not in responses[:-1],
          "the stopped session's data file holds %s, not four answers and the trial the stop cut short" % responses)
    before = {path: settled_digest(path) for path in first.values()}

    user.select_in_outline(DEMOS["staircase"])
    user.start_run("Ada")
    answer = observers.two_interval_observer("Contrast", "Contrast", observers.weibull_judgement(5.0, 3.0, 0.5, 12))
    with observers.LogReadingObserver(user.desktop, lambda: user.newest(".ltspx"), answer):
        second = user.wait_for_session_end(bound=400.0, known=[first[".dtspx"]])
    check(os.path.basename(second) == "ADA_2.dtspx", "the second session's data file is %s" % second)
    for path, value in before.items():
        check(digest(path) == value, "%s was changed by the second session" % os.path.basename(path))

    rows = user.sessions_of("Ada")
    say("the Subjects panel lists: %s" % [(r.get("Session"), r.get("Notes")) for r in rows])
    check(sorted(r.get("Session") for r in rows) == ["1", "2"], "the sessions listed: %s" % rows)
    stopped = next(r for r in rows if r.get("Session") == "1")
    check(stopped.get("Notes", "").endswith("Ended early (stopped by the user) after 4 trials."),
          "the stopped session's notes: %s" % stopped)
    titles = user.analysis_session_titles("Ada")
    say("the analysis window lists: %s" % " | ".join(titles))
    check(sum(title.startswith("#1 (") for title in titles) == 1 and sum(title.startswith("#2 (") for title in titles) == 1,
          "the analysis window does not list sessions 1 and 2 once each: %s" % titles)


def keep_question_unanswered_or_declined(user):
    """Two sessions stopped with Escape after two answered trials. At the first one's keep question the
    program is killed: the next start still has its entry, whose notes say what is known, and the
    analysis window lists it. The second is declined ("No"): it leaves the Subjects panel and the
    analysis window, now and after one more start, and its files lie whole in the folder "Declined
    sessions" beside the first one's."""
    import signal
    from user import measured, read_data_file, record_named

    ready_with_subject(user)
    stop_session_at_question(user, 21, 2)
    first = user.newest(".dtspx")
    check(first and os.path.basename(first) == "ADA_1.dtspx", "the first session's data file: %s" % first)
    time.sleep(1.0)  # the experimenter reads the question
    user.desktop.process.send_signal(signal.SIGKILL)
    user.desktop.process.wait()
    say("killed while the keep question was shown")

    user.desktop.launch()
    user.attach()
    user.skip_calibration_reminder()
    rows = user.sessions_of("Ada")
    say("the Subjects panel lists: %s" % [(r.get("Session"), r.get("Notes")) for r in rows])
    check([r.get("Session") for r in rows] == ["1"], "the sessions listed: %s" % rows)
    notes = rows[0].get("Notes", "")
    check(notes.startswith("Ended early (stopped by the user) after 2 trials;")
          and "before the question whether to keep it was answered" in notes, "the first session's notes: %r" % notes)
    titles = user.analysis_session_titles("Ada")
    say("the analysis window lists: %s" % " | ".join(titles))
    check(any(title.startswith("#1 (") for title in titles), "session 1 is not in the analysis window: %s" % titles)

    user.toolbar("Designer")
    user.click_button(stop_session_at_question(user, 22, 2), "No")
    wait_for("the keep question to go", lambda: not user.alerts(), bound=30.0)
    subject_folder = os.path.dirname(first)
    declined = os.path.join(subject_folder, "Declined sessions")
    left = [name for name in os.listdir(subject_folder) if name.startswith("ADA_2.")]
    check(not left, "files of the declined session stay in the subject's folder: %s" % left)
    moved = sorted(os.listdir(declined)) if os.path.isdir(declined) else []
    say("the folder 'Declined sessions' holds %s" % moved)
    check({"ADA_2.dtspx", "ADA_2.rtspx", "ADA_2.ltspx"} <= set(moved), "the declined session's files: %s" % moved)
    responses = measured(record_named(read_data_file(os.path.join(declined, "ADA_2.dtspx")), "Two intervals"),
                         "Response")
    check(len(responses) == 3 and responses[-1] == "Aborted", "the declined session's data file holds %s" % responses)
    for when in ("at once", "after a restart"):
        if when != "at once":
            restart(user)
        titles = user.analysis_session_titles("Ada")
        say("%s the analysis window lists: %s" % (when, " | ".join(titles)))
        check(any(title.startswith("#1 (") for title in titles) and not any(title.startswith("#2 (") for title in titles),
              "%s the analysis window lists %s" % (when, titles))
        rows = user.sessions_of("Ada")
        check([r.get("Session") for r in rows] == ["1"], "%s the Subjects panel lists %s" % (when, rows))
    check(sorted(os.listdir(declined)) == moved, "the declined session's files changed: %s" % os.listdir(declined))


def start_left_to_time_out_then_session(user):
    """Nobody presses Escape at the start message: the session does not start, the log says why, and
    the next session takes the next number, both logs kept."""
    import observers
    from desktop import wait_for

    ready_with_subject(user)
    user.select_in_outline(DEMOS["plates"])
    user.start_run("Ada")
    log = wait_for("the session log", lambda: user.newest(".ltspx"), bound=120.0)
    wait_for("the run's end", lambda: "Grabbed screenshots:" in read_text(log), bound=180.0, step=0.5)
    text = read_text(log)
    check("The session did not start: Escape was not pressed within 30 seconds" in text,
          "the log does not say why the session did not start:\n" + text[-2000:])
    check(not user.desktop.files_in_data_folder(".dtspx"), "a session that never started left a data file")
    first_log = settled_digest(log)

    user.select_in_outline(DEMOS["plates"])
    user.start_run("Ada")
    with observers.LogReadingObserver(user.desktop, lambda: user.newest(".ltspx"), observers.digit_typer(3)):
        data = user.wait_for_session_end(bound=400.0)
    check(os.path.basename(data) == "ADA_2.dtspx", "the session after the time-out is %s" % data)
    check(digest(log) == first_log, "the log of the session that did not start was changed")
    check(os.path.basename(user.newest(".ltspx")) == "ADA_2.ltspx", "the second session has no log of its own")


def find_nodes(node, name):
    """The tree dictionaries named name in a stored experiment tree."""
    found = []
    if isinstance(node, dict):
        if node.get("Name") == name or node.get("Group") == name:
            found.append(node)
        for value in node.values():
            found += find_nodes(value, name)
    elif isinstance(node, list):
        for value in node:
            found += find_nodes(value, name)
    return found


def changed_grating_runs(user):
    """A grating's spatial frequency changed in its property sheet: the run shows the new one, and the
    session's data file holds it."""
    import accessible as a
    import observers
    from user import read_data_file

    ready_with_subject(user)
    user.select_in_outline(DEMOS["bayesian"], "Bayesian", "Two intervals", "Gabor")
    sheet = user.edit_properties("Gabor")
    frequency = a.find(sheet, "text", "Frequency (cpd):")
    check(a.text_of(frequency) == "2", "the demo's frequency is %r, not 2" % a.text_of(frequency))
    user.type_into(frequency, "4.5")
    user.click_button(sheet, "OK")
    wait_for("the sheet to close", lambda: not any(a.role_name(w) == "dialog" for w in a.windows(user.app)))
    user.select_in_outline(DEMOS["bayesian"])
    user.start_run("Ada")
    answer = observers.two_interval_observer("Contrast", "Contrast", observers.weibull_judgement(5.0, 3.0, 0.5, 8))
    with observers.LogReadingObserver(user.desktop, lambda: user.newest(".ltspx"), answer):
        data_path = user.wait_for_session_end(bound=400.0)
    data = read_data_file(data_path)
    gabors = find_nodes(data.get("Experiment"), "Gabor")
    check(gabors, "the data file holds no Gabor event")
    values = [g.get("Properties", {}).get("CarrierSF") for g in gabors]
    say("the data file's Gabor frequency: %s" % values)
    check(all(str(v) == "4.5" for v in values), "the data file holds the frequency %s, not 4.5" % values)


def laptop_windows_fit(user):
    """On a laptop's 1366 x 768 screen the windows of the set-up assistant and a Gabor's property
    sheet open whole on the screen, their closing buttons on it; the calibration window opens at the
    size of its pages, not at its smallest."""
    import accessible as a
    width, height = (int(n) for n in user.desktop.screen.split("x"))

    def on_screen(node, what):
        x, y, w, h = a.extents(node)
        check(x >= 0 and y >= 0 and x + w <= width and y + h <= height,
              "%s lies at %d,%d %dx%d, off the %dx%d screen" % (what, x, y, w, h, width, height))
        return w, h

    def look(window):
        title = a.name_of(window)
        w, h = on_screen(window, "the window %r" % title)
        say("%r opens at %dx%d" % (title, w, h))
        for button in ("Close", "Next", "OK", "Cancel"):
            for node in a.find_all(window, ("push button", "check box"), button):
                on_screen(node, "%r of %r" % (button, title))
        if title == "Calibration":
            check(h > 500, "the calibration window opens %d pixels high, its pages a slot" % h)

    user.attach()
    user.finish_setup_assistant(look)
    user.select_in_outline(DEMOS["bayesian"], "Bayesian", "Two intervals", "Gabor")
    sheet = user.edit_properties("Gabor")
    look(sheet)
    check(a.find_all(sheet, "push button", "OK"), "the sheet shows no OK")
    user.click_button(sheet, "Cancel")
    wait_for("the sheet to close", lambda: not any(a.role_name(w) == "dialog" for w in a.windows(user.app)))


def designer_kept_size_on_a_laptop(user):
    """The designer enlarged to 1700 x 1000 on a full-HD screen and the program quit; the home then
    started on a laptop's 1366 x 768 screen: the designer opens within the screen, its Report and Log
    buttons and its outline's Kind column on it."""
    import accessible as a
    user.attach()
    user.finish_setup_assistant()
    user.designer()
    user.desktop.resize_window("^(Experiment )?Designer$", 1700, 1000)
    wait_for("the designer at 1700 x 1000", lambda: a.extents(user.main_window())[2:] == (1700, 1000))
    check(user.desktop.quit() == 0, "the program did not quit cleanly on Ctrl+C")
    # The designer's Report button is there for those who generate reports.
    user.switch_on_user_default("ReportGenerationFeature")

    user.desktop.change_screen("1366x768")
    user.desktop.launch()
    user.attach()
    user.skip_calibration_reminder()
    user.designer()
    window = user.main_window()
    x, y, w, h = a.extents(window)
    say("the designer opens at %d,%d %dx%d on the 1366x768 screen" % (x, y, w, h))

    def on_screen(node, what):
        left, top, width, height = a.extents(node)
        check(left >= 0 and top >= 0 and left + width <= 1366 and top + height <= 768,
              "%s lies at %d,%d %dx%d, off the 1366x768 screen" % (what, left, top, width, height))

    on_screen(window, "the designer")
    for button in ("Report", "Log", "Run", "Empty Trash"):
        on_screen(a.find(window, ("push button", "check box"), button), "its %r button" % button)
    on_screen(a.find(window, "table column header", "Kind"), "its outline's Kind column")


def preview_names_run_time_values(user):
    """The Gabor of the staircase demo, whose contrast is the staircase's variable: its sheet's preview
    draws it at the staircase's start and says so in words under the picture."""
    import accessible as a
    user.attach()
    user.finish_setup_assistant()
    user.select_in_outline(DEMOS["staircase"], "Staircase", "Two intervals", "Gabor")
    sheet = user.edit_properties("Gabor")
    strength = a.find(sheet, "text", "Strength:")
    check(a.text_of(strength) == "[Contrast]", "the demo's strength is %r, not [Contrast]" % a.text_of(strength))
    note = wait_for("the words under the preview", lambda: next(
        (n for n in a.matching(sheet, "label") if a.name_of(n).startswith("Contrast is set at run time")), None))
    say("under the preview: %r" % a.name_of(note))
    check("where 'Staircase' starts" in a.name_of(note), "the preview does not say where its contrast comes from: %r"
          % a.name_of(note))
    user.click_button(sheet, "Cancel")


def report_reads_in_a_browser(user):
    """After a session, the report of its experiment is generated and saved from the designer, then
    read by a real browser (headless Chromium): it says what the experiment did, in whole sentences.
    The report of a demo never run states the display it would run on as fully."""
    import observers
    run_demo(user, "plates", observers.digit_typer(5))
    check(user.desktop.quit() == 0, "the program did not quit cleanly")
    user.switch_on_user_default("ReportGenerationFeature")
    user.desktop.launch()
    user.attach()
    user.skip_calibration_reminder()

    saved = user.save_report_as_html(DEMOS["plates"])
    say("saved %s" % os.path.relpath(saved, user.desktop.home))
    text = read_in_browser(user, saved)
    digits = ", ".join("'%d'" % d for d in range(1, 10))
    for sentence in (DEMOS["plates"], "Methods", "The subject viewed the display from 600 mm",
                     # A new account's display is used as it is: nothing of it was measured.
                     "The display's settings were used without measurement: its calibration 'Default' holds none.",
                     "In all, the design comprised 2 stimulus conditions.",
                     "'Protan' (4 trials): FigureX = 0.362",
                     # One plate a trial, answered with the digit seen.
                     "On each trial the subject chose one of 10 answers with the inputs %s and '0'." % digits,
                     "An answer was correct when its input matched the figure on the plate."):
        check(sentence in text, "the browser's page lacks %r:\n%s" % (sentence, text[text.find("Apparatus"):][:3000]))
    for wrong in ("intervals to be discriminated", "Intervals were separated", "calibrated with the calibration",
                  "selection", "(#"):
        check(wrong not in text, "the report reads %r:\n%s" % (wrong, text[text.find("Apparatus"):][:3000]))

    # The random-dot demo, never run on this account: its display in full, its answers by their keys.
    saved = user.save_report_as_html(DEMOS["dots"], "Dots report.html")
    say("saved %s" % os.path.relpath(saved, user.desktop.home))
    text = read_in_browser(user, saved)
    for sentence in ("Stimuli were shown on display 0 at 1920 \u00d7 1080 pixels, refreshed at 60 Hz",
                     "The subject viewed the display from 600 mm, at which it covered",
                     "On each trial the subject answered with the inputs 'right_arrow' for yes, 'left_arrow' for no "
                     "or 'down_arrow' for unsure.",
                     "At least 0.3 s passed between each answer and the next stimulus."):
        check(sentence in text, "the browser's page lacks %r:\n%s" % (sentence, text[text.find("Apparatus"):][:3000]))
    check("answered yes or no" not in text and "Intervals were separated" not in text,
          "the dots report reads:\n%s" % text[text.find("Apparatus"):][:3000])
    # Its answers are yes or no by their keys, so its fit follows the right arrow, not a share correct.
    for sentence in ("was fitted to the proportions of 'right_arrow' (yes) answers (guess rate 0 %",
                     "6 levels of the variable Coherence"):
        check(sentence in text, "the dots report lacks %r:\n%s" % (sentence, text[text.find("Methods"):][:3000]))

    # Every other demo: no setting word for what the run did, no count that does not add up.
    texts = {}
    for demo in ("staircase", "constant", "bayesian", "plaid", "adjustment"):
        saved = user.save_report_as_html(DEMOS[demo], "%s report.html" % demo)
        text = texts[demo] = read_in_browser(user, saved)
        for wrong in ("(Troughs", "Its steps (", "a span of", "levels of the stimulus level", "(range 0",
                      "relative to the start of their timeline"):
            check(wrong not in text, "the %s report reads %r:\n%s" % (demo, wrong, text[text.find("Methods"):][:3000]))
    plaid = texts["plaid"]
    check("proportions of 'y' (yes) answers" in plaid and "proportions of correct responses" not in plaid,
          "the plaid report scores its yes answers as right or wrong:\n%s" % plaid[plaid.find("Methods"):][:3000])

    # Writing and saving the reports logged what happened, each once, in sentences.
    log = user.desktop.application_log()
    for dump in ("Event Properties for", "Unused Properties", "Undefined Properties", "Looking for '", "_(null).html"):
        check(dump not in log, "the application log holds %r" % dump)
    check(log.count("Report saved as '") >= 7, "the log does not say where each report went")


def read_in_browser(user, saved):
    """The text a headless Chromium reads in the saved report, checked for empty slots; the page is
    also taken as a picture beside the report (and into TP_PICTURES when that names a folder)."""
    import re
    import shutil
    import subprocess
    chromium = ["chromium", "--headless", "--no-sandbox", "--disable-gpu",
                "--user-data-dir=" + user.desktop.path(".chromium")]
    browser = subprocess.run(chromium + ["--dump-dom", "file://" + saved], env=user.desktop.environment(),
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=120)
    picture = os.path.splitext(saved)[0] + ".png"
    subprocess.run(chromium + ["--window-size=1000,1600", "--screenshot=" + picture, "file://" + saved],
                   env=user.desktop.environment(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    pictures = os.environ.get("TP_PICTURES")
    if pictures and os.path.isdir(pictures) and os.path.exists(picture):
        shutil.copy(picture, os.path.join(pictures, "acceptance-" + os.path.basename(picture).replace(" ", "-")))
    dom = browser.stdout.decode("utf-8", errors="replace")
    text = re.sub(r"\s+", " ", re.sub(r"<[^>]*>", " ", dom))
    text = text.replace("&nbsp;", " ").replace("&amp;", "&").replace("&#39;", "'")
    # No sentence has an empty slot: a blank before a stop or a comma, a word doubled, or a
    # placeholder or variable left in brackets; no paragraph or list item ends on an open clause
    # unless a list follows it.
    prose = re.sub(r"[ \t]+", " ", re.sub(r"<[^>]*>", "", dom))
    for pattern in (r" [.,;]", r"\b(\w+) \1\b", r"\$\[", r"\[[A-Za-z_]\w*\]"):
        found = re.search(pattern, prose)
        check(not found, "the report reads %r" % (prose[max(0, found.start() - 80):found.end() + 40] if found else ""))
    found = re.search(r"[,:]\s*(</span>\s*)*</(p|li)>(?!\s*<[uo]l)", dom)
    check(not found, "a clause is left open: %r" % (dom[max(0, found.start() - 120):found.end()] if found else ""))
    return text


def fit_outside_the_tilts_is_marked(user):
    """The orientation demo answered always wrong: the fitted threshold lies far beyond the tilts
    shown, from answers never above chance. The number stays, and the data file, the analysis
    window's default view (its Fitting table, exported as text) and the note beside the plot of the
    run's fit say how to read it."""
    import accessible as a
    import observers
    from user import number_in, read_data_file, record_named
    ready_with_subject(user)
    data = read_data_file(run_session(
        user, "constant", observers.two_interval_observer("Tilt", "Carrier Orientation", observers.never_right)))
    method = record_named(data, "Constant stimuli (Two intervals)")
    fitting = method.get("Fitting", {})
    threshold = number_in(method, "Threshold", "Mean")
    say("threshold %s; the fit says %r" % (threshold, fitting.get("Note")))
    check(threshold is not None and threshold > 4.0, "the threshold %s is not the fit's, beyond the tilts" % threshold)
    check(fitting.get("Outside Tested Levels") is True and fitting.get("Never Above Chance") is True,
          "the data file's fit is not marked: %s" % fitting)
    phrases = "threshold outside the levels tested (0.5 to 4); performance never above chance (50 %); answers not " \
              "shown to depend on the level (trend test p = 1.00); 15 scored trials are too few to tell an " \
              "observer from chance"
    check(fitting.get("Note") == phrases[0].upper() + phrases[1:] + ".", "the data file's note: %r" % fitting.get("Note"))

    row = user.analysis_session_row("Ada")
    user.click(row)
    text = read_text(user.export_selected_session_as_text())
    check(phrases in text, "the analysis window's Fitting table does not say it:\n" + text[:3000])

    # The run's fit in the outline, under its session and its method's group.
    tree = user.analysis_outline()
    user.click(user.analysis_session_row("Ada"))
    user.desktop.key("Right")
    user.click(a.find(tree, "table cell", "Constant stimuli (Two intervals)"))
    user.desktop.key("Right")
    user.click(a.find(tree, "table cell", "Model/Fit (Increasing Weibull)"))
    note = a.find(user.main_window(), "label", lambda n: "outside the levels tested" in n)
    say("beside the plot: %r" % a.name_of(note))
    check(a.name_of(note) == phrases[0].upper() + phrases[1:] + ".", "the note beside the plot: %r" % a.name_of(note))


def analysis_window_keeps_sessions(user):
    """A session run after a restart, the analysis window not opened since: it is listed there when
    the user opens it, and again after the next start."""
    import observers
    ready_with_subject(user)
    restart(user)
    user.select_in_outline(DEMOS["plates"])
    user.start_run("Ada")
    with observers.LogReadingObserver(user.desktop, lambda: user.newest(".ltspx"), observers.digit_typer(5)):
        user.wait_for_session_end(bound=400.0)
    titles = user.analysis_session_titles("Ada")
    say("the analysis window lists: %s" % " | ".join(titles))
    check(any(DEMOS["plates"] in title for title in titles), "the session's experiment is not named: %s" % titles)
    lists_the_same_after_a_restart(user, titles)


ANY_OBSERVER_CASES = {
    "staircase": (two_interval("Contrast", "Contrast"), whole_staircase),
    "constant": (two_interval("Tilt", "Carrier Orientation"),
                 whole_constant("Two intervals", 15, [3] * 5)),
    "bayesian": (two_interval("Contrast", "Contrast"), whole_bayesian),
    "dots": (yes_no("right_arrow", "left_arrow", lambda coherence: coherence <= 0),
             whole_constant("Yes or no", 18, [3] * 6)),
    "plates": (digits(), whole_plates),
    "plaid": (yes_no("y", "n", lambda contrast: contrast == 0), whole_constant("Yes or no", 15, [3] * 5)),
    "adjustment": (adjusting(), whole_adjustment),
}


# Experiments made with the new-experiment wizard as a user makes them, each run as made to its end
# by an observer at chance: name, method, procedure, stimulus, interleaving, binding. The
# multi-element stimuli, whose elements are full-field gratings, take seconds a frame on a software
# renderer at full screen: the in-process runs cover them. The random dots have a case of their own,
# which watches the dots on the screen.
WIZARD_TABLES = {
    "wizard-adaptive": (
        ("Wizard Staircase Yes-No", "Staircase", "Yes/No", "Grating", False, False),
        ("Wizard Staircase Disc", "Staircase", "Discrimination", "Static", True, True),
        ("Wizard Bayesian Yes-No", "Bayesian", "Yes/No", "Timeline", False, False),
    ),
    "wizard-fixed": (
        ("Wizard Constant Disc", "Constant Stimuli", "Discrimination", "Shape", False, False),
        ("Wizard Adjustment", "None", "Adjustment", "Text", True, False),
        ("Wizard Forced Choice", "None", "n-Forced Choice", "Checkerboard", False, True),
    ),
}

# The trials a method's skeleton runs, whatever the observer answers: a first try of a minute or so.
WIZARD_TRIALS = {"Bayesian": 35, "Constant Stimuli": 30}

# The keys the wizard names for the keyboard, and how many of them answer each procedure.
WIZARD_KEYS = ("left_arrow", "right_arrow", "up_arrow")
WIZARD_ANSWERS = {"n-Forced Choice": 2, "Discrimination": 2, "Yes/No": 3, "Adjustment": 3}


def wizard_experiments(user, table, watch=None, ready=ready_with_subject):
    """Each experiment of the table made through the wizard's sheet, then run as made by an observer at
    chance: it ends by itself, with its trials in its data file (as many as its method's skeleton
    runs), the keys the wizard named, no error, and the display's "Default" calibration. Its session
    log, and the application log that holds the wizard's hints, say what each line is about. watch,
    when given, wraps the observer's answer function and so sees the session's lines first; ready
    brings the program to a subject to run with. Returns the last session's log."""
    import observers
    from user import measured, read_data_file, records

    ready(user)
    for seed, (name, method, procedure, stimulus, interleaving, conditional) in enumerate(table):
        say("%s: %s, %s, %s%s%s" % (name, method, procedure, stimulus, ", interleaved" if interleaving else "",
                                   ", bound" if conditional else ""))
        user.make_wizard_experiment(name, method, procedure, stimulus, interleaving, conditional)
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
    check_log_reads(user.desktop.application_log(), "the application log")
    return log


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


def bright_blobs(shot, rise=40):
    """The sizes, in pixels, of the blobs of a screenshot brighter than its background (its most
    common pixel) by rise grey levels or more, neighbours joined across sides."""
    import collections
    grey = [sum(w * c for w, c in zip(LUMINANCE_WEIGHTS, rgb)) for rgb in shot.pixels()]
    background = sum(w * c for w, c in zip(LUMINANCE_WEIGHTS, collections.Counter(shot.pixels()).most_common(1)[0][0]))
    bright = [g >= background + rise for g in grey]
    width, height = shot.width, shot.height
    sizes = []
    for start in range(width * height):
        if not bright[start]:
            continue
        bright[start] = False
        stack, size = [start], 0
        while stack:
            at = stack.pop()
            size += 1
            x, y = at % width, at // width
            for near, inside in ((at - 1, x > 0), (at + 1, x < width - 1), (at - width, y > 0),
                                 (at + width, y < height - 1)):
                if inside and bright[near]:
                    bright[near] = False
                    stack.append(near)
        sizes.append(size)
    return sizes


class DotWatcher:
    """Looks at the middle of the screen, where the dots' aperture is, a few times during each of the
    first presentations, before the observer answers it."""

    def __init__(self, user, presentations=2, after=(0.2, 0.45, 0.7), side=600):
        self.user, self.left, self.after, self.side = user, presentations, after, side
        self.shots = []

    def __call__(self, answer):
        import observers

        def watched(lines):
            if observers.PRESENTATION_STARTS in lines and self.left > 0:
                self.left -= 1
                began = time.monotonic()
                width, height = (int(n) for n in self.user.desktop.screen.split("x"))
                for delay in self.after:
                    time.sleep(max(0.0, began + delay - time.monotonic()))
                    self.shots.append(self.user.desktop.screenshot((width - self.side) // 2, (height - self.side) // 2,
                                                                   self.side, self.side))
            return answer(lines)

        return watched


def wizard_random_dots(user):
    """The random dots of an experiment the wizard makes, run by an observer at chance: every screen
    capture taken while the dots are shown holds dozens of bright dot-sized blobs (the wizard's set
    has 50 dots; overlaps and dots leaving the aperture hide a few), and the session draws its frames
    in time (a set of full-screen textures missed 59 frames of 61)."""
    watcher = DotWatcher(user)
    log = wizard_experiments(user, (("Wizard Random Dots", "Constant Stimuli", "Yes/No", "RDK", False, False),),
                             watcher)
    for number, shot in enumerate(watcher.shots):
        keep_picture(shot, "wizard-dots-%d" % number)
        sizes = bright_blobs(shot)
        dots = [size for size in sizes if size <= 100]
        say("a capture holds %d dot-sized bright blobs (sizes %s) and %d larger ones"
            % (len(dots), sorted(dots), len(sizes) - len(dots)))
        check(len(dots) >= 25, "the capture shows %d dots, not the wizard's 50" % len(dots))
    check(len(watcher.shots) == 6, "%d captures of the dots, not 6" % len(watcher.shots))
    missed = re.search(r"Missed frames: ([0-9.]+) %", log)
    say("the session log: %s" % (missed.group(0) if missed else "no count of missed frames"))
    check(missed and float(missed.group(1)) < 50.0, "the session missed most of its frames")


def choices_kept(user):
    """Full Screen chosen in the designer, Ctrl+C, a new start: the designer shows Full Screen again.
    The first start's log reads as text: no property list of devices, no "(null)", no display named
    "undefined"."""
    import re
    import accessible as a
    user.attach()
    user.finish_setup_assistant()
    user.designer()
    user.click(a.find(user.main_window(), "check box", "Windowed"))
    a.find(user.main_window(), "check box", "Full Screen")
    check(user.desktop.quit() == 0, "the program did not quit cleanly on Ctrl+C")
    log = user.desktop.application_log()
    say("the first session's log has %d lines" % len(log.splitlines()))
    for words in ("(null)", "'undefined'"):
        check(words not in log, "the log holds %r:\n%s" % (words, log))
    # A property list written out: a line that is only a brace or parenthesis, or a "key = value;" line.
    dumped = [line for line in log.splitlines() if re.match(r"^\s*([{}()],?|\w+ = .*;)\s*$", line)]
    check(not dumped, "the log holds %d lines of property lists:\n%s" % (len(dumped), "\n".join(dumped[:20])))

    user.desktop.launch()
    user.attach()
    user.skip_calibration_reminder()
    user.designer()
    a.find(user.main_window(), "check box", "Full Screen")
    check(not a.find_all(user.main_window(), "check box", "Windowed"), "the designer shows Windowed again")


CASES = {
    "first-start": first_start,
    "demo-staircase": demo_staircase,
    "demo-constant": demo_constant,
    "demo-bayesian": demo_bayesian,
    "demo-dots": demo_dots,
    "demo-plates": demo_plates,
    "demo-plaid": demo_plaid,
    "demo-adjustment": demo_adjustment,
    "estimates-not-reached": estimates_not_reached,
    "reaction-times": reaction_times_at_known_delays,
    "killed-session-is-recovered": killed_session_is_recovered,
    "damaged-database-is-set-aside": damaged_database_is_set_aside,
    "changed-grating-runs": changed_grating_runs,
    "report-reads-in-a-browser": report_reads_in_a_browser,
    "stopped-session-is-kept": stopped_session_is_kept_and_not_replaced,
    "keep-question-unanswered-or-declined": keep_question_unanswered_or_declined,
    "start-times-out-then-session": start_left_to_time_out_then_session,
    "analysis-window-keeps-sessions": analysis_window_keeps_sessions,
    "fit-outside-the-tilts-is-marked": fit_outside_the_tilts_is_marked,
    "wizard-adaptive": lambda user: wizard_experiments(user, WIZARD_TABLES["wizard-adaptive"]),
    "wizard-fixed": lambda user: wizard_experiments(user, WIZARD_TABLES["wizard-fixed"]),
    "wizard-dots": wizard_random_dots,
    "choices-kept": choices_kept,
    "preview-names-run-time-values": preview_names_run_time_values,
    "laptop-windows-fit": laptop_windows_fit,
    "designer-kept-size-on-a-laptop": designer_kept_size_on_a_laptop,
}

# The screen of a case that is not the desktop's 1920 x 1080.
SCREENS = {
    "laptop-windows-fit": "1366x768",
    "wizard-composed-stimuli-keep-time": "1366x768",
}
CASES.update({"demo-%s-any-observer" % key: any_observer(key, observers_of_demo, whole)
              for key, (observers_of_demo, whole) in ANY_OBSERVER_CASES.items()})
# Cases kept in modules of their own: each names its cases, some built from the helpers here.
for module_name in ("cases_window", "cases_store", "cases_startup", "cases_adjustment",
                    "cases_wizard", "cases_judgement", "cases_access"):
    module = __import__(module_name)
    CASES.update(module.cases(sys.modules[__name__]) if hasattr(module, "cases") else module.CASES)


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        print("usage: run_case.py PROGRAM CASE, CASE one of: " + ", ".join(CASES))
        return 2
    program, name = sys.argv[1], sys.argv[2]
    # TP_SCREEN (e.g. "1366x768") runs a case on another screen, to measure it there.
    desktop = Desktop(program, screen=os.environ.get("TP_SCREEN") or SCREENS.get(name, "1920x1080")).start()
    desktop.use_in_this_process()
    from user import User  # the accessibility client talks to this desktop's buses
    user = User(desktop)
    passed = False
    try:
        desktop.launch()
        CASES[name](user)
        passed = True
    except Exception:
        traceback.print_exc()
        try:
            import accessible
            if user.app is not None:
                say("\nWhat the program showed:\n" + "\n".join(
                    line for line in accessible.dump(user.app, limit=6) if "(hidden)" not in line))
        except Exception:
            pass
        say("\nThe application log's end:\n" + desktop.application_log()[-4000:])
        say("\nThe program's output:\n" + read_text(os.path.join(desktop.runtime, "program-output.txt"))[-2000:])
    finally:
        try:
            if desktop.running():
                desktop.quit()
        except Failure as error:
            say(str(error))
            passed = False
        reports = desktop.sanitizer_reports()
        if reports:
            say("\nThe sanitizer reported:\n" + "\n".join(reports[:20]))
            passed = False
        desktop.close()
    print("%d passed, %d failed" % (int(passed), int(not passed)))
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
