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


CASES = {
    "read-only-support-folder": read_only_support_folder,
}
