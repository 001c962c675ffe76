#!/usr/bin/python3
"""End-to-end scenarios of the trainer among today's desktops: the signals that end a session,
Qt's texts in Ukrainian, a dark theme.

    desktop.py --program PATH [--artifacts DIR] SCENARIO...
    desktop.py --list

Runs as scenarios.py does (one session a process, exit 77 when a tool is missing); the scenarios
here join that script's list.
"""

import contextlib
import ctypes
import ctypes.util
import fcntl
import os
import re
import signal
import subprocess
import sys
import time

import harness
from harness import DEFAULT_ENTRY, check, check_equal, cp1251_lines, parse_results, \
    results_file, wait_until
from scenarios import choose_and_start, main, name_dialog_enter, scenario, stays, type_name

# The closing clip: one second of 8-bit mono at 11025 Hz.
CLOSING_CLIP = 1.0
# A program that is told to end ends at once after what it still has to do: in some 0.2 s on a
# quiet machine (the figures printed), which a loaded one may stretch to seconds.
GRACE = 5.0
SLOW_SAVE = 1.5
# The longest a save waits for a classmate's lock before it reports (SharedFileLock::WaitMs).
LOCK_PATIENCE = 5.0


def end_by(p, signum, what, within, figures, still=None, waiting_since=None):
    """Sends the signal and checks that the program ends cleanly within `within` seconds, and
    that still() held right after the signal went, if given. waiting_since: a moment before
    the save began to wait for a lock; the program must end before that wait could have run
    out, so it gave the wait up."""
    sent = time.monotonic()
    os.kill(p.pid, signum)
    if still is not None:
        check(still(), f"{what}: over before the signal was sent")
    code = p.exit_code(timeout=within + 30)
    ended = time.monotonic()
    took = ended - sent
    figures.append(f"{what}: {took:.2f} s")
    check_equal(code, 0, f"exit code after {signal.Signals(signum).name} {what}")
    check(took <= within, f"{signal.Signals(signum).name} {what}: ended after {took:.2f} s, "
                          f"more than {within:.1f} s")
    if waiting_since is not None:
        check_gave_up(waiting_since, ended, f"{signal.Signals(signum).name} {what}")


def check_gave_up(waiting_since, ended, what):
    """A program that ended while waiting for a lock gave the wait up: it ended before the wait,
    begun after waiting_since, could have run out by itself."""
    check(ended - waiting_since < LOCK_PATIENCE,
          f"{what}: ended {ended - waiting_since:.2f} s after the name was confirmed, when the "
          f"lock wait may have run out by itself")


@contextlib.contextmanager
def held_lock(path):
    """The lock of a results file, held by this test as a classmate's save would hold it."""
    with open(path, "a+b") as f:
        fcntl.lockf(f, fcntl.LOCK_EX)
        yield


def confirm_into_lock_wait(p, name):
    """Confirms the name while a classmate holds the lock, and waits until the save waits for
    it: the window takes no input then. Returns the moment before the Enter, before which the
    wait cannot have begun."""
    type_name(p, name)
    since = time.monotonic()
    p.session.key("Return")
    p.wait_showing("ButNext")
    wait_until(lambda: not p.screen.enabled(p["ButNext"]), "the save to wait for the lock")
    return since


def finish_run(session, p):
    """The task's one pair is already right: Enter ends the run."""
    choose_and_start(p, "But1st")
    session.key("Return")


