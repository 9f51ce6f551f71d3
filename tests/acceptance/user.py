"""What a user does in the program, step by step, through the accessibility bus and the X server:
the set-up assistant, the subjects panel, the designer's outline, Run and the session sheet."""

import glob
import os
import plistlib
import re
import time

import accessible as a
from desktop import Failure, keep_picture, wait_for


class User:
    def __init__(self, desktop):
        self.desktop = desktop
        self.app = None
        self._main_window = None
        # The texts of the alerts answered on the way to a session sheet, in order.
        self.run_alerts_answered = []

    # ---- Windows ----

    def attach(self, bound=60.0):
        self.app = a.application(bound)
        self._main_window = None
        return self.app

    def main_window(self):
        # Found once per start of the program: finding it walks its whole tree over the bus.
        if self._main_window is not None and a.showing(self._main_window):
            return self._main_window

        def look():
            for w in a.windows(self.app):
                if a.role_name(w) == "frame" and next(a.matching(w, "tool bar", "Toolbar"), None):
                    return w
            return None

        self._main_window = wait_for("the main window", look)
        return self._main_window

    def dialog(self, title, bound=30.0):
        return a.window(self.app, title, bound)

    def alert_with(self, text, bound=30.0):
        """The shown alert one of whose labels holds text."""
        def look():
            for w in a.windows(self.app):
                if a.role_name(w) != "alert":
                    continue
                if any(text in a.name_of(label) for label in a.matching(w, "label")):
                    return w
            return None

        return wait_for("an alert saying %r" % text, look, bound)

    def wait_for_splash_to_close(self, bound=20.0):
        """The splash stands over the middle of the main window for a second after it shows (after
        any alert of the start): a click there meanwhile lands on the splash, as a user's would."""
        def splash_shown():
            return any(a.name_of(label).startswith("Version ")
                       for w in a.windows(self.app) for label in a.matching(w, "label"))

        wait_for("the splash to close", lambda: not splash_shown(), bound)

    def alerts(self):
        return [w for w in a.windows(self.app) if a.role_name(w) == "alert"]

    def alert_text(self, alert):
        return "\n".join(a.name_of(label) for label in a.find_all(alert, "label"))

    def click(self, node, double=False):
        a.click(self.desktop, node, double=double)
        a.answered(node)

    def click_button(self, window, name, role="push button"):
        self.click(a.find(window, role, name))

    def toolbar(self, name):
        self.click(a.find(self.main_window(), "push button", name))

    # ---- First start ----

    def finish_setup_assistant(self, look=None):
        """Goes through the assistant's steps; look, when given, is shown each window the assistant
        opens (the assistant itself, the preferences, the calibration) before it is closed."""
        look = look or (lambda window: None)
        assistant = self.dialog("Setup Assistant", 60.0)
        look(assistant)
        self.click_button(assistant, "Next", role=("check box", "push button"))
        # A step not done yet: the button says that a click on it offers to quit.
        a.find(assistant, ("check box", "push button"), "Quit…")
        self.click_button(assistant, "Open Preferences…")
        preferences = self.dialog("Preferences")
        look(preferences)
        self.click_button(preferences, "Close")
        self.click_button(assistant, "Next", role=("check box", "push button"))
        self.click_button(assistant, "Open Calibration…")
        calibration = self.dialog("Calibration")
        look(calibration)
        self.click_button(calibration, "Close")
        self.click_button(assistant, "Next", role=("check box", "push button"))
        self.click_button(assistant, "Done", role=("check box", "push button"))
        wait_for("the set-up assistant to close",
                 lambda: not any(a.name_of(w) == "Setup Assistant" for w in a.windows(self.app)))

    def designer(self):
        window = self.main_window()
        if not next(a.matching(window, "tree"), None):
            self.toolbar("Designer")
        return wait_for("the designer's outline", lambda: next(a.matching(self.main_window(), "tree"), None))

    def outline_names(self):
        tree = self.designer()
        return [a.name_of(cell) for cell in a.find_all(tree, "table cell") if a.name_of(cell)]

    def open_storage(self):
        tree = self.designer()
        if not any(a.name_of(c).startswith("Demo - ") for c in a.matching(tree, "table cell")):
            self.click(a.find(tree, "table cell", "Storage"))
            self.desktop.key("Right")
        wait_for("the demos in Storage",
                 lambda: any(a.name_of(c).startswith("Demo - ") for c in a.matching(self.designer(), "table cell")))

    def select_in_outline(self, name, *path):
        """Selects the experiment name, or the event at the end of path inside it (each step a child's
        name), opening each level on the way with the Right key."""
        self.open_storage()
        self.click(a.find(self.designer(), "table cell", name))
        for child in path:
            self.desktop.key("Right")
            self.click(a.find(self.designer(), "table cell", child))

    def edit_properties(self, title_words):
        """Opens the property sheet of the selected event (Ctrl+I) and answers it."""
        self.desktop.key("ctrl+i")
        return wait_for("the property sheet", lambda: next(
            (w for w in a.windows(self.app) if a.role_name(w) == "dialog" and title_words in a.name_of(w)), None))

    def type_into(self, field, text):
        self.click(field, double=True)
        self.desktop.key("ctrl+a")
        self.desktop.type_text(text)
        self.desktop.key("Tab")

    # ---- The new-experiment wizard ----

    # The stimulus pop-up's submenus and their items, in order, after its first item "None".
    WIZARD_STIMULI = (("Simple", ("Shape", "Grating", "Checkerboard", "Custom")),
                      ("Complex", ("Static", "Dynamic", "Timeline")),
                      ("Multimedia", ("Text", "Image", "Movie", "Sound")),
                      ("Multi-Elements", ("RDK", "MEF", "SSS")))

    def make_wizard_experiment(self, name, method, procedure, stimulus, interleaving=False, conditional=False):
        """Experiments › New Experiment Wizard…, the sheet filled in, Create: the new experiment is
        the first of the outline."""
        # After a session the window may show another panel with a tree of its own.
        self.toolbar("Designer")
        bar = a.find(self.main_window(), "menu bar", None)
        menu = a.find(bar, ("menu", "menu item"), "Experiments")
        a.press(a.find(menu, "menu item", "New Experiment Wizard…", visible=False))
        sheet = self.dialog("New Experiment Wizard")
        self.type_into(a.find(sheet, "text", "Experiment name:"), name)
        for group, choice in (("Method", method), ("Procedure", procedure)):
            box = a.find(a.find(sheet, "panel", group), "combo box", None)
            if a.name_of(box) != choice:
                self.click(box)
                a.settle(0.3)
                self.click(a.find(box, "list item", choice))
                wait_for("%s %r chosen" % (group, choice), lambda: a.name_of(box) == choice)
        self._choose_wizard_stimulus(sheet, stimulus)
        for label, wanted in (("Interleave conditions", interleaving), ("Bind conditions to stimuli", conditional)):
            box = a.find(sheet, "check box", label)
            if box.getState().contains(a.pyatspi.STATE_CHECKED) != wanted:
                self.click(box)
        self.click_button(sheet, "Create")
        wait_for("the wizard to close", lambda: not any(a.name_of(w) == "New Experiment Wizard"
                                                        for w in a.windows(self.app)))
        wait_for("the new experiment in the outline",
                 lambda: next(a.matching(self.designer(), "table cell", name), None))

    def _choose_wizard_stimulus(self, sheet, stimulus):
        # The pop-up's menu is walked by keyboard here, as a keyboard user would; the case
        # wizard-stimulus-menu-on-the-bus picks from the same menu over the bus.
        button = a.find(a.find(sheet, "panel", "Stimulus"), "push button", None)
        if a.name_of(button) == stimulus:
            return
        self.click(button)
        a.settle(0.5)
        for position, (_, items) in enumerate(self.WIZARD_STIMULI):
            if stimulus in items:
                self.desktop.key(*(["Down"] * (position + 2)), "Right")
                a.settle(0.3)
                self.desktop.key(*(["Down"] * items.index(stimulus)), "Return")
        wait_for("the stimulus %r chosen" % stimulus, lambda: a.name_of(button) == stimulus)

    # ---- Subjects ----

    def _box_with_label(self, label):
        window = self.main_window()
        for node in a.walk(window):
            if a.role_name(node) == "filler" and a.showing(node) and any(
                    a.role_name(c) == "label" and a.name_of(c) == label for c in a.children(node)):
                return node
        return None

    def make_subject_and_group(self, subject):
        self.wait_for_splash_to_close()
        self.toolbar("Subjects")
        groups = wait_for("the Groups list", lambda: self._box_with_label("Groups"))
        self.click_button(groups, "+")
        wait_for("a new group", lambda: next(a.matching(groups, "table cell", lambda n: n.startswith("group")), None))
        subjects = self._box_with_label("Subjects")
        self.click_button(subjects, "+")
        cell = a.find(subjects, "table cell", lambda n: n.startswith("unnamed subject"))
        self.click(cell, double=True)
        self.desktop.key("ctrl+a")
        self.desktop.type_text(subject)
        self.desktop.key("Return")
        a.find(subjects, "table cell", subject)

    def subjects_table_cells(self):
        """What the Subjects panel's subjects table shows, cell by cell."""
        self.toolbar("Subjects")
        subjects = wait_for("the Subjects list", lambda: self._box_with_label("Subjects"))
        return [a.name_of(cell) for cell in a.matching(subjects, "table cell")]

    # ---- A run ----

    def start_run(self, subject, group_prefix="group"):
        """Run with the selected experiment: a full-screen session through the session sheet."""
        window = self.main_window()
        # The display-mode button names the mode it is in.
        mode = a.find(window, "check box", lambda n: n in ("Windowed", "Full Screen"))
        if a.name_of(mode) == "Windowed" and mode.getState().contains(a.pyatspi.STATE_CHECKED):
            self.click(mode)
        self.click(a.find(window, "check box", "Run"))
        sheet = self.answer_alerts_until("Session Information")
        for combo, item in (("Name:", lambda n: n == subject), ("Group:", lambda n: n.startswith(group_prefix))):
            # A pop-up shows its chosen item as its name once it has one: it is found by its label.
            box = a.find_labelled(sheet, "combo box", combo)
            self.click(box)
            a.settle(0.3)
            self.click(a.find(box, "list item", item))
        self.click_button(sheet, "Run")

    # The alerts a run may meet before its sheet, and the answer a user gives each.
    RUN_ALERTS = (("inconsistencies in the experiment display settings", "Run"),
                  ("Default Calibration Configuration in Use", "Continue"))

    def answer_alerts_until(self, title, bound=60.0):
        end = time.monotonic() + bound
        while time.monotonic() < end:
            for w in a.windows(self.app):
                if a.name_of(w) == title and a.role_name(w) == "dialog":
                    return w
                if a.role_name(w) == "alert":
                    text = self.alert_text(w)
                    for words, button in self.RUN_ALERTS:
                        if words in text:
                            self.run_alerts_answered.append(text)
                            if os.environ.get("TP_PICTURES"):
                                keep_picture(self.desktop.screenshot(*a.extents(w)),
                                             "run-alert-%d" % len(self.run_alerts_answered))
                            self.click_button(w, button)
                            break
                    else:
                        raise Failure("unexpected alert before the session sheet:\n" + text)
            time.sleep(0.1)
        raise Failure("the window %r did not come" % title)

    def skip_calibration_reminder(self, bound=20.0):
        """A second start reminds of calibrations never measured: Skip."""
        try:
            self.click_button(self.alert_with("Calibration reminder", bound), "Skip")
        except Exception:
            pass

    # ---- The display's geometry where the user sets it ----

    # The fields of the Display preferences' "Stimulus display" page, by the figure each shows.
    PREFERENCE_GEOMETRY_FIELDS = (("width", "Screen width (mm)"), ("height", "Screen height (mm)"),
                                  ("distance", "Viewing distance (mm)"),
                                  ("horizontal", "Horizontal field of view (deg)"),
                                  ("vertical", "Vertical field of view (deg)"))
    # The fields of an experiment sheet's Viewing Geometry, by the figure each shows.
    SHEET_GEOMETRY_FIELDS = (("width", "Width (mm)"), ("height", "Height (mm)"),
                             ("distance", "Viewing distance (mm)"),
                             ("horizontal", "Horizontal field of view (deg)"),
                             ("vertical", "Vertical field of view (deg)"))

    @staticmethod
    def geometry_fields(window, fields):
        """The texts of the window's geometry fields, by figure."""
        return {figure: a.text_of(a.find_labelled(window, "text", name)) for figure, name in fields}

    def display_preferences_page(self, preferences):
        """The Display page of the open Preferences window: its geometry fields' texts, by figure."""
        self.click(a.find(preferences, "page tab", "Display"))
        self.click(a.find(preferences, "page tab", "Stimulus display"))
        return self.geometry_fields(preferences, self.PREFERENCE_GEOMETRY_FIELDS)

    def display_preferences(self):
        """The application menu's Preferences…, its Display page read, the window closed. The window
        is modal: its item is clicked, as its action over the bus would answer only once it closed."""
        bar = a.find(self.main_window(), "menu bar", None)
        menu = a.find(bar, ("menu", "menu item"), "Tessaphorine")
        self.click(menu)
        self.click(a.find(menu, "menu item", "Preferences…"))
        preferences = self.dialog("Preferences")
        shown = self.display_preferences_page(preferences)
        self.click_button(preferences, "Close")
        wait_for("the preferences to close",
                 lambda: not any(a.name_of(w) == "Preferences" for w in a.windows(self.app)))
        return shown

    def experiment_display_sheet(self, experiment):
        """The experiment's property sheet (Ctrl+I on it in the outline), its Display tab: the Viewing
        Geometry's fields' texts, by figure; the sheet cancelled."""
        self.toolbar("Designer")
        self.select_in_outline(experiment)
        sheet = self.edit_properties(experiment)
        self.click(a.find(sheet, "page tab", "Display"))
        shown = self.geometry_fields(sheet, self.SHEET_GEOMETRY_FIELDS)
        self.click_button(sheet, "Cancel")
        wait_for("the sheet to close", lambda: not any(a.role_name(w) == "dialog" for w in a.windows(self.app)))
        return shown

    def switch_on_user_default(self, key):
        """As the README says for the optional features: with the program closed, the key is set in
        the preferences file by hand."""
        path = self.desktop.path(".config", "com.morrowfield.Tessaphorine.plist")
        with open(path, encoding="utf-8") as handle:
            text = handle.read()
        # A key already there is set to true where it stands.
        pattern = re.compile(r"(<key>%s</key>\s*)<(true|false)/>" % re.escape(key))
        if pattern.search(text):
            text = pattern.sub(r"\1<true/>", text, count=1)
        else:
            text = text.replace("<dict>", "<dict>\n\t<key>%s</key>\n\t<true/>" % key, 1)
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(text)

    def save_report_as_html(self, experiment, file_name=None):
        """Report (unless its drawer is open), Generate, and the report's own "Save as HTML" under the
        name the panel offers, or under file_name."""
        self.select_in_outline(experiment)
        window = self.main_window()
        if not a.find_all(window, "push button", "Generate"):
            self.click(a.find(window, "push button", "Report"))
        self.click(a.find(self.main_window(), "push button", "Generate"))
        view = a.find(self.main_window(), "label", "Report text")
        wait_for("the report's text", lambda: experiment in a.text_of(view))
        x, y = a.centre(view)
        self.desktop.click_at(x, y, button=3)
        a.settle(0.5)
        self.desktop.key("Up")
        self.desktop.key("Return")
        panel = self.dialog("Save As")
        field = a.find(panel, "text", "File name:")
        if file_name:
            self.type_into(field, file_name)
        name = a.text_of(field)
        self.click_button(panel, "Save")
        return wait_for("the saved report", lambda: next(
            (f for f in self.desktop.files_in_data_folder(".html") if os.path.basename(f) == name), None))

    def sessions_of(self, subject):
        """The Subjects panel's Sessions table for the subject, a dictionary per row by column title."""
        self.toolbar("Subjects")
        subjects = wait_for("the Subjects list", lambda: self._box_with_label("Subjects"))
        self.click(a.find(subjects, "table cell", subject))
        box = wait_for("the Sessions table", lambda: self._box_with_label("Sessions"))
        table = a.find(box, "table").queryTable()
        titles = [a.name_of(table.getColumnHeader(c)) for c in range(table.nColumns)]
        return [{titles[c]: a.name_of(table.getAccessibleAt(r, c)) for c in range(table.nColumns)}
                for r in range(table.nRows)]

    # ---- The analysis window ----

    def analysis_outline(self):
        """The analysis window's (Plotter's) outline, once it lists a session."""
        self.toolbar("Plotter")
        return wait_for("the analysis window's results", lambda: next(
            (t for t in a.matching(self.main_window(), "tree") if next(a.matching(t, "table cell"), None)), None))

    def analysis_session_row(self, subject):
        """The session's row in the analysis window (Plotter), which lists a run's results."""
        tree = self.analysis_outline()
        return a.find(tree, "table cell", lambda n: n.upper().startswith(subject.upper() + " ("))

    def analysis_session_titles(self, subject):
        """What the analysis window's outline shows, once the subject's session is listed: the
        texts of its cells, row by row (experiment, subject, session)."""
        tree = self.analysis_outline()
        a.find(tree, "table cell", lambda n: n.upper().startswith(subject.upper() + " ("))
        return [a.name_of(cell) for cell in a.find_all(tree, "table cell") if a.name_of(cell)]

    def open_analysis_data_set(self, subject, group, data_set):
        """Opens the subject's newest session in the analysis window down to the data set of its group
        and selects it: answers the window."""
        tree = self.analysis_outline()
        self.click(self.analysis_session_row(subject))
        self.desktop.key("Right")
        self.click(a.find(tree, "table cell", group))
        self.desktop.key("Right")
        self.click(a.find(tree, "table cell", data_set))
        return self.main_window()

    def analysis_legend(self, subject, group, data_set):
        """What the plot says once the data set is opened (open_analysis_data_set): its legends' lines
        as a screen reader reads them."""
        plot = a.find(self.open_analysis_data_set(subject, group, data_set), None, "Plot")

        def legend():
            try:
                return plot.description or None
            except Exception:
                return None

        return wait_for("the plot's legend", legend)

    def analysis_track_legend(self, subject, group):
        """The legend of the group's "Threshold across trials" in the subject's newest session."""
        return self.analysis_legend(subject, group, "Threshold across trials")

    def refit(self, window, method=None):
        """Presses Fit beside the analysis window's plot, with the fit method chosen first when one is
        given, and waits for the fit to start (the application log names its method) and to end (the
        button, down while the fit runs, rises)."""
        if method is not None:
            box = a.find_labelled(window, "combo box", "Method")
            if a.name_of(box) != method:
                self.click(box)
                a.settle(0.3)
                self.click(a.find(box, "list item", method))
                wait_for("%s chosen" % method, lambda: a.name_of(box) == method)
        started = self.desktop.application_log().count("Method: ")
        self.click(a.find(window, "check box", "Fit"))
        wait_for("the fit's start", lambda: self.desktop.application_log().count("Method: ") > started, 60.0)
        wait_for("the fit's end", lambda: not a.find(window, "check box", lambda n: n in ("Fit", "Stop"))
                 .getState().contains(a.pyatspi.STATE_CHECKED), 120.0)

    def export_selected_session_as_text(self):
        """Export, "Export as Text File", into the folder the chooser offers; answers the file."""
        before = set(self.desktop.files_in_data_folder(".txt"))
        self.click(a.find(self.main_window(), "push button", "Export"))
        a.settle(0.5)
        self.desktop.key("Down")
        self.desktop.key("Return")
        chooser = self.dialog("Find Directory")
        self.click_button(chooser, "Select Destination Folder")
        return wait_for("the exported text file",
                        lambda: next(iter(set(self.desktop.files_in_data_folder(".txt")) - before), None))

    # ---- The session's files ----

    def newest(self, suffix, besides=()):
        """The newest file of the data folder with the suffix, leaving out those named in besides."""
        files = [f for f in self.desktop.files_in_data_folder(suffix) if f not in besides]
        return max(files, key=os.path.getmtime) if files else None

    def wait_for_session_end(self, bound=300.0, known=()):
        """The data file in place and the journal gone: the session closed whole. Data files in known
        are those of earlier sessions."""
        looked = [0.0]

        def done():
            data = self.newest(".dtspx", besides=known)
            if data and not self.desktop.files_in_data_folder(".journal"):
                return data
            # A session that ends well asks nothing: an alert says why it did not. The program
            # answers the bus late while it runs, so it is asked every few seconds only.
            if time.monotonic() - looked[0] > 3.0:
                for alert in self.alerts():
                    raise Failure("the program said, instead of running the session:\n" + self.alert_text(alert))
                looked[0] = time.monotonic()
            return None

        return wait_for("the session's data file", done, bound, step=0.1)


def read_data_file(path):
    with open(path, "rb") as handle:
        return plistlib.load(handle)


def records(data):
    """The session's method and procedure records."""
    found = data.get("Data", [])
    return found if isinstance(found, list) else []


def record_named(data, name):
    for record in records(data):
        if isinstance(record, dict) and record.get("MethodName") == name:
            return record
    return {}


def records_named(data, name):
    """Every record of the method or procedure named: a procedure has one per condition."""
    return [r for r in records(data) if isinstance(r, dict) and r.get("MethodName") == name]


def number_in(record, key, inner):
    value = record.get(key, {})
    try:
        return float(value.get(inner)) if isinstance(value, dict) else None
    except (TypeError, ValueError):
        return None


def measured(record, key):
    return record.get("Measurements", {}).get(key, {}).get("Data", [])


def data_of(record, key):
    return record.get(key, {}).get("Data", [])


def session_files(desktop, stem_suffix):
    return glob.glob(os.path.join(desktop.data_folder(), "**", "*" + stem_suffix), recursive=True)
