"""The program's windows and controls as the accessibility bus shows them to a screen reader:
found by role and name, never by where they happen to be drawn. A control is pressed through its
own action, or clicked through the X server at the place the bus says it occupies now."""

import time

import pyatspi

from desktop import Failure, wait_for

APPLICATION_NAMES = ("tessaphorine", "Tessaphorine")


def application(bound=30.0):
    def find():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            child = desktop.getChildAtIndex(i)
            if child is not None and child.name in APPLICATION_NAMES:
                return child
        return None

    return wait_for("the program on the accessibility bus", find, bound)


def role_name(node):
    try:
        return node.getRoleName()
    except Exception:
        return "?"


def name_of(node):
    try:
        return node.name or ""
    except Exception:
        return ""


def children(node):
    try:
        count = node.childCount
    except Exception:
        return []
    out = []
    for i in range(min(count, 2000)):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            child = None
        if child is not None:
            out.append(child)
    return out


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def enabled(node):
    try:
        return node.getState().contains(pyatspi.STATE_ENABLED)
    except Exception:
        return False


def walk(node, depth=0, limit=40):
    """Every node under node, depth first (the node itself first)."""
    yield node
    if depth >= limit:
        return
    for child in children(node):
        yield from walk(child, depth + 1, limit)


def matches(node, role, name, visible):
    if role is not None and role_name(node) not in ((role,) if isinstance(role, str) else role):
        return False
    if name is not None:
        text = name_of(node)
        if callable(name):
            if not name(text):
                return False
        elif text != name:
            return False
    return not visible or showing(node)


def matching(root, role=None, name=None, visible=True):
    """The nodes under root that match, depth first, each asked of the bus only when reached."""
    return (n for n in walk(root) if matches(n, role, name, visible))


def label_of(node):
    """The text of the label that the node is labelled by (a form's label beside its field)."""
    try:
        for relation in node.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                for i in range(relation.getNTargets()):
                    text = name_of(relation.getTarget(i))
                    if text:
                        return text
    except Exception:
        pass
    return ""


def find_labelled(root, role, label, bound=20.0):
    """The shown control of the role whose name or whose label is label."""
    def look():
        for node in matching(root, role):
            if name_of(node) == label or label_of(node) == label:
                return node
        return None

    return wait_for("%s labelled %r" % (role, label), look, bound)


def find_all(root, role=None, name=None, visible=True):
    return list(matching(root, role, name, visible))


def find(root, role=None, name=None, visible=True, bound=20.0, what=None):
    label = what or "%s named %r" % (role or "a control", name)

    def look():
        # The first match ends the walk: each node costs a round trip to the program.
        return next(matching(root() if callable(root) else root, role, name, visible), None)

    return wait_for(label, look, bound)


def windows(app):
    return [w for w in children(app) if showing(w)]


def window(app, name, bound=20.0):
    """The shown top-level window (frame or dialog) whose title is name (or satisfies it)."""
    def look():
        for w in windows(app):
            if matches(w, None, name, True):
                return w
        return None

    return wait_for("the window %r" % (name,), look, bound)


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def centre(node):
    x, y, w, h = extents(node)
    return x + w / 2.0, y + h / 2.0


def click(desktop, node, double=False):
    x, y = centre(node)
    desktop.click_at(x, y, double=double)


def press(node, action_names=("Press", "press", "click", "Toggle", "toggle")):
    """Presses a button through its own action, as a screen reader does."""
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in action_names:
            action.doAction(i)
            return
    if action.nActions:
        action.doAction(0)
        return
    raise Failure("%s %r has no action to press" % (role_name(node), name_of(node)))


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except Exception:
        return name_of(node)


def set_text(node, value):
    editable = node.queryEditableText()
    editable.setTextContents(value)


def dump(node, depth=0, limit=12, out=None):
    """The tree under node as text, to say what a failing case saw."""
    out = out if out is not None else []
    out.append("%s%s %r%s" % ("  " * depth, role_name(node), name_of(node), "" if showing(node) else " (hidden)"))
    if depth < limit:
        for child in children(node):
            dump(child, depth + 1, limit, out)
    return out


def settle(seconds=0.2):
    time.sleep(seconds)


def answered(node):
    """Asks the program a question over the bus and waits for the answer: its user-interface thread
    answers it once it has handled what it had to do before."""
    try:
        node.getState()
    except Exception:
        pass
