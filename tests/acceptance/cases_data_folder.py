"""Acceptance cases of a data folder on a disk that is full, or that fills while a session runs: the
data folder is a small file system of its own (a tmpfs of a few kilobytes mounted over it, as a lab
finds a full disk), which needs the privilege to mount; where the machine refuses it the case is
skipped."""

import contextlib
import os
import re
import shutil
import sqlite3
import subprocess
import tempfile

from desktop import Skipped, check, keep_picture, say, wait_for
from sessions import DEMOS, finished_trials, ready_with_subject, restart_and_read_recovery


class SmallDisk:
    """A tmpfs of the given size mounted over the folder for the case's length; fill() takes every
    free byte with one file of its own, empty() gives the room back."""

    def __init__(self, folder, size):
        self.folder = folder
        self.size = size
        self.filler = os.path.join(folder, ".filler")

    def __enter__(self):
        os.makedirs(self.folder, exist_ok=True)
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%s,mode=0755" % self.size, "tmpfs", self.folder],
                              capture_output=True, text=True)
        if done.returncode != 0:
            raise Skipped("no small file system can be mounted here: " + (done.stderr or done.stdout).strip())
        say("the data folder %s is a file system of %s" % (self.folder, self.size))
        return self

    def __exit__(self, *failure):
        subprocess.run(["umount", "-l", self.folder], capture_output=True)
        return False

    def fill(self):
        block = b"x" * 4096
        with open(self.filler, "ab", buffering=0) as handle:
            for piece in (block, block[:1]):
                with contextlib.suppress(OSError):
                    while handle.write(piece):
                        pass
        say("the data folder's disk is full")

    def empty(self):
        os.remove(self.filler)
        say("the data folder's disk has room again")

    def files(self):
        """Every file the program left on it (folders are not files)."""
        return sorted(os.path.join(folder, name) for folder, _, names in os.walk(self.folder)
                      for name in names if os.path.join(folder, name) != self.filler)


def sessions_in_store(user):
    """The sessions the subject database holds once the program has quit (its log folded into it):
    (index, notes, path), read from a copy."""
    store = user.desktop.path(".local", "share", "Tessaphorine", "DefaultSubjects.stspx")
    with tempfile.TemporaryDirectory() as folder:
        alone = os.path.join(folder, "alone.stspx")
        shutil.copyfile(store, alone)
        with contextlib.closing(sqlite3.connect(alone)) as db:
            return sorted(db.execute('SELECT "index", notes, path FROM Session'))


def full_data_folder_refuses_the_session(user):
    """The data folder's disk is full from the start: Run and the session sheet give at once an alert
    that names the folder and the system's error; nothing was shown to the subject (no start message
    waited for an Escape nobody pressed), no file is left in the data folder, and the subject database
    keeps no entry of the session. Then the disk has room again and the session runs to its end, but
    the disk fills once more while its closing message is shown (session_ends_on_a_full_disk); once
    there is room again, the next start recovers it whole (recovered_whole)."""
    ready_with_subject(user)
    with SmallDisk(user.desktop.data_folder(), "4m") as disk:
        disk.fill()
        user.select_in_outline(DEMOS["staircase"])
        user.start_run("Ada")
        # Nobody presses Escape: a session that reached its start message would wait for it, then
        # end saying it did not start, and never say this.
        alert = user.alert_with("its files cannot be written", bound=120.0)
        told = user.alert_text(alert)
        say("the program said: " + told.replace("\n", " / "))
        folder = re.search(r"kept in the folder '([^']+)'", told)
        check(folder is not None, "the alert names no folder")
        check(folder.group(1).startswith(disk.folder + os.sep) and os.path.isdir(folder.group(1)),
              "the alert names %s, not the session's folder in the data folder" % folder.group(1))
        check("No space left on device" in told, "the alert does not give the system's error")
        check("No trial was run" in told, "the alert does not say that no trial was run")
        user.click_button(alert, "OK")
        wait_for("the alert to go", lambda: not user.alerts(), bound=30.0)
        left = disk.files()
        check(not left, "the refused session left files: %s" % left)
        rows = user.sessions_of("Ada")
        say("the Subjects panel lists: %s" % rows)
        check(not rows, "the refused session has an entry: %s" % rows)

        disk.empty()
        session_ends_on_a_full_disk(user, disk)
        journal = user.desktop.files_in_data_folder(".journal")[0]
        kept, entries = finished_trials(journal), journaled_entries(journal)
        check(user.desktop.quit() == 0, "the program did not quit cleanly")
        note = recovered_whole(user, disk, kept, entries)
        check(user.desktop.quit() == 0, "the program did not quit cleanly")
    stored = sessions_in_store(user)
    check([notes for _, notes, _ in stored] == [note],
          "the subject database holds %s, not the one session that ended" % stored)


