"""The calibrations as the user keeps them: a measured geometry that goes with its calibration when
that is removed, a calibration kept on disk within a second of its making, a display setting
confirmed on a new screen that takes that screen's size, and a viewing distance typed on an
experiment whose calibration is gone."""

import math
import re
import time

import accessible as a
from desktop import check, say, wait_for
from display_figures import check_display_everywhere, subtended, written_as
from reports import report_text
from wizard import run_wizard_experiment

# The geometry page's square, measured with a ruler: 100 pixels are 2.5 cm, a quarter millimetre a
# pixel.
MEASURED_SIDE_CM = 2.5


def _calibration_panel(user):
    """The Calibration panel, shown in the main window from the toolbar."""
    user.toolbar("Calibration")
    window = user.main_window()
    a.find(window, "page tab", "Geometry")
    return window


def _name_field(panel):
    """The panel's name field: the text beside the name chooser that holds the current name."""
    chooser = _name_chooser(panel)
    return wait_for("the calibration's name field", lambda: next(
        (t for t in a.matching(panel, "text") if a.text_of(t) == a.name_of(chooser)), None))


def _name_chooser(panel):
    """The chooser of the calibrations of the display and mode: the combo box after "Calibration:"."""
    boxes = [b for b in a.matching(panel, "combo box") if not a.name_of(b).startswith("Display #")
             and a.name_of(b) not in ("cm", "in")]
    check(boxes, "the Calibration panel shows no calibration chooser")
    return boxes[0]


def _choose(user, box, item):
    user.click(box)
    a.settle(0.3)
    user.click(a.find(box, "list item", item))


def _measure_by_hand(user, panel):
    """The geometry page: the square's side, measured with a ruler, typed in centimetres."""
    user.click(a.find(panel, "page tab", "Geometry"))
    check(a.text_of(a.find_labelled(panel, "text", "Square side (pixels):")) == "100",
          "the geometry page's square is not 100 pixels")
    user.type_into(a.find_labelled(panel, "text", "Measured side:"), "%.1f" % MEASURED_SIDE_CM)
    wait_for("the geometry page to date its measurement", lambda: any(
        a.name_of(label) == "Last Calibration: 0 days ago" for label in a.matching(panel, "label")))


def _remove_current(user, panel, name):
    """"−", and Yes to the question that names the calibration."""
    check(a.name_of(_name_chooser(panel)) == name, "the panel's current calibration is %r, not %r"
          % (a.name_of(_name_chooser(panel)), name))
    user.click_button(panel, "\u2212")
    question = "Are you sure you want to permanently delete the calibration named '%s'?" % name
    user.click_button(user.alert_with(question), "Yes")
    wait_for("the question to close", lambda: not any(question in user.alert_text(w) for w in user.alerts()))
    if name == "Default":
        # The display's only calibration: a fresh "Default", never measured, takes its place.
        user.click(a.find(panel, "page tab", "Geometry"))
        wait_for("a fresh Default", lambda: any(
            a.name_of(label) == "Last Calibration: ? days ago" for label in a.matching(panel, "label")))
    else:
        wait_for("the calibration %r to go" % name, lambda: a.name_of(_name_chooser(panel)) != name)


def _measured_size(user):
    width, height = (int(n) for n in user.desktop.screen.split("x"))
    pixel = MEASURED_SIDE_CM * 10.0 / 100
    return width * pixel, height * pixel


def _check_size(figures, size_mm, what):
    width_mm, height_mm = size_mm
    check(written_as(figures["width"], width_mm) and written_as(figures["height"], height_mm),
          "%s show %s x %s mm, not %g x %g mm" % (what, figures["width"], figures["height"], width_mm, height_mm))


def _display_sheet(user, experiment):
    """The experiment's property sheet, on its Display tab."""
    user.toolbar("Designer")
    user.select_in_outline(experiment)
    sheet = user.edit_properties(experiment)
    user.click(a.find(sheet, "page tab", "Display"))
    return sheet


def _close_sheet(user, sheet, button):
    user.click_button(sheet, button)
    wait_for("the sheet to close", lambda: not any(a.role_name(w) == "dialog" for w in a.windows(user.app)))


def _report_gives_the_screens_frequency(user, path):
    """The saved report's highest spatial frequency is the screen's: half a cycle a pixel of the
    screen's size at the viewing distance the report gives (to its two decimals)."""
    text = report_text(path)
    told = re.search(r"viewed the display from (\d+) mm.*?the highest spatial frequency the display could show was "
                     r"([0-9.]+) cycles per degree", text)
    check(told, "the report gives no highest spatial frequency:\n%s" % text[:2000])
    width_mm, _ = user.desktop.screen_millimetres()
    pixels = int(user.desktop.screen.split("x")[0])
    pixel_degrees = math.degrees(math.atan(width_mm / pixels / float(told.group(1))))
    exact = 1.0 / (2.0 * pixel_degrees)
    say("the report: at most %s c/deg at %s mm; the screen's pixel gives %.4f" % (told.group(2), told.group(1), exact))
    check(written_as(told.group(2), exact), "the report's highest frequency %s c/deg is not the screen's %.4f"
          % (told.group(2), exact))


