"""Acceptance cases of the program's start: what a user is told when it cannot keep their work."""

import os

from desktop import check, digest, say, wait_for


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
    import __main__  # run_case.py, which runs the case: its picture keeper
    __main__.keep_picture(user.desktop.screenshot(0, 0, 1920, 1080), "damaged-experiments-file-alert")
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
