"""The demos as a user meets them: each run for a new subject by a good observer, its data file read
back and its session exported as text from the analysis window; each run again by observers who
cannot see or answer wrong, who must still get a whole session; and answers at known delays whose
reaction times the session records."""

import math
import os
import re
import time

from desktop import LUMINANCE_WEIGHTS, check, read_text, say
from sessions import DEMOS, ready_with_subject, run_demo, run_session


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


CASES = {
    "demo-staircase": demo_staircase,
    "demo-constant": demo_constant,
    "demo-bayesian": demo_bayesian,
    "demo-dots": demo_dots,
    "demo-plates": demo_plates,
    "demo-plaid": demo_plaid,
    "demo-adjustment": demo_adjustment,
    "reaction-times": reaction_times_at_known_delays,
}
CASES.update({"demo-%s-any-observer" % key: any_observer(key, observers_of_demo, whole)
              for key, (observers_of_demo, whole) in ANY_OBSERVER_CASES.items()})
