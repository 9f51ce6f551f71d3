"""Every estimate judged by its evidence, where a scientist reads it: observers at chance in the
Bayesian and yes/no demos are marked in the data file, the analysis window and the exported text;
the dots demo at chance keeps no fit that ran away, and says why; a refit in the analysis window
of an always-wrong session is marked as the run's own fit is; a fit beyond the levels shown is
named so, and a sighted observer's threshold is kept and shown."""

import re

from desktop import check, keep_picture, read_text, say, wait_for
from sessions import ready_with_subject, run_session

MARK = "answers not shown to depend on the level (trend test p = "
# Words that tell a reader the observer may not have seen anything.
AT_CHANCE = ("too few to tell an observer from chance", "too few to show a steady rise", "not shown to be above chance",
             "never above chance", "below chance")


def window_note(user, group, data_set, phrase):
    """The note beside the plot once the session's data set is chosen in the analysis window."""
    import accessible as a
    note = a.find(user.open_analysis_data_set("Ada", group, data_set), "label", lambda n: phrase in n)
    say("beside the plot: %r" % a.name_of(note))
    return a.name_of(note)


def exported(user):
    user.click(user.analysis_session_row("Ada"))
    return read_text(user.export_selected_session_as_text())


def bayesian_at_chance(user):
    """The Bayesian demo answered by a coin: six or so of its twelve scored trials right, some
    levels right every time. Alpha stays as computed, marked with the trend test's p and the
    spread its posterior keeps."""
    import observers
    from user import read_data_file, record_named
    ready_with_subject(user)
    data = read_data_file(run_session(
        user, "bayesian", observers.two_interval_observer("Contrast", "Contrast", observers.at_chance(11))))
    fitting = record_named(data, "Bayesian").get("Fitting", {})
    note = fitting.get("Note", "")
    say("the data file's fit: alpha %s, note %r" % (fitting.get("Alpha"), note))
    check(isinstance(fitting.get("Alpha"), float), "alpha is not kept as computed")
    check(fitting.get("Answers Not Shown To Depend On Level") is True and MARK[1:] in note
          and "the posterior on alpha still spreads" in note, "the data file's fit is not marked: %s" % fitting)
    text = exported(user)
    check(MARK in text, "the exported text does not say it:\n" + text[:3000])
    shown = window_note(user, "Bayesian", "Alpha across trials", MARK[1:])
    check("the posterior on alpha still spreads" in shown, "the note beside the plot: %r" % shown)


def by_level(choose):
    """An observer of the constant-stimuli demos that answers each level's trials in turn,
    whatever order the run draws them in: choose(level, count) answers the level's trial count
    (0 for its first)."""
    import observers
    current = re.compile(r"current level = ([-0-9.e]+),")
    state = {"level": 0.0}
    seen = {}

    def answer(lines):
        if not observers.read_level(current, lines, state):
            return None
        count = seen.get(state["level"], 0)
        seen[state["level"]] = count + 1
        return choose(state["level"], count)

    return answer


def plaid_at_chance(user):
    """The plaid demo answered yes or no by a coin. Chance in yes/no is 0 %, so every contrast
    scores above it; the fit's threshold is kept, marked as answers that do not follow the
    contrast. The coin is tossed for each contrast's first, second and third trial, not in the
    order the run draws the trials: drawn in that order, one session in twenty would by chance
    rise with the contrast, and rightly go unmarked. These tosses give 2, 1, 3, 1 and 2 yes from
    the lowest contrast up, every session."""
    import random
    from user import read_data_file, record_named
    ready_with_subject(user)
    coin = by_level(lambda level, count: "y" if random.Random(
        "13:%d:%d" % (round(level), count)).random() < 0.5 else "n")
    data = read_data_file(run_session(user, "plaid", coin))
    method = record_named(data, "Constant stimuli (Yes or no)")
    fitting = method.get("Fitting", {})
    say("the data file's scores %s; fit %s" % (method.get("Scoring"), fitting))
    check(fitting.get("Answers Not Shown To Depend On Level") is True and MARK[1:] in fitting.get("Note", ""),
          "the data file's fit is not marked: %s" % fitting)
    text = exported(user)
    check(MARK in text, "the exported text does not say it:\n" + text[:3000])
    if "Not Fitted" not in fitting:
        window_note(user, "Constant stimuli (Yes or no)", "Model/Fit (Increasing Weibull)", MARK[1:])


