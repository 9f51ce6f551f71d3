"""The way through a session that the cases of several topics share: the demos by name, a new
account ready with its subject, a demo run to its end by an observer (its log read for lines a user
cannot read), stopped at the keep question, recovered at the next start, and the program started
again."""

import os
import re

import observers
from desktop import check, read_text, say
from user import read_data_file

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
    user.select_in_outline(DEMOS["staircase"])
    user.start_run("Ada")
    answer = observers.two_interval_observer("Contrast", "Contrast", observers.weibull_judgement(5.0, 3.0, 0.5, seed))
    with observers.LogReadingObserver(user.desktop, lambda: user.newest(".ltspx"), answer,
                                      stop_after=stop_after) as observer:
        alert = user.alert_with("Would you like to keep the Session data?", bound=300.0)
    check(observer.stopped, "the observer never stopped the session")
    return alert


def finished_trials(journal_path):
    """The trials a session's journal marks as finished (the marks are synced at each trial's end)."""
    with open(journal_path, "rb") as handle:
        text = handle.read().decode("utf-8", errors="replace")
    return len(re.findall(r"^trial \d+ \d+$", text, re.MULTILINE))
