"""Acceptance cases of the subject database as a lab finds it between two starts: a companion file
left beside it by a copy restored by hand (beside the store, or beside the file a link to it
reaches), and a kept session's files moved by hand."""

import contextlib
import os
import shutil
import sqlite3
import tempfile

from desktop import check, digest, keep_picture, say, wait_for
from sessions import ready_with_subject, stop_session_at_question


def store_path(user):
    return user.desktop.path(".local", "share", "Tessaphorine", "DefaultSubjects.stspx")


def entries_of(path):
    """The subjects and sessions a store file holds, read from a copy of it alone, so that no file
    beside it is replayed or touched."""
    with tempfile.TemporaryDirectory() as folder:
        alone = os.path.join(folder, "alone.stspx")
        shutil.copyfile(path, alone)
        with contextlib.closing(sqlite3.connect(alone)) as db:
            subjects = sorted(row[0] for row in db.execute("SELECT name FROM Subject"))
            sessions = sorted(db.execute('SELECT s."index", s.path FROM Session s'))
    return subjects, sessions


def foreign_log_beside(store):
    """Another database's write-ahead log, as SQLite leaves it while that database is open, put beside
    the store under the store's own log name."""
    with tempfile.TemporaryDirectory() as folder:
        other = os.path.join(folder, "other.db")
        db = sqlite3.connect(other)
        db.execute("PRAGMA journal_mode = WAL")
        db.execute("PRAGMA wal_autocheckpoint = 0")
        db.execute("CREATE TABLE notes (text TEXT)")
        db.execute("INSERT INTO notes VALUES ('a note of another program')")
        db.commit()
        shutil.copyfile(other + "-wal", store + "-wal")
        db.close()


def store_with_a_foreign_log(user):
    """A store with subjects and a session, beside which another database's write-ahead log is left
    (a copy restored by hand, a sync tool): the next start sets the store aside with that log, each
    file byte for byte as found, tells where, and every subject and session is still in the file set
    aside."""
    foreign_log_at_start(user, through_link=False)


def store_through_a_link_with_a_foreign_log(user):
    """The store moved to another disk and reached through a link in the support folder, as labs keep
    their data, with another database's write-ahead log beside the file the link reaches (where SQLite
    looks for it): the next start sets that file aside with the log, beside it, each byte for byte as
    found, never replaying the log into it; every subject and session is still in the file set aside,
    and the link still points where it pointed, now to the new database."""
    foreign_log_at_start(user, through_link=True)


def foreign_log_at_start(user, through_link):
    ready_with_subject(user, "Ada")
    user.make_subject_and_group("Bea")
    user.desktop.quit()
    link = store_path(user)
    # A session of Ada's, as the session sheet registers one.
    with contextlib.closing(sqlite3.connect(link)) as db:
        db.execute("INSERT INTO Experiment (expid, expid_key, name, name_key)"
                   " VALUES ('00001', '00001', 'Contrast', 'contrast')")
        db.execute('INSERT INTO Session (subject, "group", experiment, "index", date, path)'
                   " SELECT s.id, g.id, e.id, 1, 0, '/data/Exp_00001/ADA_1'"
                   " FROM Subject s, \"Group\" g, Experiment e WHERE s.name = 'Ada' LIMIT 1")
        db.commit()
    store = link
    if through_link:
        disk = user.desktop.path("disk", "lab-data")
        os.makedirs(disk)
        store = os.path.join(disk, "DefaultSubjects.stspx")
        shutil.move(link, store)
        os.symlink(store, link)
        # The program names the file as the system resolves it.
        store = os.path.realpath(store)
        say("the support folder's %s is a link to %s" % (link, store))
    had = entries_of(store)
    say("the store holds the subjects %s and the sessions %s" % had)
    check(had[0] == ["Ada", "Bea"] and len(had[1]) == 1, "the store was not made as meant")
    foreign_log_beside(store)
    found = {suffix: digest(store + suffix) for suffix in ("", "-wal")}

    user.desktop.launch()
    user.attach()
    alert = user.alert_with("set aside", bound=60.0)
    told = user.alert_text(alert)
    say("the program said: " + told.replace("\n", " / "))
    beside = os.path.dirname(store)
    aside = [name for name in os.listdir(beside) if "set aside" in name and name.endswith(".stspx")]
    check(len(aside) == 1, "not one file set aside beside the database: %s" % os.listdir(beside))
    aside_path = os.path.join(beside, aside[0])
    check(aside_path in told, "the alert does not say where the file went")
    check(aside_path + "-wal" in told, "the alert does not say where the log went")
    if through_link:
        check(store in told, "the alert does not name the file the link reaches")
        check(not [name for name in os.listdir(os.path.dirname(link)) if "set aside" in name],
              "something was set aside beside the link: %s" % os.listdir(os.path.dirname(link)))
    user.click_button(alert, "OK")
    for suffix, value in found.items():
        check(os.path.exists(aside_path + suffix), "no %s set aside beside %s" % (suffix or "file", aside_path))
        check(digest(aside_path + suffix) == value, "the %s set aside is not the one found" % (suffix or "file"))
    kept = entries_of(aside_path)
    say("the file set aside holds the subjects %s and the sessions %s" % kept)
    check(kept == had, "the file set aside holds %s, not what the store had %s" % (kept, had))
    user.skip_calibration_reminder()

    # The program goes on with a new database, which keeps what is added to it.
    user.make_subject_and_group("Cy")
    shown = user.subjects_table_cells()
    check("Cy" in shown and "Ada" not in shown, "the subjects panel shows %s" % shown)
    user.desktop.quit()
    if through_link:
        check(os.path.islink(link) and os.path.realpath(link) == store, "the link no longer points at %s" % store)
    check(entries_of(store)[0] == ["Cy"], "the new database holds %s" % (entries_of(store),))


