"""What a session concludes where it did not reach an estimate: a staircase cut short at its maximum
and an adjustment never confirmed say so in the data file, the session log, the exported text and
the analysis window's plot; a staircase stopped with Escape says how far its track went in the data
file, the session log, the analysis window and the Subjects panel; a session whose fit the run could
not make is refitted in the analysis window, and every refit shows the run's reason."""

import math
import re

from desktop import check, keep_picture, read_text, say, wait_for
from sessions import ready_with_subject, right_at_first, run_session, stop_session_at_question

STOPPED = re.compile(r"Contrast threshold not reached, after (\d+) of 4 reversals, stopped by the user")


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
    warning = "Warning in Staircase 'Staircase': Contrast threshold not reached, above the maximum, " \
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
    check("Warning in Adjustment 'Adjustment': Contrast not set, steps ran out, never confirmed" in log,
          "the session log does not warn that the adjustment was not set")
    row = estimate_row(text, "Contrast")
    say("the exported estimate: %s" % row)
    check(row.get("Threshold") == "not set" and row.get("Track") == "steps ran out, never confirmed",
          "the exported text does not say the adjustment was not set: %s" % row)
    legend = user.analysis_track_legend("Ada", "Adjustment")
    say("the analysis window's plot: %s" % legend.replace("\n", " / "))
    check(legend == "Contrast not set: steps ran out, never confirmed",
          "the plot does not say the adjustment was not set: %r" % legend)


def staircase_stopped_early(user):
    """The staircase demo stopped with Escape in its fourth trial and kept: its threshold is not
    reached, after the reversals it had, stopped by the user; the data file says so, the session log
    warns of it, the analysis window's plot of the track says it under the estimate, and the
    Subjects panel's Estimates cell reads it from the data file."""
    import accessible as a
    from user import read_data_file, record_named
    ready_with_subject(user)
    stop_session_at_question(user, 5, 3)
    a.settle(0.5)
    user.desktop.key("Escape")
    user.desktop.key("Return")
    wait_for("the keep question to go", lambda: not user.alerts(), bound=30.0)

    data = read_data_file(user.newest(".dtspx"))
    threshold = record_named(data, "Staircase").get("Threshold", {})
    said = {k: threshold.get(k) for k in ("Reached", "Ending", "Reversals", "Reversals Asked", "Samples")}
    say("the data file's threshold: %s, over the levels %s" % (said, threshold.get("Data")))
    check(said["Reached"] is False and said["Ending"] == "Stopped by the user" and said["Reversals Asked"] == 4
          and isinstance(said["Reversals"], int), "the data file does not say how far the track went: %s" % said)
    reversals = said["Reversals"]
    words = "Contrast threshold not reached, after %d of 4 reversals, stopped by the user" % reversals

    log = open(user.newest(".ltspx"), encoding="utf-8", errors="replace").read()
    check("Warning in Staircase 'Staircase': " + words in log, "the session log does not warn that it was stopped")

    legend = user.analysis_track_legend("Ada", "Staircase").split("\n")
    say("the analysis window's plot: %s" % " / ".join(legend))
    check(legend[-1] == "Not reached: after %d of 4 reversals, stopped by the user" % reversals,
          "the plot does not say the threshold was not reached: %s" % legend)
    check(reversals > 0 or "undefined" in legend[0],
          "the plot shows an estimate that a track without reversals does not have: %s" % legend[0])
    keep_picture(user.desktop.screenshot(*a.extents(user.main_window())), "acceptance-staircase-stopped-early")

    rows = user.sessions_of("Ada")
    say("the Subjects panel: %s" % [(r.get("Session"), r.get("Estimates")) for r in rows])
    check(len(rows) == 1 and rows[0].get("Files") == "" and STOPPED.search(rows[0].get("Estimates", "")),
          "the Estimates cell does not say the threshold was not reached: %s" % rows)
    keep_picture(user.desktop.screenshot(*a.extents(user.main_window())), "acceptance-subjects-stopped-staircase")


def phrases(note):
    """A note's phrases, whether it joins them in one sentence or in several."""
    return [p[:1].lower() + p[1:] for p in re.split(r"[.;] ", note.strip().rstrip("."))]


def scored_in_turn(rights):
    """A judgement for the two-interval observer: the trials of each tilt answered right or wrong in
    the order rights gives them (tilt: [True, False, ...]), whatever order the run draws the tilts in."""
    seen = {}

    def right(tilt):
        nearest = min(rights, key=lambda t: abs(t - tilt))
        count = seen.get(nearest, 0)
        seen[nearest] = count + 1
        answers = rights[nearest]
        return answers[count % len(answers)]

    return right


def refit_of_a_refused_fit(user):
    """The orientation demo answered by a sighted observer, 2, 1, 3, 3 and 3 of 3 right from the
    smallest tilt up: no Weibull follows those scores, and the run keeps its fit as not made with its
    reason. Chosen in the analysis window, the performance is refitted at once, and again by Fit, by
    the standard fit and by a parametric bootstrap: each time the legend and the note beside the plot
    give the run's reason first, and the log never calls the values invalid arguments."""
    import accessible as a
    import observers
    from user import read_data_file, record_named
    ready_with_subject(user)
    answers = scored_in_turn({0.5: [True, True, False], 1.375: [True, False, False], 2.25: [True], 3.125: [True],
                              4.0: [True]})
    data = read_data_file(run_session(
        user, "constant", observers.two_interval_observer("Tilt", "Carrier Orientation", answers)))
    method = record_named(data, "Constant stimuli (Two intervals)")
    fitting = method.get("Fitting", {})
    say("the data file's scores %s; fit %s" % (method.get("Scoring"), fitting))
    check("Not Fitted" in fitting, "the run made a fit of these scores: %s" % fitting)
    reason = fitting["Not Fitted"]

    window = user.open_analysis_data_set("Ada", "Constant stimuli (Two intervals)", "Performance (Tilt)")
    plot = a.find(window, None, "Plot")
    first = "Not fitted: " + reason

    def shown(where):
        note = a.name_of(wait_for("the note beside the plot (%s)" % where,
                                  lambda: next(a.matching(window, "label", lambda n: n.startswith(first)), None), 120.0))
        legend = wait_for("the plot's legend (%s)" % where, lambda: plot.description or None)
        say("%s: legend %r; beside the plot %r" % (where, legend, note))
        check(legend.split("\n")[0] == first, "%s: the legend does not give the run's reason first: %r" % (where, legend))
        check(note.startswith(first + ";") or note == first + ".", "%s: the note: %r" % (where, note))
        return note

    quick = shown("the data set chosen")
    check(phrases(quick) == phrases(fitting.get("Note", "")), "the quick refit does not say what the file says: %r "
          "against %r" % (quick, fitting.get("Note")))
    a.settle(1.0)
    keep_picture(user.desktop.screenshot(*a.extents(window)), "acceptance-refit-of-a-refused-fit")

    for choice in ("Standard", "Parametric Bootstrap"):
        user.refit(window, choice)
        shown("refitted by the %s" % choice)
    check("invalid arguments" not in user.desktop.application_log(),
          "the application log calls valid values invalid arguments")


CASES = {
    "estimates-not-reached": estimates_not_reached,
    "staircase-stopped-early-says-what-it-has": staircase_stopped_early,
    "refit-of-a-refused-fit-shows-its-reason": refit_of_a_refused_fit,
}