def signal_in_every_state(session, signum):
    """The signal ends the program as the close box does, with exit code 0 and the results file
    whole: at once in the menu, after the closing clip during a run (also once sounds have
    played), and once the handler under way has run to its end while the name dialog or a
    message box is open or a save is under way."""
    name = signal.Signals(signum).name
    task = {"correct1.txt": cp1251_lines("ok", "ok")}
    figures = []
    Role = session.Atspi.Role

    # The menu of a program that has played no sound.
    p = session.start(task).wait_window()
    end_by(p, signum, "in the menu", GRACE, figures)
    check(p.audio() is None, "a sound played on ending in the menu")

    # A run, once a finished one has played its clip: the closing clip, then the end.
    p = session.start(task).wait_window()
    finish_run(session, p)
    name_dialog_enter(p, "Оля")
    p.wait_showing("ButNext")
    saved = p.file("res1.dat")
    p.activate()
    p.click("ButNext")
    p.wait_showing("But1st")
    choose_and_start(p, "But1st")
    end_by(p, signum, "during a run", CLOSING_CLIP + GRACE, figures)
    span, peak = harness.audible_span(p.audio(), "u8")
    check(0.9 <= span <= 1.1 and peak > 0.1,
          f"closing clip on {name}: {span:.2f} s audible at peak {peak:.2f}")
    check_equal(p.file("res1.dat"), saved, "res1.dat after ending during a second run")

    # The name dialog, a name half typed: closed as by its close box, which keeps the name of
    # before (none yet), so the result is saved under an empty name.
    p = session.start(task).wait_window()
    finish_run(session, p)
    dialog, field = type_name(p, "Тар")
    end_by(p, signum, "in the name dialog", GRACE, figures)
    entries = parse_results(p.file("res1.dat"))
    check_equal(entries[1:], [DEFAULT_ENTRY] * 9, "res1.dat after ending in the name dialog")
    check_equal(entries[0][0], "", "name saved on ending in the name dialog")

    # The message box of a score too high to enter the table.
    best = results_file([("A", 0)] * 10)
    p = session.start(dict(task, **{"res1.dat": best})).wait_window()
    finish_run(session, p)
    p.message_box()
    end_by(p, signum, "with a message box open", GRACE, figures)
    check_equal(p.file("res1.dat"), best, "res1.dat after ending with the message box open")

    # A save under way: it completes, and then the program ends.
    before = results_file([("Б", 50)] + [DEFAULT_ENTRY] * 9)
    slow = os.environ.get("LORVIN_E2E_SLOW_RENAME")
    check(slow and os.path.exists(slow), "LORVIN_E2E_SLOW_RENAME names no preload library")
    p = session.start(dict(task, **{"res1.dat": before}), env=harness.preloading(
        slow, LORVIN_SLOW_RENAME="res1.dat",
        LORVIN_SLOW_RENAME_MS=str(int(SLOW_SAVE * 1000)))).wait_window()
    finish_run(session, p)
    dialog, field = type_name(p, "Ян")
    # The program answers no screen reader while it saves: the file system tells.
    session.key("Return")
    mark = os.path.join(p.folder, "res1.dat.saving")
    wait_until(lambda: os.path.exists(mark), "the save to be under way")
    end_by(p, signum, "during a save", SLOW_SAVE + GRACE, figures,
           still=lambda: os.path.exists(mark))
    entries = parse_results(p.file("res1.dat"))
    check_equal(entries[1], ("Б", 50), "the old entry after ending during a save")
    check_equal(entries[0][0], "Ян", "the new entry after ending during a save")

    # A save waiting for a classmate's lock: the wait is given up, nothing is written, and the
    # program ends at once.
    p = session.start(dict(task, **{"res1.dat": before})).wait_window()
    with held_lock(os.path.join(p.folder, "res1.dat.lock")):
        finish_run(session, p)
        since = confirm_into_lock_wait(p, "Ян")
        end_by(p, signum, "waiting for a lock", GRACE, figures, waiting_since=since)
    check_equal(p.file("res1.dat"), before, "res1.dat after ending while waiting for a lock")

    # Finished, the finish clip still playing.
    p = session.start(task).wait_window()
    finish_run(session, p)
    name_dialog_enter(p, "Ія")
    p.wait_showing("ButNext")
    playing = "while the finish clip plays" if p.audio_size() < 2.7 * 11025 * 2 else \
        "once finished"
    end_by(p, signum, playing, GRACE, figures)
    check_equal(parse_results(p.file("res1.dat"))[0][0], "Ія", "name saved before the signal")

    print(f"{name} ended the program: " + "; ".join(figures))


@scenario
def signal_int(session):
    signal_in_every_state(session, signal.SIGINT)


@scenario
def signal_term(session):
    signal_in_every_state(session, signal.SIGTERM)


@scenario
def signal_hup(session):
    signal_in_every_state(session, signal.SIGHUP)


def button_names(p, root):
    return [b.get_name() for b in p.screen.find_all(p.session.Atspi.Role.PUSH_BUTTON, root)]