def journaled_entries(journal_path):
    """The events-report entries a session's journal keeps for its finished trials (those before its
    last trial mark)."""
    with open(journal_path, "rb") as handle:
        text = handle.read().decode("utf-8", errors="replace")
    last_mark = max(m.start() for m in re.finditer(r"^trial \d+ \d+$", text, re.MULTILINE))
    return len(re.findall(r"^entry \d+$", text[:last_mark], re.MULTILINE))


def report_records(path):
    """The records of an events report: each a dictionary whose closing brace stands alone on a line."""
    with open(path, encoding="utf-8", errors="replace") as handle:
        return handle.read().count("\n}\n")


def recovered_whole(user, disk, kept, entries):
    """The disk has room again: the next start recovers the session's kept trials; its events report
    is whole (every entry the journal kept), its data file holds every trial, the journal is gone, and
    the entry's note says it was recovered, no longer that its trials are in the journal. Returns the
    entry's note."""
    from user import measured, read_data_file, record_named

    disk.empty()
    restart_and_read_recovery(user, kept)
    user.skip_calibration_reminder()
    report = user.newest(".rtspx")
    check(report is not None, "no events report after the recovery")
    records = report_records(report)
    say("the events report %s holds %d records; the journal kept %d entries" % (report, records, entries))
    check(entries > 0 and records >= entries, "the events report holds %d records, not the %d the journal kept"
          % (records, entries))
    responses = measured(record_named(read_data_file(user.newest(".dtspx")), "Two intervals"), "Response")
    check(len(responses) == kept, "the data file holds %d trials, not %d" % (len(responses), kept))
    check(not user.desktop.files_in_data_folder(".journal"), "the journal is still there after the recovery")
    rows = user.sessions_of("Ada")
    say("the Subjects panel lists: %s" % [(r.get("Session"), r.get("Notes")) for r in rows])
    check(len(rows) == 1, "the session's entries: %s" % rows)
    note = rows[0].get("Notes", "")
    check("Recovered after an interrupted run: %d trials" % kept in note and "session journal" not in note,
          "the entry's note: %r" % note)
    return note


def session_ends_on_a_full_disk(user, disk):
    """The staircase session run to its end while its closing message is shown on a disk that fills
    meanwhile: the screen said it ended; the alert says it ended, but its data file could not be
    written, and that every trial is safe in its journal for the next start; its entry stays with a
    note that says the same; neither says it stopped. Returns the entry's note."""
    import observers

    user.select_in_outline(DEMOS["staircase"])
    user.start_run("Ada")

    def session_log():
        logs = user.desktop.files_in_data_folder(".ltspx")
        return max(logs, key=os.path.getmtime) if logs else None

    judged = observers.two_interval_observer("Contrast", "Contrast", observers.weibull_judgement(5.0, 3.0, 0.5, 32))
    with observers.LogReadingObserver(user.desktop, session_log, judged, at_closing=disk.fill) as observer:
        alert = user.alert_with("The session ended, but its data file could not be written", bound=400.0)
    if observer.error:
        raise observer.error
    say("the stimulus screen said: %s" % observer.closing_message)
    check(observer.closing_message == "Experiment ended. Press the ESC key.",
          "the closing message was %r" % observer.closing_message)
    told = user.alert_text(alert)
    say("the program said: " + told.replace("\n", " / "))
    journals = user.desktop.files_in_data_folder(".journal")
    check(len(journals) == 1, "the journals in the data folder: %s" % journals)
    kept = finished_trials(journals[0])
    check(kept == observer.answers, "the journal keeps %d trials of the %d answered" % (kept, observer.answers))
    safe = ("Its %d finished trials are safe in the session journal '%s'; the next start writes the session's "
            "files from it." % (kept, journals[0]))
    check(re.search(r"The session data file '[^']+\.dtspx' could not be written", told) and safe in told,
          "the alert does not say which file could not be written and where the trials are")
    check("stopped" not in told, "the alert says the session stopped")
    user.click_button(alert, "OK")
    wait_for("the alert to go", lambda: not user.alerts(), bound=30.0)
    rows = user.sessions_of("Ada")
    say("the Subjects panel lists: %s" % [(r.get("Session"), r.get("Notes")) for r in rows])
    check(len(rows) == 1, "the session's entries: %s" % rows)
    note = rows[0].get("Notes", "")
    check(note == "Ended after its last trial, but its data file could not be written. " + safe,
          "the entry's note: %r" % note)
    return note