def level_blind(yes, no):
    """Answers that ignore the level: at every level, in the order its trials come, yes, no and
    yes again, whatever order the run gives the levels."""
    return by_level(lambda level, count: no if count % 3 == 1 else yes)


def dots_at_chance(user):
    """The dots demo answered left or right whatever the coherence: the logistic fit to scores
    that do not rise runs off to numbers beyond the coherences shown, or cannot be made. No such
    numbers are stored; the file, the log and the exported text say the fit was not made, and
    why."""
    from user import read_data_file, record_named
    ready_with_subject(user)
    path = run_session(user, "dots", level_blind("right_arrow", "left_arrow"))
    data = read_data_file(path)
    method = record_named(data, "Constant stimuli (Yes or no)")
    fitting = method.get("Fitting", {})
    say("the data file's scores %s; fit %s" % (method.get("Scoring"), fitting))
    check("Not Fitted" in fitting and "Alpha" not in fitting and "Beta" not in fitting
          and "Threshold" not in method, "a fit is stored as numbers: %s" % fitting)
    reason = fitting["Not Fitted"]
    check(fitting.get("Note", "").startswith("Not fitted: " + reason),
          "the data file's note does not give the reason: %r" % fitting.get("Note"))
    log = read_text(user.newest(".ltspx"))
    check(reason in log, "the session log does not give the reason %r" % reason)
    text = exported(user)
    check("not fitted: " + reason in text.lower() or "Not fitted: " + reason in text,
          "the exported text does not give the reason:\n" + text[:3000])


def refit_always_wrong(user):
    """The orientation demo answered always wrong, its performance refitted in the analysis
    window with the fit panel as it opens: the panel starts from the run's own miss rate, and the
    refit is read as the run's fit is, marked in its legend and in the note beside the plot as
    answers below chance, with no number that is not one. Refitted again by a parametric
    bootstrap, the fit is marked alike, or refused with the reason it differs from the fit to the
    answers themselves."""
    import accessible as a
    import observers
    from user import read_data_file, record_named
    ready_with_subject(user)
    data = read_data_file(run_session(
        user, "constant", observers.two_interval_observer("Tilt", "Carrier Orientation", observers.never_right)))
    run_miss_rate = 100.0 * record_named(data, "Constant stimuli (Two intervals)")["Fitting"]["Miss Rate"]

    window = user.open_analysis_data_set("Ada", "Constant stimuli (Two intervals)", "Performance (Tilt)")
    shown = a.text_of(a.find(window, "spin button", "Miss rate"))
    say("the fit panel's miss rate %r; the run's %.1f %%" % (shown, run_miss_rate))
    number = re.search(r"[-0-9.]+", shown)
    check(number and abs(float(number.group()) - run_miss_rate) < 0.05,
          "the fit panel's miss rate %r is not the run's %.1f %%" % (shown, run_miss_rate))

    plot = a.find(window, None, "Plot")
    before = plot.description
    # The refit's best-fit values are drawn, not read out: the plot's pixels show it was made.
    drawn = user.desktop.screenshot(*a.extents(plot)).data
    user.refit(window)
    note = a.name_of(a.find(window, "label", lambda n: "outside the levels tested" in n))
    legend = wait_for("the plot's legend", lambda: plot.description or None)
    say("the run's legend: %r" % before)
    say("the refit's legend: %r" % legend)
    say("beside the plot: %r" % note)
    check(wait_for("the refit drawn", lambda: user.desktop.screenshot(*a.extents(plot)).data != drawn, 30.0),
          "the plot is drawn as it was before the refit")
    keep_picture(user.desktop.screenshot(*a.extents(window)), "acceptance-refit-of-an-always-wrong-session")
    for text, where in ((legend, "the refit's legend"), (note, "the note beside the plot")):
        check("outside the levels tested" in text and "below chance" in text.lower(),
              "%s is not marked: %r" % (where, text))
        check(not re.search(r"\bnan\b|(?<![A-Za-z])-?inf\b", text, re.IGNORECASE),
              "%s shows a number that is not one: %r" % (where, text))

    # The same answers refitted by a parametric bootstrap: kept and marked alike, or refused with
    # the reason the two differ and the estimate of the fit to the answers beside it.
    user.refit(window, "Parametric Bootstrap")
    note = a.name_of(a.find(window, "label", lambda n: "below chance" in n))
    legend = wait_for("the plot's legend", lambda: plot.description or None)
    say("the bootstrap's legend: %r" % legend)
    say("beside the plot: %r" % note)
    keep_picture(user.desktop.screenshot(*a.extents(window)), "acceptance-bootstrap-of-an-always-wrong-session")
    for text, where in ((legend, "the bootstrap's legend"), (note, "the note beside the plot")):
        check("below chance" in text.lower(), "%s is not marked: %r" % (where, text))
        if text.lower().startswith("not fitted"):
            check("ran away" in text and "the fit to the answers themselves stands" in text.lower(),
                  "%s refuses the fit without saying why the refit differs: %r" % (where, text))
        else:
            check("outside the levels tested" in text, "%s is not marked: %r" % (where, text))
        check(not re.search(r"\bnan\b|(?<![A-Za-z])-?inf\b", text, re.IGNORECASE),
              "%s shows a number that is not one: %r" % (where, text))