@scenario
def lock_wait_close(session):
    """The close box of a window whose save waits for a classmate's lock ends the program at
    once, giving the wait up, without a message and without writing; the next save, the lock
    let go, is fine."""
    task = {"correct1.txt": cp1251_lines("ok", "ok")}
    p = session.start(task, audio=False).wait_window()
    with held_lock(os.path.join(p.folder, "res1.dat.lock")):
        finish_run(session, p)
        since = confirm_into_lock_wait(p, "Ян")
        sent = time.monotonic()
        p.close_window()
        code = p.exit_code(timeout=30)
        ended = time.monotonic()
        took = ended - sent
    print(f"the close box ended a lock wait in {took:.2f} s")
    check_equal(code, 0, "exit code after the close box during a lock wait")
    check(took <= GRACE, f"the close box during a lock wait: ended after {took:.2f} s")
    check_gave_up(since, ended, "the close box during a lock wait")
    check(not os.path.exists(os.path.join(p.folder, "res1.dat")), "a result was written")
    q = session.start(task, audio=False).wait_window()
    finish_run(session, q)
    name_dialog_enter(q, "Ія")
    q.wait_showing("ButNext")
    wait_until(lambda: q.screen.enabled(q["ButNext"]), "the window to take input again")
    check_equal(parse_results(q.file("res1.dat"))[0][0], "Ія", "the next save")


@scenario
def ukrainian(session):
    """Qt's own texts speak Ukrainian: the buttons of the message boxes and the edit menu of the
    name field; an error report says in Ukrainian what the system said went wrong."""
    Role = session.Atspi.Role
    # A results file that is a folder cannot be replaced: the save is reported.
    p = session.start({"correct1.txt": cp1251_lines("ok", "ok")}).wait_window()
    os.mkdir(os.path.join(p.folder, "res1.dat"))
    finish_run(session, p)
    dialog, field = type_name(p, "Оля")
    session.key("ctrl+a")
    x, y, w, h = p.screen.extents(field)
    with harness.Events(session, "object:state-changed:showing") as events:
        session.xdotool("mousemove", x + w // 2, y + h // 2, "click", "3")
        menu = events.wait(lambda e: e.detail1 == 1 and e.source.get_role() == Role.POPUP_MENU,
                           "the name field's edit menu").source
    items = [n.get_name().split("\t")[0] for n in p.screen.find_all(Role.MENU_ITEM, menu)]
    check_equal(items, ["Повернути", "Повторити", "Вирізати", "Копіювати", "Вставити",
                        "Видалити", "Виділити все"], "the name field's edit menu")
    session.key("Escape")
    wait_until(lambda: not p.screen.showing(menu), "the edit menu to close")
    session.key("Return")
    box, texts = p.message_box()
    check_equal((box.get_name(), texts, button_names(p, box)),
                ("lorvin", ["Не вдалося записати файл результатів res1.dat: на його місці тека, "
                            "а не звичайний файл. Нехай учитель вилучить це командою "
                            f"«rm -r {p.folder}/res1.dat»"],
                 ["Гаразд"]), "the error report of a failed save")
    session.key("Return")

    q = session.start({"correct1.txt": cp1251_lines("ok", "ok"),
                       "res1.dat": results_file([("A", 0)] * 10)}).wait_window()
    finish_run(session, q)
    box, texts = q.message_box()
    check_equal((texts, button_names(q, box)), (["Багацько буде!"], ["Гаразд"]),
                "the message box of a score too high")
    session.key("Return")
    # A task file that is missing: its box keeps its own words, the button speaks Ukrainian.
    q.click("ButNext")
    q.wait_showing("But1st")
    q.click("But2nd")
    q.wait_showing("ButStart")
    q.click("ButStart")
    box, texts = q.message_box()
    check_equal((box.get_name(), texts, button_names(q, box)),
                ("Error!", ["Не могу открыть файл задания correct2.txt"], ["Гаразд"]),
                "the message box of a missing task file")
    session.key("Return")
    check_equal(q.exit_code(), 255, "exit code after a missing task file")


def luminance(rgb):
    def channel(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    """The contrast ratio of two colours, 1 to 21, as accessibility guidelines reckon it."""
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def face(pixels):
    """A control's look on screen: the colour most of it shows and its sharpest contrast to that
    colour (a text's strokes)."""
    counts = {}
    for rgb in pixels:
        counts[rgb] = counts.get(rgb, 0) + 1
    ground = max(counts, key=counts.get)
    return ground, max(contrast(ground, rgb) for rgb in counts)


DARKER = """[Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
style=Fusion
"""

TEXTS = ["Label2", "Label1", "stInsert", "spEnter", "StaticText1", "StaticText2", "Edit1",
         "Edit2"]


@scenario
def dark_theme(session):
    """Under a dark desktop theme (qt6ct's "darker" colours, the Fusion style) the window reads
    as under the light one: each text on the same ground at the same contrast."""
    config = os.path.join(session.root, "config")
    os.makedirs(os.path.join(config, "qt6ct"))
    with open(os.path.join(config, "qt6ct", "qt6ct.conf"), "w") as f:
        f.write(DARKER)
    themes = {"light": {},
              "dark": {"QT_QPA_PLATFORMTHEME": "qt6ct", "QT_STYLE_OVERRIDE": "fusion",
                       "XDG_CONFIG_HOME": config}}
    looks = {}
    for theme, env in themes.items():
        p = session.start({"correct1.txt": cp1251_lines("Текст", "Тексп")}, env=env,
                          audio=False).wait_window()
        # The banner: the one label of the run panel that the harness does not name.
        p.controls["Label1"] = p.screen.find(session.Atspi.Role.LABEL, name="© LORVIN, 2003")
        check(p.controls["Label1"] is not None, "no banner in the window")
        choose_and_start(p, "But1st")
        wait_until(lambda: p.layout_code() == "En" and p.score(), "the layout code and score")
        looks[theme] = {name: face(p.pixels(name)) for name in TEXTS}
        if session.artifacts:
            os.makedirs(session.artifacts, exist_ok=True)
            x, y, w, h = p.screen.extents(p.screen.window(harness.CAPTION))
            subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}",
                            os.path.join(session.artifacts, f"{theme}-theme.png")],
                           env=session.env, capture_output=True, timeout=30)
        p.close_window()
        p.exit_code()
    for name in TEXTS:
        (lg, lc), (dg, dc) = looks["light"][name], looks["dark"][name]
        print(f"{name}: light theme {lg}, {lc:.1f}:1; dark theme {dg}, {dc:.1f}:1")
        check_equal(dg, lg, f"ground of {name} under the dark theme")
        check(abs(dc - lc) < 0.1, f"{name}: contrast {dc:.1f}:1 under the dark theme, "
                                  f"{lc:.1f}:1 under the light one")
    # Black on the light face.
    check(looks["dark"]["Label2"][1] >= 15, "the score's caption is hard to read")