def moved_session_is_kept(user):
    """A kept session whose files the user moved into a subfolder by hand: at the next start its entry
    stays, the user is told in one alert at each start where its files were looked for, and the
    Subjects panel marks it; it is still there after another start."""
    ready_with_subject(user, "Ada")
    alert = stop_session_at_question(user, 21, 2)
    user.click_button(alert, "Yes")
    wait_for("the keep question to go", lambda: not user.alerts(), bound=30.0)
    data = user.newest(".dtspx")
    check(data is not None and os.path.basename(data) == "ADA_1.dtspx", "the kept session's data file: %s" % data)
    user.desktop.quit()
    folder = os.path.dirname(data)
    moved = os.path.join(folder, "moved")
    os.mkdir(moved)
    for name in os.listdir(folder):
        if name.startswith("ADA_1."):
            os.rename(os.path.join(folder, name), os.path.join(moved, name))
    say("moved into %s: %s" % (moved, sorted(os.listdir(moved))))

    for start in (1, 2):
        user.desktop.launch()
        user.attach()
        alert = user.alert_with("The files of some sessions are not found", bound=90.0)
        told = user.alert_text(alert)
        say("start %d: the program said: %s" % (start, told.replace("\n", " / ")))
        check(os.path.join(folder, "ADA_1") in told, "the alert does not name where the files were looked for")
        user.click_button(alert, "OK")
        user.skip_calibration_reminder()
        rows = user.sessions_of("Ada")
        say("the Subjects panel lists: %s" % rows)
        check(len(rows) == 1 and rows[0].get("Session") == "1", "the session's entry is gone: %s" % rows)
        check(rows[0].get("Files") == "not found", "the entry is not marked as not found: %s" % rows)
        user.desktop.quit()
    log = user.desktop.application_log()
    check("are not found" in log and "Session #1 of 'Ada' removed" not in log,
          "the log after the second start:\n" + log[-2000:])
    check(len(entries_of(store_path(user))[1]) == 1, "the store no longer holds the session")


CASES = {
    "store-with-a-foreign-log": store_with_a_foreign_log,
    "store-through-a-link-with-a-foreign-log": store_through_a_link_with_a_foreign_log,
    "moved-session-is-kept": moved_session_is_kept,
}


# ---- A damaged subject database ----


def damage_page(path, table):
    """Overwrites the last 67 bytes of the page that holds the table's rows (where its first row
    lies), as a failing disk or a stray write leaves a file; answers SQLite's check of it."""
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


CASES.update({
    "damaged-database-is-set-aside": damaged_database_is_set_aside,
})


# ---- A store reached through links ----

COMPANIONS = ("", "-wal", "-shm", "-journal")


def move_store(source, target):
    """Moves the store with what SQLite keeps beside it."""
    for suffix in COMPANIONS:
        if os.path.exists(source + suffix):
            shutil.move(source + suffix, target + suffix)


def subjects_shown(user):
    shown = user.subjects_table_cells()
    say("the Subjects panel shows %s" % shown)
    return shown


