"""The display's size and field of view, wherever the user reads them: the Display preferences, an
experiment's sheet, a session's log and data file, its saved report; each figure as written there
the exact one to its last digit."""

import math
import re

from desktop import check, say
from reports import report_text
from user import read_data_file


def subtended(length, distance):
    """The angle in degrees a length subtends, centred on the line of sight, at the distance."""
    return 2.0 * math.degrees(math.atan(length / 2.0 / distance))


def written_as(text, exact):
    """Whether a figure written with its own decimals is the exact one: off by at most half its last
    digit (and what a float's last bits give). "346.999512" is not 347, "18.47" is not 18.4604."""
    found = re.fullmatch(r"\s*-?\d+(?:\.(\d*))?\s*", text or "")
    return bool(found) and abs(float(text) - exact) <= 0.5 * 10.0 ** -len(found.group(1) or "") + 1e-4


def display_figures_of_log(log):
    """The session log's set-up summary: its pixel, field of view and viewing distance, by figure."""
    pixel = re.search(r"Resolution: \d+ x \d+ pixels, Pixel Size: ([0-9.]+) mm \(([0-9.]+) arcmin\)", log)
    view = re.search(r"Field of View: ([0-9.]+) x ([0-9.]+) deg, Viewing distance: (\d+) mm", log)
    check(pixel and view, "the session log gives no display geometry:\n%s" % log[:3000])
    return {"pixel": pixel.group(1), "pixel arcmin": pixel.group(2), "horizontal": view.group(1),
            "vertical": view.group(2), "distance": view.group(3)}


def display_figures_of_data(path):
    """The session data file's display keys, by figure."""
    experiment = read_data_file(path).get("Experiment", {}).get("Properties", {})
    keys = {"width": "DisplayWidthMM", "height": "DisplayHeightMM", "distance": "DisplayViewingDistance",
            "horizontal": "FOVWidthDeg", "vertical": "FOVHeightDeg"}
    return {figure: str(experiment.get(key, "")) for figure, key in keys.items()}


def display_figures_of_report(path):
    """The saved report's sentence on the viewing distance, the field of view and a pixel, by figure."""
    text = report_text(path)
    view = re.search(r"viewed the display from (\d+) mm, at which it covered ([0-9.]+) \u00d7 ([0-9.]+) degrees "
                     r"of visual angle; one pixel subtended ([0-9.]+) seconds of arc", text)
    check(view, "the report does not say what the display covered:\n%s" % text[text.find("Apparatus"):][:2000])
    return {"distance": view.group(1), "horizontal": view.group(2), "vertical": view.group(3),
            "pixel arcsec": view.group(4)}


def check_display_figures(desktop, places, size_mm=None):
    """The screen's size (size_mm, or as the X server reports it), and the field of view it subtends
    at the viewing distance the places give, read alike in every place: each figure as written there
    is the exact one to its last digit. places: (what, figures by name) pairs."""
    width_mm, height_mm = size_mm or desktop.screen_millimetres()
    pixels = int(desktop.screen.split("x")[0])
    for what, figures in places:
        say("  %s: %s" % (what, ", ".join("%s %s" % item for item in sorted(figures.items()))))
    distances = [figures.get("distance", "") for _, figures in places]
    check(all(re.fullmatch(r"\d+(\.\d*)?", d) for d in distances) and len({float(d) for d in distances}) == 1,
          "the places give the viewing distances %s" % distances)
    distance = float(distances[0])
    horizontal, vertical = subtended(width_mm, distance), subtended(height_mm, distance)
    exact = {"width": width_mm, "height": height_mm, "distance": distance, "horizontal": horizontal,
             "vertical": vertical, "pixel": width_mm / pixels, "pixel arcmin": 60.0 * horizontal / pixels,
             "pixel arcsec": 3600.0 * horizontal / pixels}
    say("on the %s screen of %g x %g mm at %g mm: %.4f x %.4f deg" % (desktop.screen, width_mm, height_mm,
                                                                      distance, horizontal, vertical))
    for what, figures in places:
        wrong = ["%s %r (exactly %.6f)" % (figure, text, exact[figure]) for figure, text in sorted(figures.items())
                 if not written_as(text, exact[figure])]
        check(not wrong, "%s on the %s screen reads %s" % (what, desktop.screen, ", ".join(wrong)))


def check_display_everywhere(user, experiment, log, preferences=None, report=False, size_mm=None):
    """After a session of the experiment: the screen's size and field of view read alike
    (check_display_figures) in the Display preferences (or the page read at the set-up), the
    experiment's sheet, the session's log and data file and, with report, its report saved as HTML."""
    places = [("the Display preferences", preferences or user.display_preferences()),
              ("%s's sheet" % experiment, user.experiment_display_sheet(experiment)),
              ("the session log", display_figures_of_log(log)),
              ("the data file", display_figures_of_data(user.newest(".dtspx")))]
    if report:
        places.append(("the saved report", display_figures_of_report(
            user.save_report_as_html(experiment, "%s report.html" % experiment))))
    check_display_figures(user.desktop, places, size_mm)
