"""What a session leaves for the reader: its report, read in a browser."""

import os

from desktop import check, say
from sessions import DEMOS, run_demo


def report_reads_in_a_browser(user):
    """After a session, the report of its experiment is generated and saved from the designer, then
    read by a real browser (headless Chromium): it says what the experiment did, in whole sentences.
    The report of a demo never run states the display it would run on as fully."""
    import observers
    run_demo(user, "plates", observers.digit_typer(5))
    check(user.desktop.quit() == 0, "the program did not quit cleanly")
    user.switch_on_user_default("ReportGenerationFeature")
    user.desktop.launch()
    user.attach()
    user.skip_calibration_reminder()

    saved = user.save_report_as_html(DEMOS["plates"])
    say("saved %s" % os.path.relpath(saved, user.desktop.home))
    text = read_in_browser(user, saved)
    digits = ", ".join("'%d'" % d for d in range(1, 10))
    for sentence in (DEMOS["plates"], "Methods", "The subject viewed the display from 600 mm",
                     # A new account's display is used as it is: nothing of it was measured.
                     "The display's settings were used without measurement: its calibration 'Default' holds none.",
                     "In all, the design comprised 2 stimulus conditions.",
                     # Its conditions are the colours of the figure and of the ground.
                     "'Protan' (4 trials): the figure's colour at CIE xy (0.362, 0.3205) and the ground's colour at "
                     "CIE xy (0.2634, 0.3377).",
                     # One plate a trial, answered with the digit seen.
                     "On each trial the subject chose one of 10 answers with the inputs %s and '0'." % digits,
                     "An answer was correct when its input matched the figure on the plate."):
        check(sentence in text, "the browser's page lacks %r:\n%s" % (sentence, text[text.find("Apparatus"):][:3000]))
    for wrong in ("intervals to be discriminated", "Intervals were separated", "calibrated with the calibration",
                  "selection", "(#", "FigureX"):
        check(wrong not in text, "the report reads %r:\n%s" % (wrong, text[text.find("Apparatus"):][:3000]))

    # The random-dot demo, never run on this account: its display in full, its answers by their keys.
    saved = user.save_report_as_html(DEMOS["dots"], "Dots report.html")
    say("saved %s" % os.path.relpath(saved, user.desktop.home))
    text = read_in_browser(user, saved)
    for sentence in ("Stimuli were shown on display 0 at 1920 \u00d7 1080 pixels, refreshed at 60 Hz",
                     "The subject viewed the display from 600 mm, at which it covered",
                     "On each trial the subject answered with the inputs 'right_arrow' for yes, 'left_arrow' for no "
                     "or 'down_arrow' for unsure.",
                     "At least 0.3 s passed between each answer and the next stimulus."):
        check(sentence in text, "the browser's page lacks %r:\n%s" % (sentence, text[text.find("Apparatus"):][:3000]))
    check("answered yes or no" not in text and "Intervals were separated" not in text,
          "the dots report reads:\n%s" % text[text.find("Apparatus"):][:3000])
    # Its answers are yes or no by their keys, so its fit follows the right arrow, not a share correct.
    for sentence in ("was fitted to the proportions of 'right_arrow' (yes) answers (guess rate 0 %",
                     "6 levels of the variable Coherence",
                     # Its dots as the run's row of the field gives them.
                     "150 dots of this stimulus moved at 5 deg/s"):
        check(sentence in text, "the dots report lacks %r:\n%s" % (sentence, text[text.find("Methods"):][:3000]))

    # Every other demo: no setting word for what the run did, no count that does not add up.
    texts = {}
    for demo in ("staircase", "constant", "bayesian", "plaid", "adjustment"):
        saved = user.save_report_as_html(DEMOS[demo], "%s report.html" % demo)
        text = texts[demo] = read_in_browser(user, saved)
        for wrong in ("(Troughs", "Its steps (", "a span of", "levels of the stimulus level", "(range 0",
                      "relative to the start of their timeline", "spacing)", "Random order", "of the type '",
                      "drawn as '"):
            check(wrong not in text, "the %s report reads %r:\n%s" % (demo, wrong, text[text.find("Methods"):][:3000]))
    plaid = texts["plaid"]
    check("proportions of 'y' (yes) answers" in plaid and "proportions of correct responses" not in plaid,
          "the plaid report scores its yes answers as right or wrong:\n%s" % plaid[plaid.find("Methods"):][:3000])

    # Writing and saving the reports logged what happened, each once, in sentences.
    log = user.desktop.application_log()
    for dump in ("Event Properties for", "Unused Properties", "Undefined Properties", "Looking for '", "_(null).html"):
        check(dump not in log, "the application log holds %r" % dump)
    check(log.count("Report saved as '") >= 7, "the log does not say where each report went")


def read_in_browser(user, saved):
    """The text a headless Chromium reads in the saved report, checked for empty slots; the page is
    also taken as a picture beside the report (and into TP_PICTURES when that names a folder)."""
    import re
    import shutil
    import subprocess
    chromium = ["chromium", "--headless", "--no-sandbox", "--disable-gpu",
                "--user-data-dir=" + user.desktop.path(".chromium")]
    browser = subprocess.run(chromium + ["--dump-dom", "file://" + saved], env=user.desktop.environment(),
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=120)
    picture = os.path.splitext(saved)[0] + ".png"
    subprocess.run(chromium + ["--window-size=1000,1600", "--screenshot=" + picture, "file://" + saved],
                   env=user.desktop.environment(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    pictures = os.environ.get("TP_PICTURES")
    if pictures and os.path.isdir(pictures) and os.path.exists(picture):
        shutil.copy(picture, os.path.join(pictures, "acceptance-" + os.path.basename(picture).replace(" ", "-")))
    dom = browser.stdout.decode("utf-8", errors="replace")
    text = re.sub(r"\s+", " ", re.sub(r"<[^>]*>", " ", dom))
    text = text.replace("&nbsp;", " ").replace("&amp;", "&").replace("&#39;", "'")
    # No sentence has an empty slot: a blank before a stop or a comma, a word doubled, or a
    # placeholder or variable left in brackets; no paragraph or list item ends on an open clause
    # unless a list follows it.
    prose = re.sub(r"[ \t]+", " ", re.sub(r"<[^>]*>", "", dom))
    for pattern in (r" [.,;]", r"\b(\w+) \1\b", r"\$\[", r"\[[A-Za-z_]\w*\]"):
        found = re.search(pattern, prose)
        check(not found, "the report reads %r" % (prose[max(0, found.start() - 80):found.end() + 40] if found else ""))
    found = re.search(r"[,:]\s*(</span>\s*)*</(p|li)>(?!\s*<[uo]l)", dom)
    check(not found, "a clause is left open: %r" % (dom[max(0, found.start() - 120):found.end()] if found else ""))
    return text


CASES = {
    "report-reads-in-a-browser": report_reads_in_a_browser,
}
