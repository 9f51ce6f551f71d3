"""The display's size and field of view as a user meets them: the screen's size measured by hand on
the Calibration panel's geometry page, then a session run with it."""

import math
import re
import time

from desktop import check, say, wait_for
from display_figures import check_display_everywhere
from sessions import restart
from wizard import wizard_experiments


# The square of the geometry page, measured with a ruler: 100 pixels are 3.0 cm, 0.30 mm a pixel.
SQUARE_PIXELS = 100
MEASURED_SIDE_CM = 3.0


def _value_of(plist, key):
    """The first value of key anywhere in a property list."""
    if isinstance(plist, dict):
        if key in plist:
            return plist[key]
        inner = plist.values()
    elif isinstance(plist, list):
        inner = plist
    else:
        return None
    for value in inner:
        found = _value_of(value, key)
        if found is not None:
            return found
    return None


def _escape_the_square(user, before, bound=90.0):
    """Escape once the square is up: its run's set-up ends in the application log with the gamma it
    shows the square at (written after the log's first `before` characters); the log stays still
    while the square waits, and the run's end writes to it again."""
    log = user.desktop.application_log
    wait_for("the square on the screen", lambda: "Blue Gamma = " in log()[before:], bound)
    end = time.monotonic() + bound
    while time.monotonic() < end:
        length = len(log())
        time.sleep(1.0)
        user.desktop.key("Escape", hold=0.3)
        time.sleep(1.0)
        if len(log()) > length:
            return
    check(False, "the geometry calibration's square did not end on Escape:\n%s" % log()[-2000:])


def _measure_the_square(user, calibration):
    """The geometry page: Calibrate shows the square full screen until Escape; its side, measured
    with a ruler, is typed in centimetres."""
    import accessible as a
    user.click(a.find(calibration, "page tab", "Geometry"))
    pixels = a.find_labelled(calibration, "text", "Square side (pixels):")
    if a.text_of(pixels) != str(SQUARE_PIXELS):
        user.type_into(pixels, str(SQUARE_PIXELS))
    check(a.find_all(calibration, "combo box", "cm"), "the measured side is not in centimetres")
    # The square stays on the screen while the user measures it, until Escape; the panel waits.
    calibrate = a.find(calibration, "push button", "Calibrate")
    before = len(user.desktop.application_log())
    a.click(user.desktop, calibrate)
    _escape_the_square(user, before)
    a.answered(calibration)
    user.type_into(a.find_labelled(calibration, "text", "Measured side:"), "%.1f" % MEASURED_SIDE_CM)
    wait_for("the geometry page to date its measurement", lambda: any(
        a.name_of(label) == "Last Calibration: 0 days ago" for label in a.matching(calibration, "label")))


def measured_geometry_sizes_the_run(user):
    """A new account whose display's square was measured by hand (100 pixels = 3.0 cm) at the
    set-up: a wizard experiment run on it says, in its session log and in its data file, the size
    and field of view of that measurement, not the size the display reports; so do the Display
    preferences, the experiment's sheet and, with reports switched on, its saved report."""
    user.attach()

    def look(window):
        import accessible as a
        if a.name_of(window) == "Calibration":
            _measure_the_square(user, window)

    user.finish_setup_assistant(look)
    name = "Wizard Measured Screen"
    log = wizard_experiments(user, ((name, "Staircase", "Yes/No", "Grating", False, False),),
                             ready=lambda user: user.make_subject_and_group("Ada"))
    width, height = (int(n) for n in user.desktop.screen.split("x"))
    pixel = MEASURED_SIDE_CM * 10.0 / SQUARE_PIXELS
    width_mm, height_mm = width * pixel, height * pixel
    view = re.search(r"Field of View: ([0-9.]+) x ([0-9.]+) deg, Viewing distance: (\d+) mm", log)
    check(view, "the session log gives no field of view:\n%s" % log[:3000])
    distance = int(view.group(3))

    def degrees(length):
        return 2.0 * math.degrees(math.atan(length / 2.0 / distance))

    say("the log: %s; measured: %.1f x %.1f mm, %.2f x %.2f deg at %d mm"
        % (view.group(0), width_mm, height_mm, degrees(width_mm), degrees(height_mm), distance))
    check("Pixel Size: %.2f mm" % pixel in log, "the session log does not give the measured pixel of %.2f mm" % pixel)
    check(view.group(1, 2) == ("%.1f" % degrees(width_mm), "%.1f" % degrees(height_mm)),
          "the session log's field of view %s x %s deg is not the measured one" % view.group(1, 2))

    from user import read_data_file
    data = read_data_file(user.newest(".dtspx"))
    experiment = data.get("Experiment")
    kept = {key: float(_value_of(experiment, key) or 0.0)
            for key in ("DisplayWidthMM", "DisplayHeightMM", "FOVWidthDeg", "FOVHeightDeg")}
    say("the data file keeps %s" % ", ".join("%s %.3f" % item for item in sorted(kept.items())))
    for key, wanted in (("DisplayWidthMM", width_mm), ("DisplayHeightMM", height_mm),
                        ("FOVWidthDeg", degrees(width_mm)), ("FOVHeightDeg", degrees(height_mm))):
        check(abs(kept[key] - wanted) < 0.01, "the data file's %s is %.3f, the measured %.3f" % (key, kept[key], wanted))

    restart(user, switch_on="ReportGenerationFeature")
    check_display_everywhere(user, name, log, report=True, size_mm=(width_mm, height_mm))


CASES = {
    "measured-geometry-sizes-the-run": measured_geometry_sizes_the_run,
}