def enter_on(p, name, tabs=0):
    """Tabs to a button from the focus where it is, checks that the button has the focus, and
    presses Enter."""
    for _ in range(tabs):
        p.session.key("Tab")
    wait_until(lambda: p.focused(name), f"the focus on {name}")
    p.session.key("Return")


@scenario
def enter_on_buttons(session):
    """Enter on a focused button presses it: each exercise button, Start, Menu (once chosen and
    once finished) and the name dialog's Ok. Enter in the edit lines does what it did."""
    task = cp1251_lines("ok", "ok")
    p = session.start({f"correct{k}.txt": task for k in range(1, 5)}).wait_window()
    menu = {"But1st", "But2nd", "But3rd", "But4th", "StringGrid1"}
    p.activate()
    for k, button in enumerate(["But1st", "But2nd", "But3rd", "But4th"]):
        wait_until(lambda: p.visible_controls() == menu, "the menu")
        # The menu gives the focus to the first exercise; Tab goes on to the next one.
        enter_on(p, button, tabs=k)
        wait_until(lambda: p.visible_controls() == {button, "ButStart", "ButNext",
                                                     "StringGrid1"}, f"{button} chosen")
        check_equal(p.grid()[0], DEFAULT_ENTRY[:1] + (str(DEFAULT_ENTRY[1]),),
                    f"top ten once {button} is chosen")
        # Start has the focus once chosen; Tab goes on to Menu.
        enter_on(p, "ButNext", tabs=1)

    enter_on(p, "But1st")
    p.wait_showing("ButStart")
    enter_on(p, "ButStart")
    p.wait_showing("Edit1", "Edit2")
    wait_until(lambda: p.focused("Edit2"), "the focus in the line to correct")
    # Enter in the edit line checks it as before: the lines agree, so the run ends.
    session.key("Return")
    Role = session.Atspi.Role
    dialog, field = type_name(p, "Ната")
    ok = p.screen.find(Role.PUSH_BUTTON, name="Ok", root=dialog)
    session.key("Tab")
    wait_until(lambda: p.screen.focused(ok), "the focus on Ok")
    session.key("Return")
    p.wait_showing("ButNext")
    check_equal(parse_results(p.file("res1.dat"))[0][0], "Ната", "name saved by Enter on Ok")
    p.activate()
    enter_on(p, "ButNext")
    wait_until(lambda: p.visible_controls() == menu, "the menu after Enter on Menu")