def store_link_to_a_missing_file(user):
    """The store moved to a lab disk and reached through a link in the support folder, started while
    that disk is not mounted (its mount folder there, empty): the start says that the subject
    database cannot be opened, naming the link and the file it leads to, makes nothing there, and its
    alert comes alone, the calibration reminder only once it is closed. Once the disk is back, the
    next start opens the store with its subjects."""
    ready_with_subject(user, "Ada")
    check(user.desktop.quit() == 0, "the program did not quit cleanly")
    link = store_path(user)
    mount = user.desktop.path("mnt", "labdisk")
    away = user.desktop.path("unmounted")
    os.makedirs(mount)
    os.makedirs(away)
    move_store(link, os.path.join(away, "DefaultSubjects.stspx"))
    target = os.path.join(mount, "DefaultSubjects.stspx")
    os.symlink(target, link)
    say("the support folder's %s is a link to %s, whose disk is not mounted" % (link, target))

    user.desktop.launch()
    user.attach()
    alert = user.alert_with("The subject database cannot be opened", bound=60.0)
    keep_picture(user.desktop.screenshot(0, 0, 1920, 1080), "store-link-to-a-missing-file")
    told = user.alert_text(alert)
    say("the program said: " + told.replace("\n", " / "))
    check(link in told and target in told, "the alert does not name the link and the file it leads to")
    shown = [user.alert_text(w).split("\n")[0] for w in user.alerts()]
    check(len(shown) == 1, "other alerts stand with the store's: %s" % shown)
    check(not os.listdir(mount), "something was made where the link leads: %s" % os.listdir(mount))
    user.click_button(alert, "OK")
    user.click_button(user.alert_with("Calibration reminder", bound=20.0), "Skip")
    check(user.desktop.quit() == 0, "the program did not quit cleanly")
    check(not os.listdir(mount), "something was made where the link leads: %s" % os.listdir(mount))
    check(os.path.islink(link) and os.readlink(link) == target, "the link was changed")

    # The disk mounted again.
    move_store(os.path.join(away, "DefaultSubjects.stspx"), target)
    user.desktop.launch()
    user.attach()
    user.skip_calibration_reminder()
    check("Ada" in subjects_shown(user), "the store the link leads to does not open with its subjects")
    check(not [w for w in user.alerts()], "an alert is left")


def relative_link_through_a_linked_folder(user):
    """The support folder is a link to a lab's folder, and the store in it a relative link
    ("../stores/...") to the store beside that folder, as SQLite follows it from where the folder
    really is: the next start opens that store, with its subjects, without a word, and makes nothing
    where the link's text would lead from the support folder's own name."""
    ready_with_subject(user, "Ada")
    check(user.desktop.quit() == 0, "the program did not quit cleanly")
    support = os.path.dirname(store_path(user))
    lab = user.desktop.path("lab")
    os.makedirs(os.path.join(lab, "stores"))
    shutil.move(support, os.path.join(lab, "support"))
    move_store(os.path.join(lab, "support", "DefaultSubjects.stspx"), os.path.join(lab, "stores", "DefaultSubjects.stspx"))
    os.symlink(os.path.join("..", "stores", "DefaultSubjects.stspx"), os.path.join(lab, "support", "DefaultSubjects.stspx"))
    os.symlink(os.path.join(lab, "support"), support)
    # Where the text of the path would lead, a folder that exists.
    textual = os.path.join(os.path.dirname(support), "stores")
    os.makedirs(textual)
    say("%s is a link to %s, whose store is a link to ../stores/DefaultSubjects.stspx" % (support, lab + "/support"))
    store = os.path.join(lab, "stores", "DefaultSubjects.stspx")
    before = entries_of(store)

    user.desktop.launch()
    user.attach()
    user.skip_calibration_reminder()
    store_alerts = [user.alert_text(w) for w in user.alerts() if "subject database" in user.alert_text(w)]
    check(not store_alerts, "the start said: %s" % store_alerts)
    check("Ada" in subjects_shown(user), "the store the links lead to was not opened")
    user.make_subject_and_group("Bea")
    check(user.desktop.quit() == 0, "the program did not quit cleanly")
    check(not os.listdir(textual), "something was made where the text of the path leads: %s" % os.listdir(textual))
    after = entries_of(store)
    say("the store held the subjects %s and now %s" % (before[0], after[0]))
    check(after[0] == sorted(before[0] + ["Bea"]), "the store the links lead to does not keep what was added")
    log = user.desktop.application_log()
    check("subject database" not in log.lower() or "cannot be opened" not in log,
          "the log tells of a store that cannot be opened:\n" + log[-2000:])


CASES.update({
    "store-link-to-a-missing-file": store_link_to_a_missing_file,
    "relative-store-link-through-a-linked-folder": relative_link_through_a_linked_folder,
})