def _start_with_reports(user):
    """A new account set up with the assistant, then started again with reports switched on."""
    user.attach()
    user.finish_setup_assistant()
    check(user.desktop.quit() == 0, "the program did not quit cleanly on Ctrl+C")
    user.switch_on_user_default("ReportGenerationFeature")
    user.desktop.launch()
    user.attach()
    user.skip_calibration_reminder()
    user.wait_for_splash_to_close()


def removed_calibration_takes_its_size(user):
    """The display's square measured by hand (100 pixels = 2.5 cm): the Display preferences show the
    measured size at once. That calibration removed ("−", Yes), the preferences show the screen's
    own size at once, and a session recorded right after gives it in its log, its data file, the
    experiment's sheet and its saved report. Then a calibration chosen for the experiment and
    removed: the sheet shows no calibration, and a viewing distance typed there (630 mm) is kept
    and read again at the next opening."""
    _start_with_reports(user)
    user.make_subject_and_group("Ada")
    name = "Wizard Removed Geometry"
    user.make_wizard_experiment(name, "None", "Yes/No", "Grating")

    panel = _calibration_panel(user)
    _measure_by_hand(user, panel)
    _check_size(user.display_preferences(), _measured_size(user), "the Display preferences after the measurement")

    panel = _calibration_panel(user)
    _remove_current(user, panel, "Default")
    check(a.name_of(_name_chooser(panel)) == "Default", "no fresh Default calibration in the removed one's place")
    preferences = user.display_preferences()
    _check_size(preferences, user.desktop.screen_millimetres(), "the Display preferences after the removal")

    log = run_wizard_experiment(user, name, "None", "Yes/No")
    check_display_everywhere(user, name, log, preferences=preferences, report=True)
    _report_gives_the_screens_frequency(user, user.newest(".html"))

    # A calibration of its own for the experiment, then removed.
    panel = _calibration_panel(user)
    user.click_button(panel, "+")
    wait_for("the new calibration", lambda: a.name_of(_name_chooser(panel)) == "NewCal1")
    sheet = _display_sheet(user, name)
    _choose(user, a.find_labelled(sheet, "combo box", "Calibration:"), "NewCal1")
    _close_sheet(user, sheet, "OK")
    panel = _calibration_panel(user)
    _remove_current(user, panel, "NewCal1")

    sheet = _display_sheet(user, name)
    chooser = a.find_labelled(sheet, "combo box", "Calibration:")
    say("the sheet's calibration after the removal: %r" % a.name_of(chooser))
    # A combo box with nothing chosen is named by its label.
    check(a.name_of(chooser) in ("", "Calibration:"),
          "the sheet shows the calibration %r for a removed one" % a.name_of(chooser))
    distance = a.find_labelled(sheet, "text", "Viewing distance (mm)")
    user.type_into(distance, "630")
    width_mm, _ = user.desktop.screen_millimetres()
    horizontal = a.text_of(a.find_labelled(sheet, "text", "Horizontal field of view (deg)"))
    say("typed 630 mm: the sheet shows a field of view of %s deg" % horizontal)
    check(written_as(horizontal, subtended(width_mm, 630.0)),
          "the field of view %s deg does not follow 630 mm (%.4f)" % (horizontal, subtended(width_mm, 630.0)))
    _close_sheet(user, sheet, "OK")
    kept = user.experiment_display_sheet(name)
    say("reopened: %s" % kept)
    check(kept["distance"] == "630", "the typed distance of 630 mm came back as %r" % kept["distance"])
    check(written_as(kept["horizontal"], subtended(width_mm, 630.0)),
          "the reopened sheet's field of view %s deg is not that of 630 mm" % kept["horizontal"])


