"""Wizard experiments as a newcomer meets them: made at the first start on another screen than the one
the account was set up on, and the application log of a first hour with the wizard read through;
compositions that keep their time, and the experiments the wizard makes run to their end."""

import re
import time

from desktop import LUMINANCE_WEIGHTS, check, keep_picture, say, wait_for
from display_figures import check_display_everywhere
from reports import report_text
from sessions import check_log_reads, ready_with_subject, restart
from wizard import run_wizard_experiment, wizard_experiments


def _made_on_this_screen(user):
    """After the set-up on another screen: the calibration reminder skipped, a subject made."""
    user.attach()
    user.skip_calibration_reminder()
    user.make_subject_and_group("Ada")


# What the application log of a wizard experiment run on a new screen never says: that the
# experiment's display settings lacked a calibration or a geometry.
MISSING_DISPLAY_SETTINGS = ("cannot default to missing calibration", "calibration named 'undefined'",
                            "invalid field of view", "deg))")


def wizard_after_screen_change(user):
    """An account set up on a full-HD screen (the assistant, then Quit), started next on a laptop's
    1366 x 768: a wizard experiment made at once runs to its end with the display's "Default"
    calibration and a field of view taken from the Display preferences."""
    user.attach()
    user.finish_setup_assistant()
    check(user.desktop.quit() == 0, "the program did not quit cleanly on Ctrl+C")

    user.desktop.change_screen("1366x768")
    user.desktop.launch()
    log = wizard_experiments(user, (("Wizard Laptop Staircase", "Staircase", "Yes/No", "Grating", False, False),),
                             ready=_made_on_this_screen)
    view = re.search(r"Field of View: ([0-9.]+) x ([0-9.]+) deg, Viewing distance: (\d+) mm", log)
    check(view, "the session log gives no field of view:\n%s" % log[:3000])
    width, height, distance = float(view.group(1)), float(view.group(2)), int(view.group(3))
    say("the session ran with a field of view of %.1f x %.1f deg at %d mm" % (width, height, distance))
    check(3.0 < height <= width < 90.0, "the field of view %.1f x %.1f deg is not a display's" % (width, height))
    check(distance > 0, "the viewing distance is %d mm" % distance)
    check("Resolution: 1366 x 768 pixels" in log, "the session did not run at the laptop's 1366 x 768")
    application = user.desktop.application_log()
    for words in MISSING_DISPLAY_SETTINGS:
        check(words not in application, "the application log says %r:\n%s" % (
            words, "\n".join(line for line in application.splitlines() if words in line)[:2000]))


# What the application log of a first hour never holds: the noise of a skeleton's making (a
# placeholder program checked, a preview's parts listed, a new event's empty category), a
# heading without its hints, a clipped word, a setting's trailing point, and warnings of colour
# matrices the experiment does not convert through.
FIRST_HOUR_NOISE = (
    "checkExpression returned code", "Combined with Image", "Problem with 'Experiment' having 'Undefined'",
    "Leve:", "(50.)", "(10.)", "No color calibration data",
)


def first_hour_log(user):
    """A newcomer's first hour: the set-up assistant, a Bayesian custom stimulus made by the wizard
    and run by an observer at chance, a static composition made, an event added under it and the
    experiment checked. The session warns of no colour matrix; the application log holds no property list,
    no "(null)", none of FIRST_HOUR_NOISE, and the wizard's heading stands right above its hints."""
    import accessible as a
    log = wizard_experiments(user, (("Wizard First Custom", "Bayesian", "Yes/No", "Custom", False, False),))
    colour = [line for line in log.splitlines() if "No color calibration data" in line]
    check(not colour, "the session warns of colour matrices its achromatic stimuli do not use:\n%s"
          % "\n".join(colour))

    user.make_wizard_experiment("Wizard First Static", "None", "n-Forced Choice", "Static")
    user.select_in_outline("Wizard First Static")
    user.click_button(user.main_window(), "Add Event")
    a.settle(1.0)
    # The experiment checked with its new event, whose category is still to be chosen.
    user.select_in_outline("Wizard First Static")
    user.click_button(user.main_window(), "Check")
    wait_for("the check to name the new event",
             lambda: "does not support event 'New Event'" in user.desktop.application_log())

    application = user.desktop.application_log()
    check_log_reads(application, "the application log")
    lines = application.splitlines()
    for words in FIRST_HOUR_NOISE:
        noisy = [line for line in lines if words in line]
        check(not noisy, "the application log holds %d lines with %r:\n%s" % (len(noisy), words,
                                                                              "\n".join(noisy[:5])))
    dumped = [line for line in lines if re.match(r"^\s*([{}()],?|\w+ = .*;)\s*$", line)]
    check(not dumped, "the application log holds %d lines of property lists:\n%s" % (
        len(dumped), "\n".join(dumped[:20])))
    headings = [i for i, line in enumerate(lines) if line.startswith("Wizard Warnings:")]
    check(len(headings) == 2, "%d hint headings for two wizard experiments" % len(headings))
    for i in headings:
        check(i + 1 < len(lines) and lines[i + 1].startswith("\t- "),
              "the hint heading is not followed by a hint: %r" % lines[i + 1:i + 2])


