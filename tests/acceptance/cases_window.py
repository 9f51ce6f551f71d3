"""The analysis window as a scientist first reads a session in it: on the run's own estimate."""

import re


def figures(legend_line):
    """The estimate and its spread in a legend's line "Contrast = 11.004 */ 1.109"."""
    found = re.search(r"= ([-0-9.]+) (?:\*/|±) ([-0-9.]+)", legend_line)
    return (float(found.group(1)), float(found.group(2))) if found else None


def staircase_opens_on_the_runs_estimate(user):
    """The staircase demo answered by an observer who sees contrasts of 12 % and above: the analysis
    window's first "Threshold across trials" is the data file's estimate (troughs and peaks, geometric
    mean), and again after a restart. A second session, seen twice and then never, is cut short at
    the maximum: the Subjects panel's entry of that session says so."""
    import observers
    from run_case import check, ready_with_subject, restart, right_at_first, run_session, say
    from user import read_data_file, record_named

    ready_with_subject(user)
    sighted = observers.two_interval_observer("Contrast", "Contrast", lambda level: level >= 12.0)
    data = read_data_file(run_session(user, "staircase", sighted))
    threshold = record_named(data, "Staircase").get("Threshold", {})
    run = (float(threshold["Mean"]), float(threshold["Std"]))
    options = threshold.get("Options", {})
    say("the data file: mean %.4f, spread %.4f, %s, %s mean, %s samples"
        % (run[0], run[1], options.get("TroughsPeaks"), options.get("MeanCalculation"), threshold.get("Samples")))
    check(abs(run[0] - 10.0) > 0.5, "the sighted observer's estimate %s is not between its troughs and peaks" % run[0])

    def first_figure(when):
        legend = user.analysis_track_legend("Ada", "Staircase").split("\n")
        say("the analysis window %s: %s" % (when, " / ".join(legend)))
        shown = figures(legend[0])
        check(shown is not None and "*/" in legend[0],
              "the window %s does not show the run's geometric estimate: %s" % (when, legend))
        check(abs(shown[0] - run[0]) < 6e-4 and abs(shown[1] - run[1]) < 6e-4,
              "the window %s shows %s where the data file holds %s" % (when, shown, run))
        check(len(legend) == 1, "the run's own estimate is shown with more: %s" % legend)

    first_figure("at first")
    restart(user)
    first_figure("after a restart")

    user.toolbar("Designer")
    run_session(user, "staircase", observers.two_interval_observer("Contrast", "Contrast", right_at_first(2)))
    notes = [row.get("Notes", "") for row in user.sessions_of("Ada")]
    say("the Subjects panel's notes: %s" % notes)
    expected = "Staircase: Contrast threshold not reached, above the maximum, after 1 of 4 reversals."
    check(expected in notes, "no session of the Subjects panel says the staircase was cut short: %s" % notes)
    check("" in notes, "the session that reached its estimate is noted too: %s" % notes)


CASES = {
    "staircase-opens-on-the-runs-estimate": staircase_opens_on_the_runs_estimate,
}
