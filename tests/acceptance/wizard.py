"""Experiments made through the new-experiment wizard and run as made by an observer at chance, as
the cases of several topics make and run them."""

import os
import time

import observers
from desktop import check, read_text, say
from sessions import check_log_reads, ready_with_subject
from user import measured, read_data_file, records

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