# The last presentation's records of a session log: the duration its frames were set to last and
# the one they lasted, their count, and the mean time to issue a frame's drawing (ours) against the
# mean frame (the rest is the renderer's and the wait for the refresh).
PRESENTATION_RECORD = re.compile(
    r"Whole duration: ([0-9.]+) Nb Frames = (\d+)\n\tDuration: ([0-9.]+) secs.*?"
    r"Time for Rendering\n\t# Samples = \d+\n\t\[mean ± std\] = ([0-9.]+).*?"
    r"Time for Frame Duration\n\t# Samples = (\d+)\n\t\[mean ± std\] = ([0-9.]+)", re.DOTALL)


# A presentation's record in a session log: the onset and duration of each of its events, the
# duration its frames were set to make and their count, and the duration of a frame.
PRESENTATION_EVENTS = re.compile(
    r"START PRESENTATION LOOP\s*\n((?:\tEvent #\d+ Onset: [0-9.]+ Duration: [0-9.]+\n)+).*?"
    r"Whole duration: ([0-9.]+) Nb Frames = (\d+)\n.*?Due duration: [0-9.]+ secs \(\d+ frames of ([0-9.]+) secs\)",
    re.DOTALL)


def _report_durations_are_the_runs(stimulus, report, log):
    """The saved report's sentences of time against the session log's last presentation, the
    composition's: it lasts the whole duration its frames make, and each stimulus it gives a time of
    its own is one of the presentation's events, in order, at that onset and for that duration (each
    of a timeline's stimuli is). A stimulus that the run draws only within the composition's own
    event, as a dynamic sequence draws its stimuli in turns, is given no time of its own."""
    records = PRESENTATION_EVENTS.findall(log)
    check(records, "the %s's session log has no events of its presentation:\n%s" % (stimulus, log[-3000:]))
    lines, whole, frames, frame = records[-1]
    events = [(float(onset), float(duration))
              for onset, duration in re.findall(r"Onset: ([0-9.]+) Duration: ([0-9.]+)", lines)]
    whole, frames, frame = float(whole), int(frames), float(frame)
    told = re.search(r"\b%s was a [^.]*? of the stimuli described below[^.]*?, lasting ([0-9.]+) s\." % stimulus,
                     report)
    check(told, "the %s's report gives it no duration:\n%s" % (stimulus, report[report.find("Stimuli "):][:2000]))
    shown = [(float(began or 0.0), float(duration)) for duration, began in re.findall(
        r"It was shown for ([0-9.]+) s\.(?: On its timeline it began ([0-9.]+) s after the timeline's start\.)?",
        report[told.end():])]
    say("the %s: the report's %s s, stimuli at (onset, duration) %s; the run's %d frames of %.6f s, %.6f s, "
        "events %s" % (stimulus, told.group(1), shown, frames, frame, whole, events))
    check(abs(float(told.group(1)) - whole) < 1e-3 and abs(frames * frame - whole) < frame / 2,
          "the %s's report says it lasted %s s, the run showed %d frames of %.6f s for %.6f s"
          % (stimulus, told.group(1), frames, frame, whole))
    if shown or stimulus == "Timeline":
        check(len(shown) == len(events) and all(abs(a - b) < 1e-3 for told_event, run_event in zip(shown, events)
                                                for a, b in zip(told_event, run_event)),
              "the %s's report shows its stimuli at (onset, duration) %s, the run %s" % (stimulus, shown, events))


