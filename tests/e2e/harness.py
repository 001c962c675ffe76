"""Drives the built trainer from outside, as a person at the screen would.

A Session owns a private X server (Xvfb), a private D-Bus session bus (dbus-run-session) and the
accessibility bus that at-spi-bus-launcher starts on it. The program runs in a temporary folder of
its own with the task and results files a test gives it. Input goes in through the X server
(xdotool, setxkbmap, xclip); what the window shows is read back through AT-SPI, as a screen reader
reads it.

libatspi connects to the first bus it meets and keeps it for the life of the process, so a
process holds one Session; each scenario runs in a process of its own.

Every process started here is ended by its id when the session ends, also when a test fails or
the process is told to stop. Helpers that the bus tools spawn themselves (the accessibility bus
daemon, the registry) stay in the process session of the tool that spawned them and are ended
with it.
"""

import atexit
import importlib.util
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

CAPTION = "Тренажер редагування тексту LORVIN v1.00c"
NAME_DIALOG_CAPTION = "Введіть своє ім'я "
ENCODING = "cp1251"

# The program under ASan starts slowly, and ctest may run many things at once.
START_TIMEOUT = 60.0
STEP_TIMEOUT = 20.0
POLL = 0.01


class TestFailure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def check_equal(actual, expected, what):
    if actual != expected:
        raise TestFailure(f"{what}: expected {expected!r}, got {actual!r}")


def wait_until(predicate, what, timeout=STEP_TIMEOUT, interval=POLL):
    """Polls predicate until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = predicate()
            if value:
                return value
        except TestFailure:
            raise
        except Exception as error:  # the window may be changing under us
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise TestFailure(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(interval)


def second_of_day(t):
    return int(t) % 86400


# --- processes ---------------------------------------------------------------------------------

_live_sessions = []


def _end_process_group_members(session_id):
    """Ends what is left in the process session of a helper that we started."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        pid = int(entry)
        try:
            with open(f"/proc/{pid}/stat", "rb") as f:
                stat = f.read()
        except OSError:
            continue
        # The command may hold blanks and parentheses: fields follow the last ')'.
        fields = stat[stat.rfind(b")") + 2:].split()
        if len(fields) > 3 and int(fields[3]) == session_id and pid != os.getpid():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


def stop_process(process, grace=3.0, session_sweep=False):
    """Ends a process we started, by its id: TERM, then KILL after grace seconds."""
    if process is None:
        return
    if process.poll() is None:
        try:
            process.terminate()
            process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(timeout=10)
        except ProcessLookupError:
            pass
    if session_sweep:
        _end_process_group_members(process.pid)


def _on_signal(signum, _frame):
    # Turns the signal into an exception so that every finally block and the session end run.
    raise SystemExit(128 + signum)


def _end_all_sessions():
    for session in list(_live_sessions):
        session.close()


atexit.register(_end_all_sessions)
for _signal in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
    signal.signal(_signal, _on_signal)


# --- X11 through python3-xlib, for what no command-line tool does without a window manager ------