@scenario
def accessibility(session):
    """A screen reader hears the insert lamp's state, and reads a name too long for its cell
    whole, which the cell also shows whole as its tooltip; a name that fits has no tooltip."""
    long_name = "Олександра Шевченко-Коваленко"
    p = session.start({"correct1.txt": cp1251_lines("Текст", "Тексп"),
                       "res1.dat": results_file([(long_name, 10), ("Ян", 20)] +
                                                [DEFAULT_ENTRY] * 8)}).wait_window()
    Role, Atspi = session.Atspi.Role, session.Atspi
    p.activate()
    p.click("But1st")
    p.wait_showing("ButStart")
    grid = p["StringGrid1"]
    check_equal(p.grid()[:2], [(long_name, "10"), ("Ян", "20")], "names as a screen reader reads")

    def hover(row):
        cell = Atspi.Table.get_accessible_at(grid, row, 0)
        x, y, w, h = p.screen.extents(cell)
        session.xdotool("mousemove", x + w // 2, y + h // 2)

    def tooltips():
        return [w.get_name() for w in p.screen.windows()
                if w is not None and w.get_role() == Role.TOOL_TIP and p.screen.showing(w)]

    hover(0)
    wait_until(lambda: tooltips() == [long_name], "the long name's tooltip")
    session.xdotool("mousemove", 5, 5)
    wait_until(lambda: not tooltips(), "the tooltip to go")
    hover(1)
    stays(lambda: not tooltips(), 2.0, "a tooltip for a name that fits")

    p.click("ButStart")
    p.wait_showing("Edit2")
    wait_until(lambda: p.focused("Edit2"), "the focus in the line to correct")
    lamp = p["spInsert"]
    wait_until(lambda: lamp.get_description() == "Insert", "the lamp to say Insert")
    session.key("Insert")
    wait_until(lambda: lamp.get_description() == "Overwrite", "the lamp to say Overwrite")
    session.key("Insert")
    wait_until(lambda: lamp.get_description() == "Insert", "the lamp to say Insert again")


class RuleNames(ctypes.Structure):
    _fields_ = [(n, ctypes.c_char_p) for n in ("rules", "model", "layout", "variant", "options")]


def compositor_keymap(layout):
    """The keymap a Wayland compositor hands its clients for an XKB layout: compiled by
    libxkbcommon from weston's rules and model, written out as text."""
    lib = ctypes.CDLL(ctypes.util.find_library("xkbcommon") or "libxkbcommon.so.0")
    lib.xkb_context_new.restype = ctypes.c_void_p
    lib.xkb_context_unref.argtypes = [ctypes.c_void_p]
    lib.xkb_keymap_new_from_names.restype = ctypes.c_void_p
    lib.xkb_keymap_new_from_names.argtypes = [ctypes.c_void_p, ctypes.POINTER(RuleNames),
                                              ctypes.c_int]
    lib.xkb_keymap_get_as_string.restype = ctypes.c_void_p
    lib.xkb_keymap_get_as_string.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.xkb_keymap_unref.argtypes = [ctypes.c_void_p]
    lib.free.argtypes = [ctypes.c_void_p] if hasattr(lib, "free") else None
    context = lib.xkb_context_new(0)
    check(context, "no xkbcommon context")
    names = RuleNames(b"evdev", b"pc105", layout.encode(), b"", b"")
    keymap = lib.xkb_keymap_new_from_names(context, ctypes.byref(names), 0)
    check(keymap, f"xkbcommon knows no layout {layout}")
    text = lib.xkb_keymap_get_as_string(keymap, 1)  # XKB_KEYMAP_FORMAT_TEXT_V1
    try:
        return ctypes.string_at(text)
    finally:
        ctypes.CDLL(None).free(ctypes.c_void_p(text))
        lib.xkb_keymap_unref(keymap)
        lib.xkb_context_unref(context)


class WestonSession(harness.Session):
    """A Wayland compositor (weston) with XWayland in place of Xvfb, as a Wayland desktop session
    gives it: WAYLAND_DISPLAY and DISPLAY both set, XDG_SESSION_TYPE=wayland.

    weston's headless backend has no seat, and weston 10 then fails (a null seat) as soon as an
    X client takes the clipboard, which the trainer does every half second: so weston runs on
    its X11 backend, in a private Xvfb of its own, where it has a seat. set_layout hands XWayland
    the keymap that the compositor hands it on a layout change, compiled by libxkbcommon."""

    def _start_xvfb(self):
        super()._start_xvfb()
        self.host = self.xvfb
        # The X server weston draws its output into, as a window at its top left corner.
        self.host_display = self.display
        runtime = os.path.join(self.root, "wayland")
        os.mkdir(runtime, 0o700)
        self.wayland_display = os.path.join(runtime, "wayland-0")
        log = os.path.join(self.root, "weston.log")
        # The desktop drawn at once, not faded in from black: a screen that holds still is then
        # the desktop, also on a busy machine that draws the fade slowly.
        config = os.path.join(self.root, "weston.ini")
        with open(config, "w") as f:
            f.write("[shell]\nstartup-animation=none\n")
        env = {k: v for k, v in os.environ.items() if k != "WAYLAND_DISPLAY"}
        env.update({"XDG_RUNTIME_DIR": runtime, "DISPLAY": self.display})
        with self._log("weston.out") as out:
            self.xvfb = subprocess.Popen(
                ["weston", "--backend=x11-backend.so", "--socket=wayland-0", "--xwayland",
                 "--config=" + config, "--log=" + log], env=env, stdout=out, stderr=out,
                start_new_session=True)

        def display():
            check(self.xvfb.poll() is None, "weston ended")
            try:
                with open(log) as f:
                    found = re.search(r"xserver listening on display (:\d+)", f.read())
            except FileNotFoundError:
                return None
            return found and found.group(1)

        self.display = wait_until(display, "weston's X display", timeout=harness.START_TIMEOUT)

    def close(self):
        host = getattr(self, "host", None)
        super().close()
        harness.stop_process(host, session_sweep=True)

    def _start(self):
        super()._start()
        self.env.update({"WAYLAND_DISPLAY": self.wayland_display,
                         "XDG_SESSION_TYPE": "wayland"})

    def set_layout(self, layout):
        path = os.path.join(self.root, "keymap.xkb")
        with open(path, "wb") as f:
            f.write(compositor_keymap(layout))
        # X11 has no key codes above 255, which the keymap also names: xkbcomp drops them.
        self.run("xkbcomp", "-w", "0", path, self.display)
        self.layout = layout


def press(p, name):
    """Presses a button as a screen reader does: there is no input to inject here."""
    Action = p.session.Atspi.Action
    node = p[name]
    for i in range(Action.get_n_actions(node)):
        if Action.get_action_name(node, i) == "Press":
            Action.do_action(node, i)
            return
    raise harness.TestFailure(f"{name} has no Press action")


def start_run(p):
    press(p, "But1st")
    p.wait_showing("ButStart")
    press(p, "ButStart")
    p.wait_showing("Edit1", "Edit2", "StaticText1")


@scenario
def wayland(session):
    """In a Wayland session with XWayland the trainer runs through XWayland: the layout code
    follows the compositor's keymap, and the clipboards are emptied during a run. A platform the
    user chose is kept: natively on Wayland the display keeps its text."""
    task = {"correct1.txt": cp1251_lines("Текст", "Тексп")}
    # Unset, as in a desktop session: the program chooses.
    p = session.start(task, env={"QT_QPA_PLATFORM": None}, audio=False).wait_window()
    session.set_clipboard("copied before")
    session.set_clipboard("selected before", "primary")
    start_run(p)
    wait_until(lambda: not session.clipboard() and not session.clipboard("primary"),
               "the clipboards emptied during the run")
    wait_until(lambda: all(h.poll() is not None for h in session.helpers),
               "the program that copied to lose the clipboard")
    for layout, code in [("us", "En"), ("ua", "Uk"), ("ru", "Ru"), ("ua,us", "Uk"),
                         ("de", "Uk"), ("us,ru", "En")]:
        session.set_layout(layout)
        if code == p.layout_code():
            stays(lambda: p.layout_code() == code, 1.0, f"layout code for {layout}")
        else:
            wait_until(lambda: p.layout_code() == code, f"{code} for the keymap {layout}")
        print(f"compositor's keymap {layout}: {p.layout_code()}")

    # Native Wayland, chosen by the user: no X11 window, and no layout code to be had.
    p.stop()
    check_equal(p.exit_code(), 0, "exit code after SIGTERM")
    q = session.start(task, env={"QT_QPA_PLATFORM": "wayland"}, audio=False).wait_window(x11=False)
    check(not session.window_visible(harness.CAPTION),
          "the program chose X11 over the user's Wayland")
    start_run(q)
    stays(lambda: q.layout_code() == "", 1.0, "a layout code on native Wayland")


wayland.session = WestonSession


def drawn_box(before, after, width):
    """The smallest rectangle (left, top, right, bottom; right and bottom outside it) that holds
    every pixel of `after` that differs from `before`, two screens of `width` pixels a row at
    3 bytes a pixel; None when none differs."""
    row = 3 * width
    rows = [y for y in range(len(after) // row)
            if before[y * row:(y + 1) * row] != after[y * row:(y + 1) * row]]
    if not rows:
        return None
    left, right = width, 0
    for y in rows:
        difference = int.from_bytes(before[y * row:(y + 1) * row], "big") ^ \
            int.from_bytes(after[y * row:(y + 1) * row], "big")
        first = (row * 8 - difference.bit_length()) // 8
        last = row - 1 - ((difference & -difference).bit_length() - 1) // 8
        left, right = min(left, first // 3), max(right, last // 3 + 1)
    return left, rows[0], right, rows[-1] + 1


def protocol_log(p):
    """libwayland's log of the program's protocol (WAYLAND_DEBUG=1), which names an object
    xdg_toplevel@20 up to libwayland 1.22 (Debian 12), xdg_toplevel#20 since."""
    with open(p.log_path, errors="replace") as f:
        return f.read()


ANY = r"[@#]\d+"


def toplevel_requests(p, name, toplevel=ANY):
    return len(re.findall("-> xdg_toplevel" + toplevel + r"\." + name + r"\(\)", protocol_log(p)))


def maximizings(p, toplevel=ANY):
    """How often the compositor maximized a window: weston's configure events give a size of
    their own only then (0 x 0 otherwise, the window's size being its own choice)."""
    return len(re.findall("xdg_toplevel" + toplevel + r"\.configure\([1-9]", protocol_log(p)))


def last_configured_size(p, toplevel=ANY):
    return re.findall("xdg_toplevel" + toplevel + r"\.configure\((\d+), (\d+),",
                      protocol_log(p))[-1]


@scenario
def wayland_fixed_size(session):
    """Natively on Wayland the title bar is Qt's own, with a maximize button whatever the
    window's flags say, and weston maximizes a window of fixed size all the same, also by itself
    on its own key: the window keeps its size where it is, and the program goes on. libwayland's
    log of the protocol tells what the title bar asked and what the compositor answered."""
    host = dict(session.env, DISPLAY=session.host_display)
    width, height = map(int, subprocess.run(
        ["xdotool", "getdisplaygeometry"], env=host, check=True, capture_output=True, text=True,
        timeout=harness.STEP_TIMEOUT).stdout.split())
    # Below weston's panel, whose clock changes.
    top = 40

    def screen():
        return subprocess.run(
            ["import", "-window", "root", "-crop", f"{width}x{height - top}+0+{top}",
             "-depth", "8", "rgb:-"], env=host, check=True, capture_output=True,
            timeout=harness.STEP_TIMEOUT).stdout

    def xdotool(*args):
        subprocess.run(["xdotool", *args], env=host, check=True, timeout=harness.STEP_TIMEOUT)

    # The pointer, which weston draws, out of the way.
    xdotool("mousemove", "0", str(height - 1))
    # weston's output is black until its shell has drawn the desktop.
    shots = [screen()]

    def desktop():
        shots.append(screen())
        shot = shots[-1]
        return shot == shots[-2] and shot != shot[:3] * (len(shot) // 3) and shot

    background = wait_until(desktop, "weston's desktop drawn", timeout=harness.START_TIMEOUT)
    p = session.start({"correct1.txt": cp1251_lines("Текст", "Тексп")},
                      env={"QT_QPA_PLATFORM": "wayland", "WAYLAND_DEBUG": "1"},
                      audio=False).wait_window(x11=False)
    seen = []

    def settled():
        box = drawn_box(background, screen(), width)
        seen.append(box)
        return box if box and len(seen) > 1 and seen[-2] == box else None

    def requests(name):
        return toplevel_requests(p, name)

    def maximized():
        return maximizings(p)

    box = wait_until(settled, "the window drawn")
    left, upper, right, lower = box
    print(f"the window on weston: {right - left}x{lower - upper} at {left},{upper + top}")

    def title_bar():
        # The title bar's maximize button: 18 pixels, 5 left of the close button, which is 8
        # from the window's right edge inside its 3-pixel border; the bar is 30 pixels high.
        asks = requests("set_maximized") + 1
        xdotool("mousemove", str(right - 3 - 8 - 18 - 5 - 9), str(upper + top + 15),
                "click", "1")
        return lambda: requests("set_maximized") == asks

    def key():
        # weston's desktop shell maximizes the active window on Super+Shift+M by itself. Its X11
        # backend takes keys while the pointer is over its output, where it then draws the
        # pointer: over the window's title, which stays within the window's box.
        times = maximized() + 1
        xdotool("mousemove", str((left + right) // 2), str(upper + top + 15),
                "key", "super+shift+m")
        return lambda: maximized() == times

    # Whether the compositor maximizes a window of fixed size when asked is its own choice (weston
    # does); each time it does, the window asks back for its normal state.
    for step, (way, ask) in enumerate([("title bar", title_bar), ("title bar", title_bar),
                                       ("weston's key", key), ("weston's key", key)], 1):
        answered = ask()
        xdotool("mousemove", "0", str(height - 1))
        wait_until(lambda: check(p.running(), "the program ended") or answered(),
                   f"the maximized state asked for by the {way} ({step})")
        wait_until(lambda: check(p.running(), "the program ended") or
                   (requests("unset_maximized") == maximized() and
                    drawn_box(background, screen(), width) == box),
                   f"the window back at its size and place ({step})")
        stays(lambda: p.running() and drawn_box(background, screen(), width) == box,
              1.0, f"the window kept its size and place ({step})")
        check_equal(requests("unset_maximized"), maximized(),
                    f"requests for the normal state, one for each maximizing ({step})")
        check_equal(last_configured_size(p), ("0", "0"),
                    f"the compositor's last size, none ({step})")
        print(f"{way} ({step}): maximized {maximized()} times by the compositor")
    check_equal(requests("set_maximized"), 2, "the title bar's requests for the maximized state")
    p.stop()
    check_equal(p.exit_code(), 0, "exit code after SIGTERM")


wayland_fixed_size.session = WestonSession


@scenario
def wayland_message_box(session):
    """A message box is of fixed size too, but takes its size only as it is shown: maximized by
    weston's own key, it keeps its size, and the program goes on to take its answer."""
    host = dict(session.env, DISPLAY=session.host_display)
    p = session.start({"correct2.txt": cp1251_lines("a", "a")},
                      env={"QT_QPA_PLATFORM": "wayland", "WAYLAND_DEBUG": "1"},
                      audio=False).wait_window(x11=False)
    press(p, "But1st")
    p.wait_showing("ButStart")
    press(p, "ButStart")
    _, texts = p.message_box()
    check_equal(texts, ["Не могу открыть файл задания correct1.txt"], "message box text")

    def windows():
        """Each window's xdg_surface and xdg_toplevel, the main window's first."""
        return re.findall(r"xdg_surface([@#]\d+)\.get_toplevel\(new id xdg_toplevel([@#]\d+)\)",
                          protocol_log(p))

    surface, toplevel = wait_until(lambda: len(windows()) == 2 and windows()[1], "the box's window")

    def sizes():
        return re.findall("-> xdg_surface" + surface +
                          r"\.set_window_geometry\(0, 0, (\d+), (\d+)\)", protocol_log(p))

    # The key acts on the window that weston made active (its one state, 4 bytes).
    wait_until(lambda: re.search("xdg_toplevel" + toplevel + r"\.configure\(0, 0, array\[4\]\)",
                                 protocol_log(p)), "weston to make the box active")
    size = sizes()[-1]

    def xdotool(*args):
        subprocess.run(["xdotool", *args], env=host, check=True, timeout=harness.STEP_TIMEOUT)

    # weston's X11 backend takes keys while the pointer is over its output.
    xdotool("mousemove", "10", "300", "key", "super+shift+m")
    wait_until(lambda: check(p.running(), "the program ended") or
               maximizings(p, toplevel) == 1, "weston to maximize the box")
    wait_until(lambda: check(p.running(), "the program ended") or
               (toplevel_requests(p, "unset_maximized", toplevel) == 1 and sizes()[-1] == size),
               "the box back at its size")
    stays(lambda: p.running() and sizes()[-1] == size, 1.0, "the box kept its size")
    check_equal(last_configured_size(p, toplevel), ("0", "0"), "the compositor's last size, none")
    check_equal(maximizings(p), 1, "windows maximized, the box only")
    print(f"the box: {'x'.join(size)}, maximized {maximizings(p)} time by weston")
    xdotool("key", "Return")
    check_equal(p.exit_code(), 255, "exit code after the box's answer")


wayland_message_box.session = WestonSession


if __name__ == "__main__":
    sys.exit(main())
