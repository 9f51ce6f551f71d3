"""Sessions that do not end as planned: killed in the middle and recovered at the next start, stopped
and kept, a keep question left unanswered or declined, a start left to time out; and the analysis
window that lists them, at once and after a restart."""

import os
import time

from desktop import check, digest, read_text, say, wait_for
from sessions import (DEMOS, finished_trials, ready_with_subject, restart, restart_and_read_recovery, run_session,
                      stop_session_at_question)


def lists_the_same_after_a_restart(user, titles):
    """The analysis window lists Ada's sessions again, as it did, after the next start."""
    restart(user)
    again = user.analysis_session_titles("Ada")
    say("after a restart it lists: %s" % " | ".join(again))
    check(again == titles, "after a restart the analysis window lists %s, not %s" % (again, titles))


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

    restart_and_read_recovery(user, finished)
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


def settled_digest(path):
    """The file's digest once it has stopped growing (a session log takes the run's last lines after
    its summary)."""
    sizes = []
    wait_for("%s to stop growing" % os.path.basename(path),
             lambda: sizes.append(os.path.getsize(path)) or (len(sizes) > 8 and len(set(sizes[-8:])) == 1),
             bound=60.0, step=0.25)
    return digest(path)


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


def session_listed_with_its_files(user):
    """The Subjects panel opened before the sessions, as it is to make their subject: each session
    recorded next is listed there with its files found, not "not found", its files in its folder."""
    import observers

    ready_with_subject(user)
    for number in (1, 2):
        if number > 1:
            user.toolbar("Designer")
        data = run_session(user, "plates", observers.digit_typer(number))
        folder = os.path.dirname(data)
        stem = os.path.splitext(os.path.basename(data))[0]
        files = sorted(name for name in os.listdir(folder) if name.startswith(stem + "."))
        say("session %d wrote %s" % (number, files))
        check({stem + ".dtspx", stem + ".rtspx", stem + ".ltspx"} <= set(files), "session %d's files: %s" % (number, files))
        rows = user.sessions_of("Ada")
        say("the Subjects panel lists: %s" % [(r.get("Session"), r.get("Files")) for r in rows])
        check(sorted(r.get("Session") for r in rows) == [str(n) for n in range(1, number + 1)],
              "the sessions listed: %s" % rows)
        lost = [r for r in rows if r.get("Files")]
        check(not lost, "sessions listed as not found though their files are in their folder: %s" % lost)


CASES = {
    "killed-session-is-recovered": killed_session_is_recovered,
    "stopped-session-is-kept": stopped_session_is_kept_and_not_replaced,
    "keep-question-unanswered-or-declined": keep_question_unanswered_or_declined,
    "start-times-out-then-session": start_left_to_time_out_then_session,
    "analysis-window-keeps-sessions": analysis_window_keeps_sessions,
    "session-listed-with-its-files": session_listed_with_its_files,
}