class X11:
    def __init__(self, display_name):
        from Xlib import display
        self.connection = display.Display(display_name)

    def close(self):
        self.connection.close()

    def request_close(self, window):
        """What a window manager's close box does: WM_DELETE_WINDOW to the window."""
        from Xlib import X
        from Xlib.protocol import event
        c = self.connection
        target = c.create_resource_object("window", window)
        target.send_event(event.ClientMessage(
            window=target, client_type=c.intern_atom("WM_PROTOCOLS"),
            data=(32, [c.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0])))
        # A round trip, so that the server has the event before anything goes on.
        c.sync()

    def pixel(self, x, y):
        """The colour on screen at (x, y), as (red, green, blue)."""
        return self.pixels(x, y, 1, 1)[0]

    def pixels(self, x, y, width, height):
        """The colours on screen in a rectangle, row by row, each as (red, green, blue)."""
        from Xlib import X
        c = self.connection
        image = c.screen().root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        # A 24-bit server keeps a pixel in 32 bits, blue in the lowest byte.
        check(len(image.data) == 4 * width * height, "the screen is not 32 bits a pixel")
        order = "little" if c.display.info.image_byte_order == X.LSBFirst else "big"
        values = [int.from_bytes(image.data[i:i + 4], order)
                  for i in range(0, len(image.data), 4)]
        return [((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF) for v in values]


# --- sound written by SDL's disk driver ---------------------------------------------------------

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


# --- reading the window through AT-SPI ----------------------------------------------------------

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


# --- the session ---------------------------------------------------------------------------------

_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path={path}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

TOOLS = ["Xvfb", "dbus-run-session", "dbus-send", "xdotool", "xclip", "setxkbmap"]
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def preloading(library, **env):
    """The environment that preloads a library into the program, with env added."""
    asan = os.environ.get("ASAN_OPTIONS")
    return dict(env, LD_PRELOAD=library,
                # The sanitizers' runtime wants to come first among the libraries; it still works.
                ASAN_OPTIONS=(asan + ":" if asan else "") + "verify_asan_link_order=0")


def missing_tools():
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if not os.access(BUS_LAUNCHER, os.X_OK):
        missing.append(BUS_LAUNCHER)
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        importlib.import_module("gi.repository.Atspi")
    except (ImportError, ValueError):
        missing.append("python3-gi with gir1.2-atspi-2.0")
    if importlib.util.find_spec("Xlib") is None:
        missing.append("python3-xlib")
    return missing


class Session:
    """Xvfb, a session bus and the accessibility bus, private to this process."""

    def __init__(self, program, artifacts=None, name="e2e"):
        self.program_path = os.path.abspath(program)
        self.artifacts = artifacts
        self.name = name
        self.root = tempfile.mkdtemp(prefix=f"lorvin-{name}-")
        self.xvfb = None
        self.buses = None
        self.helpers = []  # xclip servers and the like
        self.programs = []
        self.display = None
        self.xlib = None
        self.layout = None
        self.Atspi = None
        self.env = None
        _live_sessions.append(self)
        try:
            self._start()
        except BaseException:
            self.close()
            raise

    # -- start and stop

    def _start(self):
        self._start_xvfb()
        runtime = os.path.join(self.root, "runtime")
        os.mkdir(runtime, 0o700)
        # AT_SPI_BUS_ADDRESS would silence Qt's accessibility; the rest would lead elsewhere.
        env = {k: v for k, v in os.environ.items()
               if k not in ("AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY",
                            "SESSION_MANAGER")}
        env.update({
            "DISPLAY": self.display,
            # The accessibility bus puts its socket here; nothing goes to the user's folders.
            "XDG_RUNTIME_DIR": runtime,
            "GSETTINGS_BACKEND": "memory",
        })
        self.env = env
        self._start_buses()
        # libatspi reads these when it first connects, which is below.
        os.environ.update({k: env[k] for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                               "XDG_RUNTIME_DIR", "GSETTINGS_BACKEND")})
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        Atspi.init()
        self.Atspi = Atspi
        self.xlib = X11(self.display)
        self.set_layout("us")

    def _start_xvfb(self):
        # -displayfd: the server takes a free display and writes its number once it accepts
        # connections.
        read_end, write_end = os.pipe()
        try:
            with self._log("xvfb.log") as log:
                self.xvfb = subprocess.Popen(
                    ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp", "-noreset"],
                    pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=log,
                    start_new_session=True)
        finally:
            os.close(write_end)
        try:
            wait_until(lambda: check(self.xvfb.poll() is None, "Xvfb ended") or
                       select.select([read_end], [], [], 0)[0], "Xvfb's display number",
                       timeout=START_TIMEOUT)
            number = os.read(read_end, 64).decode().strip()
        finally:
            os.close(read_end)
        check(number.isdigit(), f"Xvfb's display number reads {number!r}")
        self.display = ":" + number

    def _log(self, name):
        return open(os.path.join(self.root, name), "wb")

    def _start_buses(self):
        """A session bus of our own, with no service folders so that nothing is started behind
        our back, and the accessibility bus on it. dbus-run-session ends the session bus when the
        launcher ends; the launcher starts the accessibility bus daemon at once, and that daemon
        the registry when the first client asks for it. All stay in one process session."""
        socket = os.path.join(self.root, "bus")
        config = os.path.join(self.root, "bus.conf")
        with open(config, "w") as f:
            f.write(_BUS_CONFIG.format(path=socket))
        self.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + socket
        with self._log("buses.log") as log:
            self.buses = subprocess.Popen(
                ["dbus-run-session", "--config-file=" + config, "--", BUS_LAUNCHER,
                 "--launch-immediately", "--a11y=1"], env=self.env,
                stdout=subprocess.DEVNULL, stderr=log, start_new_session=True)

        def launcher_ready():
            check(self.buses.poll() is None, "dbus-run-session or at-spi-bus-launcher ended")
            reply = subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                 "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                 "string:org.a11y.Bus"], env=self.env, capture_output=True, text=True)
            return reply.returncode == 0 and "boolean true" in reply.stdout

        wait_until(launcher_ready, "the accessibility bus", timeout=START_TIMEOUT)

    def finish(self):
        """Ends the programs still running and fails on what the sanitizers reported."""
        for program in self.programs:
            program.stop()
        for program in self.programs:
            with open(program.log_path, "rb") as f:
                log = f.read().decode("utf-8", "replace")
            for marker in ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer"):
                if marker in log:
                    raise TestFailure(f"program {program.index} reported: "
                                      f"{log[log.index(marker):][:2000]}")

    def close(self):
        if self not in _live_sessions:
            return
        _live_sessions.remove(self)
        for program in self.programs:
            program.stop()
        for helper in self.helpers:
            stop_process(helper, grace=1.0)
        if self.xlib:
            self.xlib.close()
        stop_process(self.buses, session_sweep=True)
        stop_process(self.xvfb, session_sweep=True)
        shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, kind, value, traceback):
        if kind is not None and not issubclass(kind, SystemExit):
            self.keep_evidence()
        self.close()

    def keep_evidence(self):
        """After a failure: a screenshot and the program's output, for a person to look at."""
        if not self.artifacts:
            return
        target = os.path.join(self.artifacts, self.name)
        shutil.rmtree(target, ignore_errors=True)
        os.makedirs(target, exist_ok=True)
        if shutil.which("import") and self.xvfb and self.xvfb.poll() is None:
            subprocess.run(["import", "-window", "root", os.path.join(target, "screen.png")],
                           env=self.env, capture_output=True, timeout=30)
        for program in self.programs:
            for path in (program.log_path,):
                if os.path.exists(path):
                    shutil.copy(path, os.path.join(target, f"program-{program.index}.log"))
        for log in ("xvfb.log", "buses.log"):
            path = os.path.join(self.root, log)
            if os.path.exists(path):
                shutil.copy(path, target)
        print(f"evidence kept in {target}", file=sys.stderr)

    # -- X input

    def run(self, *args, **kw):
        return subprocess.run(list(args), env=self.env, check=True, capture_output=True,
                              text=True, timeout=STEP_TIMEOUT, **kw)

    def xdotool(self, *args):
        return self.run("xdotool", *[str(a) for a in args]).stdout

    def set_layout(self, layout):
        self.run("setxkbmap", "-layout", layout)
        self.layout = layout

    def key(self, *names, delay=30):
        self.xdotool("key", "--delay", delay, *names)

    _RUSSIAN_ONLY = set("ЁЫЭЪёыэъ")
    _UKRAINIAN_ONLY = set("ҐЄІЇґєії")

    def _layouts_with(self, c):
        """The layouts used here that have a key for c, the one to switch to first."""
        if c in " 0123456789":
            return ["us", "ua", "ru"]
        if c.isascii():
            return ["us"]
        if c in self._RUSSIAN_ONLY:
            return ["ru"]
        if c in self._UKRAINIAN_ONLY:
            return ["ua"]
        return ["ua", "ru"]

    def type_text(self, text, delay=20):
        """Types text on the keyboard, switching to a layout that has each character.

        xdotool can type a character that no key of the layout gives only by remapping a spare
        key for it, and a program may take that key before it has heard of the new mapping: so
        Cyrillic is typed with a Cyrillic layout in place, Latin with us."""
        chunk = ""
        for c in text:
            layouts = self._layouts_with(c)
            if self.layout not in layouts:
                if chunk:
                    self.xdotool("type", "--delay", delay, "--", chunk)
                    chunk = ""
                self.set_layout(layouts[0])
            chunk += c
        if chunk:
            self.xdotool("type", "--delay", delay, "--", chunk)

    @staticmethod
    def _pattern(caption):
        # xdotool takes a POSIX extended regular expression.
        return "^" + re.sub(r"([.\[\]{}()\\*+?^$|])", r"\\\1", caption) + "$"

    def window_id(self, caption, timeout=START_TIMEOUT):
        def search():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                    self._pattern(caption)],
                                   env=self.env, capture_output=True, text=True)
            ids = found.stdout.split()
            return int(ids[0]) if found.returncode == 0 and ids else None

        return wait_until(search, f"the window {caption!r}", timeout=timeout)

    def window_visible(self, caption):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                self._pattern(caption)], env=self.env, capture_output=True)
        return found.returncode == 0 and bool(found.stdout.split())

    # -- clipboard

    def clipboard(self, selection="clipboard"):
        """The text a paste would give now, or None when no program offers any."""
        out = subprocess.run(["xclip", "-o", "-selection", selection], env=self.env,
                             capture_output=True, timeout=STEP_TIMEOUT)
        if out.returncode != 0:
            return None
        return out.stdout.decode("utf-8", "replace")

    def set_clipboard(self, text, selection="clipboard", confirm=True):
        """Another program copies text: xclip holds it until someone else takes the selection,
        and then ends. -quiet keeps xclip in the foreground, so that it stays ours to end.

        confirm: wait until a paste gives the text."""
        server = subprocess.Popen(["xclip", "-quiet", "-i", "-selection", selection],
                                  env=self.env, stdin=subprocess.PIPE,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.helpers.append(server)
        server.stdin.write(text.encode())
        server.stdin.close()
        if confirm:
            wait_until(lambda: self.clipboard(selection) == text, f"{text!r} on the {selection}")
        return server

    # -- the program

    def start(self, files=None, audio=True, env=None, command=None):
        """Starts the program in a fresh folder holding files (name -> bytes or str), with env
        added to its environment (None takes a variable away); command: what to run instead of
        the program, such as a launcher that execs it."""
        program = Program(self, files or {}, audio, env or {}, command)
        self.programs.append(program)
        return program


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


class Events:
    """Accessibility events of some kinds, as a screen reader hears them.

    A popup menu is no child of the application on the bus: a screen reader learns of it from
    the event that it shows. Events arrive only while the main loop turns, which wait() does."""

    def __init__(self, session, *kinds):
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