def composed_stimuli_keep_time(user):
    """On a laptop's 1366 x 768 screen, the wizard's Dynamic and Timeline compositions of two
    full-field gratings, each run as made by an observer at chance: the presentation shows all its
    frames and lasts about as long as it is set to. A software renderer fills such a frame in about
    11 ms of processor time per grating while the program issues it in under 1 ms; on a loaded
    two-core machine a 0.5-s timeline (two gratings a frame) was measured at 1.0 s, so the bound
    allows 2 s more than the set duration: a fault of ours, such as the random dots' 630 ms a frame,
    takes several times longer. With reports switched on, each experiment's saved report gives the
    times its session log shows."""
    ready = ready_with_subject
    logs = {}
    for name, stimulus in (("Wizard Laptop Dynamic", "Dynamic"), ("Wizard Laptop Timeline", "Timeline")):
        log = logs[stimulus] = wizard_experiments(user, ((name, "None", "Yes/No", stimulus, False, False),),
                                                  ready=ready)
        ready = lambda user: None
        records = PRESENTATION_RECORD.findall(log)
        check(records, "%s's session log has no records of its presentation:\n%s" % (name, log[-3000:]))
        wanted, frames, lasted, issuing, intervals, frame = records[-1]
        wanted, lasted = float(wanted), float(lasted)
        say("%s: set to %.3f s (%s frames), lasted %.3f s; a frame %.1f ms, of which %.2f ms issuing its drawing"
            % (stimulus, wanted, frames, lasted, 1000 * float(frame), 1000 * float(issuing)))
        check(int(intervals) == int(frames), "%s showed %s frame intervals of its %s frames" % (
            stimulus, intervals, frames))
        check(wanted > 0.0 and lasted < wanted + 2.0, "%s lasted %.3f s, set to %.3f s" % (stimulus, lasted, wanted))
        check("Resolution: 1366 x 768 pixels" in log, "the session did not run at the laptop's 1366 x 768")

    restart(user, switch_on="ReportGenerationFeature")
    for stimulus, log in logs.items():
        name = "Wizard Laptop %s" % stimulus
        report = report_text(user.save_report_as_html(name, "%s report.html" % name))
        _report_durations_are_the_runs(stimulus, report, log)


def _frame_figures(log):
    """A session log's frame figures: the missed-frames lines of its presentations (late, timed), the
    frame intervals each presentation timed with the late ones among them, and the closing summary
    (late, timed), or None."""
    lines = [(int(late), int(timed)) for late, timed in
             re.findall(r"(\d+)/(\d+) missed frames occurred while running event '", log)]
    presentations = [(int(count), int(late)) for count, late in re.findall(
        r"Time for Frame Duration\n\t# Samples = (\d+)\n.*?\n.*?\n.*?\n\tSamples that exceed [0-9.]+ = (\d+)", log)]
    summaries = re.findall(r"Missed frames: [0-9.]+ % \((\d+)/(\d+)\)", log)
    return lines, presentations, [(int(late), int(timed)) for late, timed in summaries]


def _check_frame_figures(log, what):
    """The session's own figures: one summary, equal to the sum of its presentations' intervals, and
    one missed-frames line for every presentation with late frames, the lines adding up to it."""
    lines, presentations, summaries = _frame_figures(log)
    check(len(summaries) == 1, "%s has %d frame summaries" % (what, len(summaries)))
    late, timed = summaries[0]
    check(presentations, "%s gives no presentation's frame durations" % what)
    check(timed == sum(count for count, _ in presentations),
          "%s sums %d frames, its presentations timed %s" % (what, timed, presentations))
    check(late == sum(missed for _, missed in presentations),
          "%s has %d late frames, its presentations %s" % (what, late, presentations))
    check(len(lines) == sum(1 for _, missed in presentations if missed),
          "%s: %d missed-frames lines for %d presentations with late frames" % (
                what, len(lines), sum(1 for _, missed in presentations if missed)))
    check(late == sum(n for n, _ in lines), "%s: the missed-frames lines %s do not add up to %d" % (
        what, lines, late))
    say("%s: %d of %d frames late in %d presentations, %d lines" % (what, late, timed, len(presentations),
                                                                    len(lines)))