def keep_no_session_logs(user):
    """As a lab that keeps no session logs: with the program closed, "keepLogFiles" is set off in the
    preferences file by hand; the run's lines then go to the application log, outside the data
    folder, where the observer keeps reading them once the data folder's disk is full."""
    import plistlib
    check(user.desktop.quit() == 0, "the program did not quit cleanly")
    path = user.desktop.path(".config", "com.morrowfield.Tessaphorine.plist")
    with open(path, "rb") as handle:
        preferences = plistlib.load(handle)
    preferences["keepLogFiles"] = False
    with open(path, "wb") as handle:
        plistlib.dump(preferences, handle)
    user.desktop.launch()
    user.attach()
    user.skip_calibration_reminder()


def data_folder_fills_during_a_session(user):
    """The data folder's disk fills while the observer answers the fourth trial of a session: the
    session goes on while the journal's last block has room, and ends at the first trial whose mark
    meets the full disk (the closing message, then an alert that says the journal could not be
    written, which trials it keeps and where); its entry stays in the Subjects panel with a note that
    says where its trials are. Once the disk has room again, the next start recovers those trials
    into the session's data file, and the entry is still there, marked recovered."""
    import observers
    from user import measured, read_data_file, record_named

    ready_with_subject(user)
    keep_no_session_logs(user)
    application_log = user.desktop.path(".local", "state", "Tessaphorine", "Tessaphorine.log")
    with SmallDisk(user.desktop.data_folder(), "4m") as disk:
        user.select_in_outline(DEMOS["staircase"])
        user.start_run("Ada")
        judged = observers.two_interval_observer("Contrast", "Contrast", observers.weibull_judgement(5.0, 3.0, 0.5, 31))
        answered = [0]

        def answer(lines):
            key = judged(lines)
            if key:
                answered[0] += 1
                if answered[0] == 4:
                    disk.fill()
            return key

        def closing_picture():
            keep_picture(user.desktop.screenshot(0, 0, 960, 120), "data-folder-fills-closing-message")

        with observers.LogReadingObserver(user.desktop, lambda: application_log, answer,
                                          at_closing=closing_picture) as observer:
            alert = user.alert_with("The experiment aborted due to some fatal error", bound=400.0)
        if observer.error:
            raise observer.error
        say("the stimulus screen said: %s" % observer.closing_message)
        check(observer.closing_message == "Experiment stopped: its trials could no longer be saved. Press the ESC key.",
              "the closing message was %r" % observer.closing_message)
        told = user.alert_text(alert)
        say("the program said: " + told.replace("\n", " / "))
        check("No space left on device" in told, "the alert does not give the system's error")
        stop = re.search(r"The session stops at trial (\d+); the (\d+) trials finished before it are safe in the "
                         r"journal", told)
        check(stop is not None, "the alert does not say at which trial the session stopped and which are safe")
        kept = int(stop.group(2))
        check(kept == int(stop.group(1)) - 1 and kept >= 3, "the alert says %r" % stop.group(0))
        journals = user.desktop.files_in_data_folder(".journal")
        check(len(journals) == 1, "the journals in the data folder: %s" % journals)
        journal = journals[0]
        check(finished_trials(journal) == kept,
              "the journal marks %d finished trials, not %d" % (finished_trials(journal), kept))
        check("Its %d finished trials are safe in the session journal '%s'" % (kept, journal) in told
              and "the next start writes the session's files" in told, "the alert does not say where they are")
        user.click_button(alert, "OK")
        wait_for("the alert to go", lambda: not user.alerts(), bound=30.0)
        rows = user.sessions_of("Ada")
        say("the Subjects panel lists: %s" % [(r.get("Session"), r.get("Notes")) for r in rows])
        check([r.get("Session") for r in rows] == ["1"], "the session's entry is gone: %s" % rows)
        check(journal in rows[0].get("Notes", ""), "the entry's notes do not say where its trials are: %s" % rows)
        check(user.desktop.quit() == 0, "the program did not quit cleanly")

        disk.empty()
        restart_and_read_recovery(user, kept)
        user.skip_calibration_reminder()
        data_path = user.newest(".dtspx")
        check(data_path is not None and os.path.basename(data_path) == "ADA_1.dtspx",
              "the recovered data file: %s" % data_path)
        responses = measured(record_named(read_data_file(data_path), "Two intervals"), "Response")
        check(len(responses) == kept, "the data file holds %d trials, not %d" % (len(responses), kept))
        check(not user.desktop.files_in_data_folder(".journal"), "the journal is still there after the recovery")
        rows = user.sessions_of("Ada")
        say("the Subjects panel lists: %s" % [(r.get("Session"), r.get("Notes")) for r in rows])
        check([r.get("Session") for r in rows] == ["1"], "the recovered session's entry: %s" % rows)
        check("Recovered after an interrupted run: %d trials" % kept in rows[0].get("Notes", ""),
              "the entry does not say it was recovered: %s" % rows)
        check(user.desktop.quit() == 0, "the program did not quit cleanly")
    stored = sessions_in_store(user)
    check(len(stored) == 1 and stored[0][0] == 1, "the subject database holds %s" % stored)