def orientation_seen_above_a_tilt(user):
    """The orientation demo answered by an observer who sees every tilt from 1.5 degrees on and
    guesses below: a sighted observer in a short design. The file, the window and the exported
    text may say the trials were too few to place the threshold, never that the observer may be
    at chance."""
    import observers
    from user import read_data_file, record_named
    ready_with_subject(user)
    guess = observers.at_chance(23)
    data = read_data_file(run_session(
        user, "constant",
        observers.two_interval_observer("Tilt", "Carrier Orientation",
                                        lambda tilt: abs(tilt) >= 1.5 or guess(tilt))))
    method = record_named(data, "Constant stimuli (Two intervals)")
    fitting = method.get("Fitting", {})
    say("the data file's scores %s; fit %s" % (method.get("Scoring"), fitting))
    check(fitting.get("Chance Finding") in ("None", "Above Chance, Level Dependence Not Shown"),
          "the data file's fit finds the answers at or below chance: %s" % fitting)
    check(fitting.get("Too Few Trials To Tell From Chance") is not True,
          "the data file says the trials are too few to tell from chance: %s" % fitting)
    text = exported(user)
    for where, words in (("the data file's note", fitting.get("Note", "")), ("the exported text", text)):
        for at_chance in AT_CHANCE:
            check(at_chance not in words.lower(), "%s says %r:\n%s" % (where, at_chance, words[:3000]))
    # The exported text is the window's Fitting table; beside the plot of the run's fit, the same.
    if "Not Fitted" not in fitting and "above chance" in fitting.get("Note", ""):
        shown = window_note(user, "Constant stimuli (Two intervals)", "Model/Fit (Increasing Weibull)",
                            "above chance")
        check(shown == fitting["Note"], "beside the plot %r, in the data file %r" % (shown, fitting["Note"]))


def plaid_flat_fit(user):
    """The plaid demo answered yes or no by a pattern blind to the contrast, 33, 100, 33, 0 and
    67 % yes from the lowest contrast up: the Weibull fit flattens until it meets the criterion
    nowhere. No threshold at infinity is kept: the file, the log and the exported text say the
    fit was not made, and why."""
    from user import read_data_file, record_named
    ready_with_subject(user)
    # The answers of each contrast's three trials, in the order they come.
    pattern = {0: "ynn", 2: "yyy", 4: "nyn", 6: "nnn", 8: "yny"}
    answer = by_level(lambda level, count: pattern.get(int(round(level)), "ynn")[count % 3])
    data = read_data_file(run_session(user, "plaid", answer))
    method = record_named(data, "Constant stimuli (Yes or no)")
    fitting = method.get("Fitting", {})
    say("the data file's scores %s; fit %s" % (method.get("Scoring"), fitting))
    threshold = method.get("Threshold", {})
    check(not isinstance(threshold, dict) or all(
        isinstance(v, (int, float)) and abs(v) != float("inf") for k, v in threshold.items() if k == "Mean"),
        "the data file keeps a threshold that is no number: %s" % threshold)
    text = exported(user)
    infinite = re.compile(r"\binfinite\b|(?<![A-Za-z])[-+]?inf\b", re.IGNORECASE)
    for where, words in (("the data file's fit", str(fitting)), ("the exported text", text)):
        check(not infinite.search(words), "%s shows an infinite threshold:\n%s" % (where, words[:3000]))
    if "Not Fitted" in fitting:
        check(fitting.get("Note", "").startswith("Not fitted: " + fitting["Not Fitted"]),
              "the data file's note does not give the reason: %r" % fitting.get("Note"))
        check("Not fitted: " + fitting["Not Fitted"] in text or "not fitted: " + fitting["Not Fitted"] in text,
              "the exported text does not give the reason:\n" + text[:3000])


