"""What the window shows, read through AT-SPI as a screen reader reads it: the accessible objects
of one program (Screen) and the events it sends (Events).

libatspi connects to the first bus it meets and keeps it for the life of the process, so a
process holds one session (session.py starts the buses and connects)."""

import importlib

from waiting import STEP_TIMEOUT, check, wait_until


def missing():
    """What AT-SPI from Python lacks here, as a list of package names."""
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        importlib.import_module("gi.repository.Atspi")
    except (ImportError, ValueError):
        return ["python3-gi with gir1.2-atspi-2.0"]
    return []


def connect():
    """Connects to the accessibility bus named in this process's environment; returns Atspi."""
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
    Atspi.init()
    return Atspi


class Screen:
    """Accessible objects of one program, found as a screen reader finds them."""

    def __init__(self, atspi, app):
        self.Atspi = atspi
        self.app = app

    def walk(self, root=None):
        root = root or self.app
        stack = [root]
        while stack:
            node = stack.pop()
            yield node
            count = node.get_child_count()
            for i in range(count - 1, -1, -1):
                child = node.get_child_at_index(i)
                if child is not None:
                    stack.append(child)

    def windows(self):
        return [self.app.get_child_at_index(i) for i in range(self.app.get_child_count())]

    def window(self, name=None, role=None):
        for w in self.windows():
            if w is None:
                continue
            if name is not None and w.get_name() != name:
                continue
            if role is not None and w.get_role() != role:
                continue
            return w
        return None

    def find(self, role, name=None, description=None, root=None):
        for node in self.walk(root):
            if node.get_role() != role:
                continue
            if name is not None and node.get_name() != name:
                continue
            if description is not None and node.get_description() != description:
                continue
            return node
        return None

    def find_all(self, role, root=None):
        return [n for n in self.walk(root) if n.get_role() == role]

    def has_state(self, node, state):
        return node.get_state_set().contains(state)

    def showing(self, node):
        return self.has_state(node, self.Atspi.StateType.SHOWING)

    def focused(self, node):
        return self.has_state(node, self.Atspi.StateType.FOCUSED)

    def enabled(self, node):
        return self.has_state(node, self.Atspi.StateType.ENABLED)

    def text(self, node):
        return self.Atspi.Text.get_text(node, 0, -1)

    def caret(self, node):
        return self.Atspi.Text.get_caret_offset(node)

    def extents(self, node):
        e = self.Atspi.Component.get_extents(node, self.Atspi.CoordType.SCREEN)
        return e.x, e.y, e.width, e.height

    def value(self, node):
        v = self.Atspi.Value
        return v.get_minimum_value(node), v.get_current_value(node), v.get_maximum_value(node)

    def percent(self, node):
        """A progress bar as a screen reader speaks it: whole percent of its range done."""
        low, current, high = self.value(node)
        if high <= low:
            return 0
        return int((current - low) * 100 // (high - low))

    def cell(self, table, row, column):
        return self.Atspi.Table.get_accessible_at(table, row, column).get_name()

    def column_header(self, table, column):
        return self.Atspi.Table.get_column_header(table, column).get_name()

    def rows(self, table):
        t = self.Atspi.Table
        return [tuple(self.cell(table, r, c) for c in range(t.get_n_columns(table)))
                for r in range(t.get_n_rows(table))]


# The kinds of events the scenarios listen for (see Events).
EVENT_KINDS = ("object:state-changed:showing",)


def listen_from_the_start(atspi):
    """Listens for EVENT_KINDS before any program starts, and returns the listener to keep.

    A Qt program sends only the kinds of events that it knows a listener for: it asks at start,
    and asks again when told of a new listener, a signal that a loaded machine may deliver after
    the very event the new listener waits for."""
    listener = atspi.EventListener.new(lambda _event: None)
    for kind in EVENT_KINDS:
        listener.register(kind)
    return listener


class Events:
    """Accessibility events of some kinds (of EVENT_KINDS), as a screen reader hears them.

    A popup menu is no child of the application on the bus: a screen reader learns of it from
    the event that it shows. Events arrive only while the main loop turns, which wait() does."""

    def __init__(self, session, *kinds):
        check(set(kinds) <= set(EVENT_KINDS), f"{kinds} not all listened for from the start")
        from gi.repository import GLib
        self.context = GLib.MainContext.default()
        self.heard = []
        self.listener = session.Atspi.EventListener.new(self.heard.append)
        self.kinds = kinds
        for kind in kinds:
            self.listener.register(kind)

    def wait(self, predicate, what, timeout=STEP_TIMEOUT):
        """Waits for an event for which predicate(event) is true, and returns that event."""
        def heard():
            while self.context.iteration(False):
                pass
            for event in self.heard:
                if predicate(event):
                    return event
            return None

        return wait_until(heard, what, timeout=timeout)

    def close(self):
        for kind in self.kinds:
            self.listener.deregister(kind)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()
