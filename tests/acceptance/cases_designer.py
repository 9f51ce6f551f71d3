"""The designer's editors as a user meets them: a changed stimulus runs as changed, and the preview
names the values the run will use."""

import os

from desktop import check, keep_picture, say, wait_for
from sessions import DEMOS, ready_with_subject


def find_nodes(node, name):
    """The tree dictionaries named name in a stored experiment tree."""
    found = []
    if isinstance(node, dict):
        if node.get("Name") == name or node.get("Group") == name:
            found.append(node)
        for value in node.values():
            found += find_nodes(value, name)
    elif isinstance(node, list):
        for value in node:
            found += find_nodes(value, name)
    return found


def changed_grating_runs(user):
    """A grating's spatial frequency changed in its property sheet: the run shows the new one, and the
    session's data file holds it."""
    import accessible as a
    import observers
    from user import read_data_file

    ready_with_subject(user)
    user.select_in_outline(DEMOS["bayesian"], "Bayesian", "Two intervals", "Gabor")
    sheet = user.edit_properties("Gabor")
    frequency = a.find(sheet, "text", "Frequency (cpd):")
    check(a.text_of(frequency) == "2", "the demo's frequency is %r, not 2" % a.text_of(frequency))
    user.type_into(frequency, "4.5")
    user.click_button(sheet, "OK")
    wait_for("the sheet to close", lambda: not any(a.role_name(w) == "dialog" for w in a.windows(user.app)))
    user.select_in_outline(DEMOS["bayesian"])
    user.start_run("Ada")
    answer = observers.two_interval_observer("Contrast", "Contrast", observers.weibull_judgement(5.0, 3.0, 0.5, 8))
    with observers.LogReadingObserver(user.desktop, lambda: user.newest(".ltspx"), answer):
        data_path = user.wait_for_session_end(bound=400.0)
    data = read_data_file(data_path)
    gabors = find_nodes(data.get("Experiment"), "Gabor")
    check(gabors, "the data file holds no Gabor event")
    values = [g.get("Properties", {}).get("CarrierSF") for g in gabors]
    say("the data file's Gabor frequency: %s" % values)
    check(all(str(v) == "4.5" for v in values), "the data file holds the frequency %s, not 4.5" % values)


def preview_names_run_time_values(user):
    """The Gabor of the staircase demo, whose contrast is the staircase's variable: its sheet's preview
    draws it at the staircase's start and says so in words under the picture."""
    import accessible as a
    user.attach()
    user.finish_setup_assistant()
    user.select_in_outline(DEMOS["staircase"], "Staircase", "Two intervals", "Gabor")
    sheet = user.edit_properties("Gabor")
    strength = a.find(sheet, "text", "Strength:")
    check(a.text_of(strength) == "[Contrast]", "the demo's strength is %r, not [Contrast]" % a.text_of(strength))
    note = wait_for("the words under the preview", lambda: next(
        (n for n in a.matching(sheet, "label") if a.name_of(n).startswith("Contrast is set at run time")), None))
    say("under the preview: %r" % a.name_of(note))
    check("where 'Staircase' starts" in a.name_of(note), "the preview does not say where its contrast comes from: %r"
          % a.name_of(note))
    user.click_button(sheet, "Cancel")


def run_stopped_at_display_settings(user):
    """A demo run before its display settings were ever completed, the question before the run
    answered "Abort": the alert after it says the experiment was not run and why, speaking of no
    session, and its "Experiment Settings" opens that experiment's sheet on its Display tab, though
    the outline has another event chosen by then; nothing was written in the data folder."""
    import accessible as a
    user.attach()
    user.finish_setup_assistant()
    user.select_in_outline(DEMOS["plates"])
    window = user.main_window()
    mode = a.find(window, "check box", lambda n: n in ("Windowed", "Full Screen"))
    if a.name_of(mode) == "Windowed" and mode.getState().contains(a.pyatspi.STATE_CHECKED):
        user.click(mode)
    user.click(a.find(window, "check box", "Run"))
    user.click_button(user.alert_with("inconsistencies in the experiment display settings", bound=60.0), "Abort")
    alert = user.alert_with("The experiment was not run", bound=30.0)
    told = user.alert_text(alert)
    keep_picture(user.desktop.screenshot(*a.extents(alert)), "run-stopped-alert")
    say("the program said: " + told.replace("\n", " / "))
    title = told.split("\n")[0]
    check(title == "The experiment was not run: its display settings are inconsistent",
          "the alert's title: %r" % title)
    user.select_in_outline(DEMOS["staircase"])
    user.click_button(alert, "Experiment Settings")
    sheet = wait_for("the experiment's sheet", lambda: next(
        (w for w in a.windows(user.app) if a.role_name(w) == "dialog" and DEMOS["plates"] in a.name_of(w)), None))
    # The Display tab's fields are the ones shown.
    distance = a.find_labelled(sheet, "text", "Viewing distance (mm)")
    check(a.showing(distance), "the sheet opened on another tab than Display")
    user.click_button(sheet, "Cancel")
    wait_for("the sheet to close", lambda: not any(a.role_name(w) == "dialog" for w in a.windows(user.app)))
    written = [os.path.basename(p) for suffix in (".dtspx", ".ltspx", ".rtspx") for p in user.desktop.files_in_data_folder(suffix)]
    check(not written, "a run that was not run wrote %s" % written)


CASES = {
    "run-stopped-at-display-settings": run_stopped_at_display_settings,
    "changed-grating-runs": changed_grating_runs,
    "preview-names-run-time-values": preview_names_run_time_values,
}