def calibration_kept_after_kill(user):
    """A calibration added ("+"), named "Lab" and measured by hand: the Display preferences opened at
    once show its size; the program killed two seconds later, the next start still has "Lab" with
    its measurement, which Edit > Duplicate copies."""
    user.attach()
    user.finish_setup_assistant()
    panel = _calibration_panel(user)
    user.click_button(panel, "+")
    wait_for("the new calibration", lambda: a.name_of(_name_chooser(panel)) == "NewCal1")
    user.type_into(_name_field(panel), "Lab")
    wait_for("the calibration renamed", lambda: a.name_of(_name_chooser(panel)) == "Lab")
    _measure_by_hand(user, panel)
    _check_size(user.display_preferences(), _measured_size(user), "the Display preferences right after the measurement")
    measured_at = time.monotonic()

    time.sleep(max(0.0, measured_at + 2.0 - time.monotonic()))
    user.desktop.kill()
    say("killed 2 s after the measurement")
    user.desktop.launch()
    user.attach()
    user.skip_calibration_reminder()
    user.wait_for_splash_to_close()
    panel = _calibration_panel(user)
    chooser = _name_chooser(panel)
    user.click(chooser)
    a.settle(0.3)
    names = [a.name_of(item) for item in a.matching(chooser, "list item")]
    say("the calibrations after the restart: %s" % names)
    check("Lab" in names, "the calibration 'Lab' is gone after the restart: %s" % names)
    user.click(a.find(chooser, "list item", "Lab"))
    user.click(a.find(panel, "page tab", "Geometry"))
    side = a.text_of(a.find_labelled(panel, "text", "Measured side:"))
    check(side == "%.1f" % MEASURED_SIDE_CM, "'Lab' came back with a measured side of %r" % side)
    wait_for("'Lab' dated today", lambda: any(
        a.name_of(label) == "Last Calibration: 0 days ago" for label in a.matching(panel, "label")))

    # Edit > Duplicate, with the panel shown: a copy of "Lab", with its measurement.
    bar = a.find(user.main_window(), "menu bar", None)
    menu = a.find(bar, ("menu", "menu item"), "Edit")
    user.click(menu)
    user.click(a.find(menu, "menu item", "Duplicate"))
    wait_for("the duplicate", lambda: a.name_of(_name_chooser(panel)) == "NewCal1")
    side = a.text_of(a.find_labelled(panel, "text", "Measured side:"))
    check(side == "%.1f" % MEASURED_SIDE_CM, "the duplicate of 'Lab' has a measured side of %r" % side)


def sheet_confirmed_on_a_new_screen(user):
    """A wizard experiment made on a laptop's 1366 x 768, opened on a full-HD screen: its Display tab
    shows that screen's mode, its calibration, its size and its field of view, with "Use Display
    Preferences" offered; confirmed and run, the session runs at 1920 x 1080 with that screen's size
    in its log, its data file and its report, whose highest spatial frequency is that screen's."""
    user.attach()
    user.finish_setup_assistant()
    user.make_subject_and_group("Ada")
    name = "Wizard Laptop Confirmed"
    user.make_wizard_experiment(name, "None", "Yes/No", "Grating")
    check(user.desktop.quit() == 0, "the program did not quit cleanly on Ctrl+C")
    user.switch_on_user_default("ReportGenerationFeature")
    user.desktop.change_screen("1920x1080")
    user.desktop.launch()
    user.attach()
    user.skip_calibration_reminder()
    user.wait_for_splash_to_close()

    sheet = _display_sheet(user, name)
    resolution = a.name_of(a.find_labelled(sheet, "combo box", "Resolution:"))
    shown = user.geometry_fields(sheet, user.SHEET_GEOMETRY_FIELDS)
    say("the Display tab on 1920 x 1080: %s, %s" % (resolution, shown))
    check(resolution.startswith("1920 x 1080 "), "the Display tab shows the mode %r" % resolution)
    _check_size(shown, user.desktop.screen_millimetres(), "the Display tab")
    width_mm, height_mm = user.desktop.screen_millimetres()
    distance = float(shown["distance"])
    check(written_as(shown["horizontal"], subtended(width_mm, distance)),
          "the Display tab's field of view %s deg is not the screen's %.4f" % (shown["horizontal"],
                                                                              subtended(width_mm, distance)))
    check(a.enabled(a.find(sheet, "push button", "Use Display Preferences")),
          "\"Use Display Preferences\" is not offered")
    _close_sheet(user, sheet, "OK")

    answered = len(user.run_alerts_answered)
    log = run_wizard_experiment(user, name, "None", "Yes/No")
    asked = [t for t in user.run_alerts_answered[answered:] if "inconsistencies" in t]
    check(not asked, "the settings confirmed on this screen were questioned: %s" % asked)
    check("Resolution: 1920 x 1080 pixels" in log, "the session did not run at 1920 x 1080")
    check_display_everywhere(user, name, log, report=True)
    _report_gives_the_screens_frequency(user, user.newest(".html"))


CASES = {
    "removed-calibration-takes-its-size": removed_calibration_takes_its_size,
    "calibration-kept-after-kill": calibration_kept_after_kill,
    "sheet-confirmed-on-a-new-screen": sheet_confirmed_on_a_new_screen,
}
