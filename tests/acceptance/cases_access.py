"""What a screen reader reaches: the wizard's stimulus pop-up with its submenus, and the designer's
outline once rows are opened and the log is shown and hidden, each found by name over the
accessibility bus and clicked where the bus says it is."""

from desktop import check, say, wait_for


def selected(node):
    import accessible as a
    try:
        return node.getState().contains(a.pyatspi.STATE_SELECTED)
    except Exception:
        return False


def open_wizard(user):
    import accessible as a
    user.toolbar("Designer")
    bar = a.find(user.main_window(), "menu bar", None)
    menu = a.find(bar, ("menu", "menu item"), "Experiments")
    a.press(a.find(menu, "menu item", "New Experiment Wizard…", visible=False))
    return user.dialog("New Experiment Wizard")


def pick_stimulus(user, sheet, group, stimulus):
    """Clicks the Stimulus pop-up, the submenu's item, then the stimulus's, each where the bus
    places it."""
    import accessible as a
    button = a.find(a.find(sheet, "panel", "Stimulus"), "push button", None)
    user.click(button)
    menu = a.find(button, ("menu", "popup menu"), None, what="the Stimulus pop-up's menu on the bus")
    titles = [a.name_of(item) for item in a.children(menu)]
    say("the Stimulus menu holds %s" % titles)
    entry = a.find(menu, "menu item", group)
    user.click(entry)
    item = a.find(entry, "menu item", stimulus, what="%r in the %r submenu on the bus" % (stimulus, group))
    user.click(item)
    wait_for("the stimulus %r chosen" % stimulus, lambda: a.name_of(button) == stimulus)
    wait_for("the Stimulus menu to close", lambda: not a.showing(menu), bound=5.0)


def wizard_stimulus_menu(user):
    """Each submenu of the wizard's Stimulus pop-up opens and gives its item to a click found
    over the bus; the wizard then makes the experiment with that stimulus."""
    import accessible as a
    user.attach()
    user.finish_setup_assistant()
    sheet = open_wizard(user)
    for group, stimulus in (("Complex", "Dynamic"), ("Simple", "Checkerboard"), ("Multi-Elements", "RDK")):
        pick_stimulus(user, sheet, group, stimulus)
        say("chose %s › %s over the bus" % (group, stimulus))
    user.type_into(a.find(sheet, "text", "Experiment name:"), "Dots by ear")
    user.click_button(sheet, "Create")
    wait_for("the wizard to close", lambda: not any(a.name_of(w) == "New Experiment Wizard"
                                                    for w in a.windows(user.app)))
    a.find(user.designer(), "table cell", "Dots by ear")


def click_and_check(user, name):
    """Clicks the outline's cell named name where the bus places it: that row alone is selected."""
    import accessible as a
    cell = a.find(user.designer(), "table cell", name)
    row = a.extents(cell)[1]
    user.click(cell)
    wait_for("%r selected" % name,
             lambda: selected(a.find(user.designer(), "table cell", name)), bound=5.0)
    # The row's other cells (its kind) are selected with it; no cell of another row is.
    others = [a.name_of(other) for other in a.find_all(user.designer(), "table cell")
              if selected(other) and a.extents(other)[1] != row]
    check(not others, "a click on %r selected %s" % (name, others))


def outline_rows_placed(user):
    """Rows opened above a row, and the log shown and hidden, leave each row where the bus says
    it is: a click on a row found by name selects that row."""
    import accessible as a
    user.attach()
    user.finish_setup_assistant()
    user.open_storage()
    demos = [n for n in user.outline_names() if n.startswith("Demo - ")]
    say("the demos: %s" % demos)
    check(len(demos) >= 3, "too few demos to open: %s" % demos)
    # Each demo opened from the top, so that every row below moves down.
    for demo in demos[:3]:
        user.click(a.find(user.designer(), "table cell", demo))
        user.desktop.key("Right")
        a.settle(0.3)
    # The rows below the opened ones that the outline still shows.
    click_and_check(user, demos[4])
    click_and_check(user, demos[2])
    logs = a.find(user.main_window(), ("push button", "toggle button", "check box"), "Log")
    for _ in range(2):
        user.click(logs)
        a.settle(0.5)
        click_and_check(user, demos[4])
        click_and_check(user, demos[1])
    user.click(a.find(user.designer(), "table cell", demos[0]))
    user.desktop.key("Left")
    a.settle(0.3)
    click_and_check(user, demos[3])


CASES = {
    "wizard-stimulus-menu-on-the-bus": wizard_stimulus_menu,
    "outline-rows-placed-on-the-bus": outline_rows_placed,
}
