"""The analysis window as a scientist first reads a session in it: on the run's own estimate."""

import re

from desktop import check, say, wait_for
from sessions import DEMOS, ready_with_subject, restart, right_at_first, run_session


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


# ---- The windows on a laptop's screen ----


def laptop_windows_fit(user):
    """On a laptop's 1366 x 768 screen the windows of the set-up assistant and a Gabor's property
    sheet open whole on the screen, their closing buttons on it; the calibration window opens at the
    size of its pages, not at its smallest."""
    import accessible as a
    width, height = (int(n) for n in user.desktop.screen.split("x"))

    def on_screen(node, what):
        x, y, w, h = a.extents(node)
        check(x >= 0 and y >= 0 and x + w <= width and y + h <= height,
              "%s lies at %d,%d %dx%d, off the %dx%d screen" % (what, x, y, w, h, width, height))
        return w, h

    def look(window):
        title = a.name_of(window)
        w, h = on_screen(window, "the window %r" % title)
        say("%r opens at %dx%d" % (title, w, h))
        for button in ("Close", "Next", "OK", "Cancel"):
            for node in a.find_all(window, ("push button", "check box"), button):
                on_screen(node, "%r of %r" % (button, title))
        if title == "Calibration":
            check(h > 500, "the calibration window opens %d pixels high, its pages a slot" % h)

    user.attach()
    user.finish_setup_assistant(look)
    user.select_in_outline(DEMOS["bayesian"], "Bayesian", "Two intervals", "Gabor")
    sheet = user.edit_properties("Gabor")
    look(sheet)
    check(a.find_all(sheet, "push button", "OK"), "the sheet shows no OK")
    user.click_button(sheet, "Cancel")
    wait_for("the sheet to close", lambda: not any(a.role_name(w) == "dialog" for w in a.windows(user.app)))


def designer_kept_size_on_a_laptop(user):
    """The designer enlarged to 1700 x 1000 on a full-HD screen and the program quit; the home then
    started on a laptop's 1366 x 768 screen: the designer opens within the screen, its Report and Log
    buttons and its outline's Kind column on it."""
    import accessible as a
    user.attach()
    user.finish_setup_assistant()
    user.designer()
    user.desktop.resize_window("^(Experiment )?Designer$", 1700, 1000)
    wait_for("the designer at 1700 x 1000", lambda: a.extents(user.main_window())[2:] == (1700, 1000))
    check(user.desktop.quit() == 0, "the program did not quit cleanly on Ctrl+C")
    # The designer's Report button is there for those who generate reports.
    user.switch_on_user_default("ReportGenerationFeature")

    user.desktop.change_screen("1366x768")
    user.desktop.launch()
    user.attach()
    user.skip_calibration_reminder()
    user.designer()
    window = user.main_window()
    x, y, w, h = a.extents(window)
    say("the designer opens at %d,%d %dx%d on the 1366x768 screen" % (x, y, w, h))

    def on_screen(node, what):
        left, top, width, height = a.extents(node)
        check(left >= 0 and top >= 0 and left + width <= 1366 and top + height <= 768,
              "%s lies at %d,%d %dx%d, off the 1366x768 screen" % (what, left, top, width, height))

    on_screen(window, "the designer")
    for button in ("Report", "Log", "Run", "Empty Trash"):
        on_screen(a.find(window, ("push button", "check box"), button), "its %r button" % button)
    on_screen(a.find(window, "table column header", "Kind"), "its outline's Kind column")


CASES.update({
    "laptop-windows-fit": laptop_windows_fit,
    "designer-kept-size-on-a-laptop": designer_kept_size_on_a_laptop,
})