def fit_outside_the_tilts_is_marked(user):
    """The orientation demo answered always wrong: the fitted threshold lies far beyond the tilts
    shown, from answers below chance, and named so. The number stays, and the data file, the analysis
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
    check(fitting.get("Outside Tested Levels") is True and fitting.get("Never Above Chance") is True
          and fitting.get("Chance Finding") == "Below Chance" and fitting.get("Below Chance Test P", 1.0) < 0.001,
          "the data file's fit is not marked: %s" % fitting)
    phrases = "threshold outside the levels tested (0.5 to 4); performance never above chance (50 %); answers " \
              "below chance (binomial test p < 0.001): the response keys may have been swapped or the instruction " \
              "misread"
    check(fitting.get("Note") == phrases[0].upper() + phrases[1:] + ".", "the data file's note: %r" % fitting.get("Note"))

    row = user.analysis_session_row("Ada")
    user.click(row)
    text = read_text(user.export_selected_session_as_text())
    check(phrases in text, "the analysis window's Fitting table does not say it:\n" + text[:3000])

    # The run's fit in the outline, under its session and its method's group.
    window = user.open_analysis_data_set("Ada", "Constant stimuli (Two intervals)", "Model/Fit (Increasing Weibull)")
    note = a.find(window, "label", lambda n: "outside the levels tested" in n)
    say("beside the plot: %r" % a.name_of(note))
    check(a.name_of(note) == phrases[0].upper() + phrases[1:] + ".", "the note beside the plot: %r" % a.name_of(note))


def dots_seen_with_alpha_below_zero(user):
    """The dots demo answered by a sighted observer, rightward to 0, 0, 1, 2, 3 and 3 of 3 trials from
    the most leftward coherence up: the logistic fit's alpha lies just below zero and its 75 % point
    above it. The data file keeps the threshold, and the analysis window shows it, for the run's fit
    and for the quick fit of the performance alike."""
    import accessible as a
    import observers
    from user import number_in, read_data_file, record_named
    ready_with_subject(user)
    counts = {-40: 0, -24: 0, -8: 1, 8: 2, 24: 3, 40: 3}
    data = read_data_file(run_session(user, "dots", observers.counted_yes_no(counts, "right_arrow", "left_arrow")))
    method = record_named(data, "Constant stimuli (Yes or no)")
    fitting = method.get("Fitting", {})
    threshold = number_in(method, "Threshold", "Mean")
    say("the data file's scores %s; fit %s; threshold %s" % (method.get("Scoring"), fitting, threshold))
    check("Not Fitted" not in fitting and isinstance(fitting.get("Alpha"), float) and fitting["Alpha"] < 0.0,
          "the fit's alpha is not kept below zero: %s" % fitting)
    check(threshold is not None and 0.0 < threshold < 40.0,
          "the data file keeps no threshold above zero among the coherences: %s" % threshold)
    for data_set in ("Model/Fit (Increasing Logistic)", "Performance (Coherence)"):
        legend = user.analysis_legend("Ada", "Constant stimuli (Yes or no)", data_set)
        say("%s: %r" % (data_set, legend))
        keep_picture(user.desktop.screenshot(*a.extents(user.main_window())),
                     "acceptance-dots-seen-with-alpha-below-zero-%s" % data_set.split(" ")[0].replace("/", "-"))
        check("Impossible" not in legend, "%s says it cannot compute the threshold: %r" % (data_set, legend))
        shown = re.search(r"Threshold = ([-0-9.]+)", legend)
        check(shown and abs(float(shown.group(1)) - threshold) < 0.05 * max(1.0, abs(threshold)),
              "%s does not show the data file's threshold %s: %r" % (data_set, threshold, legend))


CASES = {
    "orientation-seen-above-a-tilt-is-not-called-chance": orientation_seen_above_a_tilt,
    "plaid-flat-fit-keeps-no-infinite-threshold": plaid_flat_fit,
    "refit-of-an-always-wrong-session-is-marked": refit_always_wrong,
    "bayesian-at-chance-is-marked": bayesian_at_chance,
    "plaid-at-chance-is-marked": plaid_at_chance,
    "dots-at-chance-keeps-no-runaway-fit": dots_at_chance,
    "fit-outside-the-tilts-is-marked": fit_outside_the_tilts_is_marked,
    "dots-seen-with-alpha-below-zero-keeps-its-threshold": dots_seen_with_alpha_below_zero,
}