def _run_on_screen(user, screen, made_on, name, seed):
    """The program quit and started again on another screen, the experiment made on made_on run
    there: the question before the run names the mode that no display offers now, as the designer
    log does; it runs at that screen's size with its own frame figures, and every place gives that
    screen's size and field of view. Reports are switched on on the way."""
    check(user.desktop.quit() == 0, "the program did not quit cleanly on Ctrl+C")
    user.switch_on_user_default("ReportGenerationFeature")
    user.desktop.change_screen(screen)
    user.desktop.launch()
    user.attach()
    user.skip_calibration_reminder()
    user.wait_for_splash_to_close()
    answered = len(user.run_alerts_answered)
    log = run_wizard_experiment(user, name, "None", "Yes/No", seed=seed)
    width, height = screen.split("x")
    check("Resolution: %s x %s pixels" % (width, height) in log, "%s did not run at %s" % (name, screen))
    _check_frame_figures(log, "%s on %s" % (name, screen))
    application = user.desktop.application_log()
    missing = re.findall(r"the display mode (.+?) of display (\d+) is not available on this computer's displays",
                         application)
    check(missing, "the designer log does not say the mode of %s is not available on %s" % (name, screen))
    mode, display = missing[-1]
    check(mode.startswith("%s x %s " % tuple(made_on.split("x"))),
          "the designer log names the mode %s, not the one %s was made in (%s)" % (mode, name, made_on))
    questions = [t for t in user.run_alerts_answered[answered:] if "inconsistencies" in t]
    say("the question before the run: %s" % [t.replace("\n", " / ") for t in questions])
    named = "The experiment's display mode %s of display %s is not available on this computer's displays." % (
        mode, display)
    check(questions and all(named in t for t in questions),
          "the question before the run does not name the missing mode %s: %s" % (mode, questions))
    check("have been reset to default settings" not in application,
          "the application log claims a reset of the display settings")
    check_display_everywhere(user, name, log, report=True)


def experiment_made_on_another_screen(user):
    """A wizard Timeline made and run on a laptop's 1366 x 768, then run on a full-HD screen, and one
    made there run on the laptop: the program offers the Display preferences' settings (as it does
    for a demo) in a question that names the mode no display offers, each session runs at its
    screen's size, and each session's log gives its own frame figures, the presentations'
    missed-frames lines adding up to its summary; the application log claims no reset that did not
    happen. After each session the screen's size and field of view read
    the same in the Display preferences, the experiment's sheet, the session log, the data file and
    (once reports are on) the saved report."""
    import accessible as a
    laptop, desk = "Wizard Laptop Timeline", "Wizard Desk Timeline"
    shown = {}

    def set_up(user):
        def look(window):
            if a.name_of(window) == "Preferences":
                shown["preferences"] = user.display_preferences_page(window)

        user.attach()
        user.finish_setup_assistant(look)
        user.make_subject_and_group("Ada")

    log = wizard_experiments(user, ((laptop, "None", "Yes/No", "Timeline", False, False),), ready=set_up)
    check("Resolution: 1366 x 768 pixels" in log, "the first session did not run at the laptop's 1366 x 768")
    _check_frame_figures(log, "the laptop's session")
    check_display_everywhere(user, laptop, log, preferences=shown["preferences"])

    _run_on_screen(user, "1920x1080", "1366x768", laptop, 1)
    user.make_wizard_experiment(desk, "None", "Yes/No", "Timeline")
    _run_on_screen(user, "1366x768", "1920x1080", desk, 2)


CASES = {
    "experiment-made-on-another-screen": experiment_made_on_another_screen,
    "wizard-composed-stimuli-keep-time": composed_stimuli_keep_time,
    "first-hour-log": first_hour_log,
    "wizard-after-screen-change": wizard_after_screen_change,
}


# ---- Experiments the wizard makes, run to their end ----