def folder_at_the_data_files_name(user):
    """A folder made at the data file's name while the closing message of a session that ran to its
    end is shown (by hand, or by a sync tool): the session is told as ended without its data file,
    every trial kept in its journal. The next start writes nothing over the folder, keeps the journal
    and says why, naming the folder; once the folder is moved away, the start after writes the data
    file from the journal, every trial read back, beside the events report the close wrote, and the
    entry's note says it was recovered, no longer that its trials are in the journal."""
    import observers
    from user import measured, read_data_file, record_named

    ready_with_subject(user)
    user.select_in_outline(DEMOS["staircase"])
    user.start_run("Ada")
    taken = []

    def take_the_name():
        journal = user.desktop.files_in_data_folder(".journal")[0]
        folder = journal[:-len(".journal")] + ".dtspx"
        os.makedirs(os.path.join(folder, "notes"))
        taken.append(folder)
        say("a folder is made at the data file's name: %s" % folder)

    def session_log():
        logs = user.desktop.files_in_data_folder(".ltspx")
        return max(logs, key=os.path.getmtime) if logs else None

    judged = observers.two_interval_observer("Contrast", "Contrast", observers.weibull_judgement(5.0, 3.0, 0.5, 33))
    with observers.LogReadingObserver(user.desktop, session_log, judged, at_closing=take_the_name) as observer:
        alert = user.alert_with("The session ended, but its data file could not be written", bound=400.0)
    if observer.error:
        raise observer.error
    folder = taken[0]
    told = user.alert_text(alert)
    say("the program said: " + told.replace("\n", " / "))
    check("The session data file '%s' could not be written" % folder in told, "the alert does not name the data file")
    journal = user.desktop.files_in_data_folder(".journal")
    check(len(journal) == 1, "the journals in the data folder: %s" % journal)
    journal = journal[0]
    kept = finished_trials(journal)
    check(kept == observer.answers, "the journal keeps %d trials of the %d answered" % (kept, observer.answers))
    user.click_button(alert, "OK")
    wait_for("the alert to go", lambda: not user.alerts(), bound=30.0)
    check(user.desktop.quit() == 0, "the program did not quit cleanly")

    user.desktop.launch()
    user.attach()
    alert = user.alert_with("could not be recovered yet", bound=60.0)
    keep_picture(user.desktop.screenshot(0, 0, 1920, 1080), "journal-kept-at-start")
    told = user.alert_text(alert)
    say("the next start said: " + told.replace("\n", " / "))
    check("'%s' is a folder" % folder in told and journal in told,
          "the alert does not name the folder found and the journal kept")
    check("were recovered" not in told, "the alert says the session was recovered")
    user.click_button(alert, "OK")
    user.skip_calibration_reminder()
    check(os.path.isfile(journal), "the journal is gone while the data file is not written")
    check(os.listdir(folder) == ["notes"], "the folder at the data file's name was changed: %s" % os.listdir(folder))
    rows = user.sessions_of("Ada")
    check(len(rows) == 1 and journal in rows[0].get("Notes", ""),
          "the entry no longer says where its trials are: %s" % rows)
    check(user.desktop.quit() == 0, "the program did not quit cleanly")

    os.rename(folder, folder + " (moved)")
    say("the folder is moved away")
    restart_and_read_recovery(user, kept)
    user.skip_calibration_reminder()
    check(os.path.isfile(folder), "no data file after the recovery")
    responses = measured(record_named(read_data_file(folder), "Two intervals"), "Response")
    check(len(responses) == kept, "the data file holds %d trials, not %d" % (len(responses), kept))
    check(not os.path.exists(journal), "the journal is still there after the recovery")
    report = journal[:-len(".journal")] + ".rtspx"
    check(report_records(report) >= kept, "the events report holds %d records" % report_records(report))
    rows = user.sessions_of("Ada")
    say("the Subjects panel lists: %s" % [(r.get("Session"), r.get("Notes")) for r in rows])
    note = rows[0].get("Notes", "") if len(rows) == 1 else ""
    check("Recovered after an interrupted run: %d trials" % kept in note and "session journal" not in note,
          "the entry's note: %r" % note)
    check(user.desktop.quit() == 0, "the program did not quit cleanly")


CASES = {
    "full-data-folder-refuses-the-session": full_data_folder_refuses_the_session,
    "data-folder-fills-during-a-session": data_folder_fills_during_a_session,
    "folder-at-the-data-files-name": folder_at_the_data_files_name,
}
