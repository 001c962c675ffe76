"""The trainer as the tests know it: its captions and files, the controls each screen state shows,
and a Program, one run of the built trainer in a session, read through AT-SPI and driven through
the X server; the sound it writes through SDL's disk driver, and its score display against this
machine's clock."""

import os
import subprocess
import time

from accessibility import Screen
from processes import stop_process
from waiting import START_TIMEOUT, STEP_TIMEOUT, TestFailure, check, check_equal, second_of_day, \
    wait_until

CAPTION = "Тренажер редагування тексту LORVIN v1.00c"
NAME_DIALOG_CAPTION = "Введіть своє ім'я "
ENCODING = "cp1251"


class Program:
    def __init__(self, session, files, audio, extra_env, command=None):
        self.session = session
        self.index = len(session.programs) + 1
        self.folder = os.path.join(session.root, f"run{self.index}")
        os.mkdir(self.folder)
        for name, content in files.items():
            data = content.encode(ENCODING) if isinstance(content, str) else content
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(data)
        self.audio_path = os.path.join(session.root, f"audio{self.index}.raw")
        self.log_path = os.path.join(session.root, f"program{self.index}.log")
        env = dict(session.env)
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "SDL_AUDIODRIVER": "disk" if audio else "dummy",
            "SDL_DISKAUDIOFILE": self.audio_path,
        })
        # None takes a variable away.
        env.update(extra_env)
        for name in [k for k, v in env.items() if v is None]:
            del env[name]
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(command or [session.program_path], cwd=self.folder,
                                            env=env,
                                            stdin=subprocess.DEVNULL, stdout=log,
                                            stderr=subprocess.STDOUT)
        self.window = None
        self.screen = None
        self._main = None

    def stop(self):
        stop_process(self.process)

    @property
    def pid(self):
        return self.process.pid

    def exit_code(self, timeout=STEP_TIMEOUT):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure(f"the program did not end within {timeout:.0f} s")

    def running(self):
        return self.process.poll() is None

    def file(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()

    def audio(self):
        try:
            with open(self.audio_path, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def audio_size(self):
        try:
            return os.path.getsize(self.audio_path)
        except FileNotFoundError:
            return 0

    def wait_window(self, x11=True):
        """Waits for the main window: on screen under its caption and on the accessibility bus.
        x11=False: a window of another window system, known on the accessibility bus alone."""
        s = self.session
        self.window = s.window_id(CAPTION) if x11 else None
        desktop = s.Atspi.get_desktop(0)

        def application():
            check(self.running(), f"the program ended with exit code {self.process.poll()}")
            for i in range(desktop.get_child_count()):
                app = desktop.get_child_at_index(i)
                if app is not None and app.get_process_id() == self.pid:
                    screen = Screen(s.Atspi, app)
                    if screen.window(CAPTION) is not None:
                        return screen
            return None

        self.screen = wait_until(application, "the program on the accessibility bus",
                                 timeout=START_TIMEOUT)
        self._main = self.screen.window(CAPTION)
        self.controls = self._find_controls()
        return self

    def _find_controls(self):
        sc, role = self.screen, self.session.Atspi.Role

        def need(node, what):
            check(node is not None, f"no {what} in the window")
            return node

        def button(name):
            return need(sc.find(role.PUSH_BUTTON, name=name, root=self._main), f"button {name}")

        c = {
            "But1st": button("Вилучити зайвий"),
            "But2nd": button("Вставити пропущений"),
            "But3rd": button("Замінити неправильний"),
            "But4th": button("Виправити помилки"),
            "ButStart": button("Старт"),
            "ButNext": button("Меню"),
            "Edit1": need(sc.find(role.TEXT, name="Правильний рядок", root=self._main), "Edit1"),
            "Edit2": need(sc.find(role.TEXT, name="Рядок для виправлення", root=self._main),
                          "Edit2"),
            "Gauge": need(sc.find(role.PROGRESS_BAR, name="Прогрес", root=self._main), "gauge"),
            "StringGrid1": need(sc.find(role.TABLE, name="Результати", root=self._main), "grid"),
            "StaticText1": need(sc.find(role.LABEL, description="Мова розкладки клавіатури",
                                        root=self._main), "layout display"),
            "StaticText2": need(sc.find(role.LABEL, description="Клавіш+секунд+штраф",
                                        root=self._main), "score display"),
            "Label2": need(sc.find(role.LABEL, name="Клавіш+секунд+штраф", root=self._main),
                           "score caption"),
        }
        c["spInsert"] = need(sc.find(role.FILLER, name="Insert", root=self._main), "insert lamp")
        c["stInsert"] = need(sc.find(role.LABEL, name="Insert", root=self._main), "lamp caption")
        # The hint's two lines, as the label shows them.
        c["spEnter"] = need(sc.find(role.LABEL, name="Натисніть Enter після\nзакінчення редагування",
                                    root=self._main), "Enter hint")
        return c

    def __getitem__(self, name):
        return self.controls[name]

    # -- looking

    def showing(self, name):
        return self.screen.showing(self.controls[name])

    def visible_controls(self):
        return {n for n in self.controls if self.showing(n)}

    def text(self, name):
        return self.screen.text(self.controls[name])

    def label(self, name):
        return self.controls[name].get_name()

    def score(self):
        return self.label("StaticText2")

    def layout_code(self):
        return self.label("StaticText1")

    def caret(self):
        return self.screen.caret(self.controls["Edit2"])

    def percent(self):
        return self.screen.percent(self.controls["Gauge"])

    def gauge(self):
        return self.screen.value(self.controls["Gauge"])

    def grid(self):
        return self.screen.rows(self.controls["StringGrid1"])

    def grid_header(self):
        return tuple(self.screen.column_header(self.controls["StringGrid1"], c) for c in (0, 1))

    def focused(self, name):
        return self.screen.focused(self.controls[name])

    def wait_text(self, name, expected, timeout=STEP_TIMEOUT):
        last = []

        def matches():
            last[:] = [self.text(name)]
            return last[0] == expected

        try:
            wait_until(matches, f"{name} to read {expected!r}", timeout=timeout)
        except TestFailure:
            raise TestFailure(f"{name} reads {last[0] if last else None!r}, "
                              f"expected {expected!r}")

    def wait_showing(self, *names, timeout=STEP_TIMEOUT):
        wait_until(lambda: all(self.showing(n) for n in names), f"{', '.join(names)} on screen",
                   timeout=timeout)

    def wait_hidden(self, *names, timeout=STEP_TIMEOUT):
        wait_until(lambda: not any(self.showing(n) for n in names),
                   f"{', '.join(names)} to go from the screen", timeout=timeout)

    def pixels(self, name):
        """The colours a control shows on screen, row by row."""
        x, y, w, h = self.screen.extents(self.controls[name])
        return self.session.xlib.pixels(x, y, w, h)

    def lamp_colour(self):
        x, y, w, h = self.screen.extents(self.controls["spInsert"])
        return self.session.xlib.pixel(x + w // 2, y + h // 2)

    # -- acting

    def click(self, name, at=(0.5, 0.5)):
        """Clicks a control, in its middle unless `at` gives another place (fractions of its
        width and height)."""
        sc = self.screen
        node = self.controls[name]
        check(sc.showing(node), f"{name} is not on screen to be clicked")
        x, y, w, h = sc.extents(node)
        wx, wy, _, _ = sc.extents(self._main)
        self.session.xdotool("mousemove", "--window", self.window, x - wx + int(w * at[0]),
                             y - wy + int(h * at[1]), "click", "1")

    def activate(self):
        """Clicks the window where no control lies, between the first two exercise buttons.

        With no window manager nobody hands the keyboard back to the main window when a dialog
        closes; a person clicks on the window."""
        self.session.xdotool("mousemove", "--window", self.window, 165, 20, "click", "1")
        main = self._main
        wait_until(lambda: self.screen.has_state(main, self.session.Atspi.StateType.ACTIVE),
                   "the main window to be active")

    def close_window(self):
        self.session.xlib.request_close(self.window)

    # -- dialogs

    def wait_dialog(self, role, name=None, timeout=STEP_TIMEOUT):
        def dialog():
            check(self.running(), f"the program ended with exit code {self.process.poll()}")
            for w in self.screen.windows():
                if w is not None and w.get_role() == role and self.screen.showing(w) and (
                        name is None or w.get_name() == name):
                    return w
            return None

        return wait_until(dialog, f"a {role.value_nick} {name or ''} on screen", timeout=timeout)

    def message_box(self, timeout=STEP_TIMEOUT):
        """The message box on screen: its accessible node and its text."""
        box = self.wait_dialog(self.session.Atspi.Role.ALERT, timeout=timeout)
        labels = [n.get_name() for n in self.screen.find_all(self.session.Atspi.Role.LABEL, box)]
        return box, [t for t in labels if t]


def audible_span(raw, sample_format, rate=11025):
    """Seconds from the first to the last sample that is not silence, and the peak level (0..1).

    sample_format is "u8" or "s16"; the disk driver writes the device's samples as they are,
    silence included while the device is open."""
    if sample_format == "u8":
        samples = [b - 128 for b in raw]
        full = 128
    else:
        count = len(raw) // 2
        samples = [int.from_bytes(raw[2 * i:2 * i + 2], "little", signed=True)
                   for i in range(count)]
        full = 32768
    threshold = full * 0.02
    loud = [i for i, s in enumerate(samples) if abs(s) > threshold]
    if not loud:
        return 0.0, 0.0
    peak = max(abs(s) for s in samples) / full
    return (loud[-1] - loud[0] + 1) / rate, peak


class ScoreClock:
    """Reads the score display against this machine's clock.

    The display changes only on the program's score ticks, and each tick shows
    (its UTC second of day - Start's) + 1 + keys. A change seen between two reads that fall in
    one UTC second dates the tick to that second exactly, so the keys counted at that tick
    follow exactly once Start's second is known."""

    def __init__(self, program):
        self.program = program
        self.start_second = None

    def tick(self, timeout=STEP_TIMEOUT):
        """Waits for the display to change and returns (value, the tick's UTC second of day)."""
        p = self.program
        deadline = time.monotonic() + timeout
        # The tick came after the program answered the last read that showed the old value,
        # so after that read was sent, and before the read that shows the new one came back.
        sent = time.time()
        old = p.score()
        while True:
            check(time.monotonic() < deadline,
                  f"the score display stayed at {old!r} for {timeout:.0f} s")
            previous_sent, sent = sent, time.time()
            shown = p.score()
            back = time.time()
            if shown != old:
                if shown != "" and second_of_day(previous_sent) == second_of_day(back):
                    return int(shown), second_of_day(back)
                old = shown  # the tick may lie in either second: wait for the next one
            time.sleep(0.002)

    def seconds(self, second):
        return (second - self.start_second) % 86400

    def learn_start(self, keys=0):
        """Takes Start's second from a tick with a known count of keys."""
        value, second = self.tick()
        self.start_second = (second - (value - 1 - keys)) % 86400
        return value, second

    def keys(self):
        """The exact count of keys (penalties included) at the next tick."""
        check(self.start_second is not None, "Start's second is not known yet")
        value, second = self.tick()
        return value - 1 - self.seconds(second), value, second


# The controls each screen state shows; "chosen" stands for the exercise button last clicked.
SCREENS = {
    "menu": {"But1st", "But2nd", "But3rd", "But4th", "StringGrid1"},
    "chosen": {"chosen", "ButStart", "ButNext", "StringGrid1"},
    "running": {"chosen", "Edit1", "Edit2", "spEnter", "spInsert", "stInsert", "StaticText1",
                "StaticText2", "Label2", "Gauge", "StringGrid1"},
    "finished": {"chosen", "ButNext", "spInsert", "stInsert", "StaticText1", "StaticText2",
                 "Label2", "Gauge", "StringGrid1"},
}


def screen(state, chosen=None):
    """The controls on screen in a state, the chosen exercise's button by its name."""
    return {chosen if name == "chosen" else name for name in SCREENS[state]}


def cp1251_lines(*lines):
    """Text file content by the program's line rules: CR LF after each line."""
    return "".join(line + "\r\n" for line in lines).encode(ENCODING)


def results_file(entries):
    return cp1251_lines(*[f"{x}" for name, score in entries for x in (name, score)])


def parse_results(data):
    text = data.decode(ENCODING)
    check(text.endswith("\r\n"), f"results file does not end with CR LF: {text!r}")
    lines = text[:-2].split("\r\n")
    check_equal(len(lines), 20, "lines in the results file")
    return [(lines[i], int(lines[i + 1])) for i in range(0, 20, 2)]


DEFAULT_ENTRY = ("Ніякий", 99999)
