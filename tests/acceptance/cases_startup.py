"""Acceptance cases of the program's start: what a user is told when it cannot keep their work."""

import os
import time

from desktop import check, digest, keep_picture, say, wait_for
from sessions import DEMOS


def read_only_support_folder(user):
    """The support folder of a user who has used the program made read-only between two starts (a
    copy restored from a backup, a changed owner): the start names the folder and what to do, blames
    no other copy, changes nothing, quits and leaves the cause in the log; once the folder is mended
    the program starts with the user's experiments."""
    user.attach()
    user.finish_setup_assistant()
    check(user.desktop.quit() == 0, "the program did not quit cleanly")
    support = user.desktop.path(".local", "share", "Tessaphorine")
    store = os.path.join(support, "DefaultExperiments.etspx")
    kept = digest(store)
    os.chmod(support, 0o555)
    try:
        user.desktop.launch(meeting_permissions=True)
        user.attach()
        alert = user.alert_with("cannot write into", bound=60.0)
        told = user.alert_text(alert)
        say("the program said: " + told.replace("\n", " / "))
        check(support in told, "the alert does not name the folder %s" % support)
        check("cannot be written" in told and "chmod" in told, "the alert does not say what to mend")
        check("another copy" not in told, "the alert blames another copy")
        user.click_button(alert, "Quit")
        wait_for("the program to quit", lambda: not user.desktop.running(), bound=30.0)
        check(user.desktop.process.returncode == 1,
              "the program ended with %s, not 1" % user.desktop.process.returncode)
        log = user.desktop.application_log()
        cause = "Error in StoreLock: the support folder '%s' cannot be written" % support
        check(cause in log, "the log does not hold the cause %r:\n%s" % (cause, log[-2000:]))
        check(digest(store) == kept, "the experiments store changed")
        check(not os.path.exists(store + ".lock"), "a lock file was left")
    finally:
        os.chmod(support, 0o755)

    user.desktop.launch(meeting_permissions=True)
    user.attach()
    user.skip_calibration_reminder()
    user.select_in_outline("Demo - Gabor detection, staircase")
    check("cannot write into" not in user.desktop.application_log(), "the mended folder is still named")
    check(user.desktop.quit() == 0, "the program did not quit cleanly")


def damaged_experiments_file(user):
    """The experiments file damaged between two starts (eight bytes overwritten, as a failing disk or
    a stray write leaves it): the next start keeps it byte for byte beside itself and says so in one
    alert that names the file kept and how to get the experiments back; the designer goes on with
    the demos."""
    user.attach()
    user.finish_setup_assistant()
    check(user.desktop.quit() == 0, "the program did not quit cleanly")
    support = user.desktop.path(".local", "share", "Tessaphorine")
    store = os.path.join(support, "DefaultExperiments.etspx")
    with open(store, "r+b") as handle:
        size = handle.seek(0, os.SEEK_END)
        handle.seek(size // 2)
        handle.write(b"<<<<<<<<")
    damaged = digest(store)

    user.desktop.launch()
    user.attach()
    alert = user.alert_with("could not be read", bound=60.0)
    told = user.alert_text(alert)
    keep_picture(user.desktop.screenshot(0, 0, 1920, 1080), "damaged-experiments-file-alert")
    say("the program said: " + told.replace("\n", " / "))
    kept = [name for name in os.listdir(support) if name.startswith("DefaultExperiments.etspx.unreadable-")]
    check(len(kept) == 1, "not one file kept beside the store: %s" % os.listdir(support))
    kept_path = os.path.join(support, kept[0])
    check(kept_path in told, "the alert does not name the file kept")
    check("Import Experiments" in told and "backup" in told, "the alert does not say how to get the experiments back")
    check(digest(kept_path) == damaged, "the file kept is not the damaged file byte for byte")
    user.click_button(alert, "Continue")
    check(not [a for a in user.alerts() if "could not be read" in user.alert_text(a)], "the alert came twice")
    user.skip_calibration_reminder()
    user.select_in_outline("Demo - Gabor detection, staircase")
    check(user.desktop.quit() == 0, "the program did not quit cleanly")
    check(digest(kept_path) == damaged, "the file kept changed")


CASES = {
    "read-only-support-folder": read_only_support_folder,
    "damaged-experiments-file": damaged_experiments_file,
}


# ---- The first start, and what the next start keeps ----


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


CASES.update({
    "first-start": first_start,
    "choices-kept": choices_kept,
})