# Experiments made with the new-experiment wizard as a user makes them, each run as made to its end
# by an observer at chance: name, method, procedure, stimulus, interleaving, binding. The
# multi-element stimuli, whose elements are full-field gratings, take seconds a frame on a software
# renderer at full screen: the in-process runs cover them. The random dots have a case of their own,
# which watches the dots on the screen.
WIZARD_TABLES = {
    "wizard-adaptive": (
        ("Wizard Staircase Yes-No", "Staircase", "Yes/No", "Grating", False, False),
        ("Wizard Staircase Disc", "Staircase", "Discrimination", "Static", True, True),
        ("Wizard Bayesian Yes-No", "Bayesian", "Yes/No", "Timeline", False, False),
    ),
    "wizard-fixed": (
        ("Wizard Constant Disc", "Constant Stimuli", "Discrimination", "Shape", False, False),
        ("Wizard Adjustment", "None", "Adjustment", "Text", True, False),
        ("Wizard Forced Choice", "None", "n-Forced Choice", "Checkerboard", False, True),
    ),
}


def bright_blobs(shot, rise=40):
    """The sizes, in pixels, of the blobs of a screenshot brighter than its background (its most
    common pixel) by rise grey levels or more, neighbours joined across sides."""
    import collections
    grey = [sum(w * c for w, c in zip(LUMINANCE_WEIGHTS, rgb)) for rgb in shot.pixels()]
    background = sum(w * c for w, c in zip(LUMINANCE_WEIGHTS, collections.Counter(shot.pixels()).most_common(1)[0][0]))
    bright = [g >= background + rise for g in grey]
    width, height = shot.width, shot.height
    sizes = []
    for start in range(width * height):
        if not bright[start]:
            continue
        bright[start] = False
        stack, size = [start], 0
        while stack:
            at = stack.pop()
            size += 1
            x, y = at % width, at // width
            for near, inside in ((at - 1, x > 0), (at + 1, x < width - 1), (at - width, y > 0),
                                 (at + width, y < height - 1)):
                if inside and bright[near]:
                    bright[near] = False
                    stack.append(near)
        sizes.append(size)
    return sizes


class DotWatcher:
    """Looks at the middle of the screen, where the dots' aperture is, a few times during each of the
    first presentations, before the observer answers it."""

    def __init__(self, user, presentations=2, after=(0.2, 0.45, 0.7), side=600):
        self.user, self.left, self.after, self.side = user, presentations, after, side
        self.shots = []

    def __call__(self, answer):
        import observers

        def watched(lines):
            if observers.PRESENTATION_STARTS in lines and self.left > 0:
                self.left -= 1
                began = time.monotonic()
                width, height = (int(n) for n in self.user.desktop.screen.split("x"))
                for delay in self.after:
                    time.sleep(max(0.0, began + delay - time.monotonic()))
                    self.shots.append(self.user.desktop.screenshot((width - self.side) // 2, (height - self.side) // 2,
                                                                   self.side, self.side))
            return answer(lines)

        return watched


def wizard_random_dots(user):
    """The random dots of an experiment the wizard makes, run by an observer at chance: every screen
    capture taken while the dots are shown holds dozens of bright dot-sized blobs (the wizard's set
    has 50 dots; overlaps and dots leaving the aperture hide a few), and the session draws its frames
    in time (a set of full-screen textures missed 59 frames of 61)."""
    watcher = DotWatcher(user)
    log = wizard_experiments(user, (("Wizard Random Dots", "Constant Stimuli", "Yes/No", "RDK", False, False),),
                             watcher)
    for number, shot in enumerate(watcher.shots):
        keep_picture(shot, "wizard-dots-%d" % number)
        sizes = bright_blobs(shot)
        dots = [size for size in sizes if size <= 100]
        say("a capture holds %d dot-sized bright blobs (sizes %s) and %d larger ones"
            % (len(dots), sorted(dots), len(sizes) - len(dots)))
        check(len(dots) >= 25, "the capture shows %d dots, not the wizard's 50" % len(dots))
    check(len(watcher.shots) == 6, "%d captures of the dots, not 6" % len(watcher.shots))
    missed = re.search(r"Missed frames: ([0-9.]+) %", log)
    say("the session log: %s" % (missed.group(0) if missed else "no count of missed frames"))
    check(missed and float(missed.group(1)) < 50.0, "the session missed most of its frames")


CASES.update({
    "wizard-adaptive": lambda user: wizard_experiments(user, WIZARD_TABLES["wizard-adaptive"]),
    "wizard-fixed": lambda user: wizard_experiments(user, WIZARD_TABLES["wizard-fixed"]),
    "wizard-dots": wizard_random_dots,
})
