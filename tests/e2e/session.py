"""A session: a private X server (xserver.py), a private D-Bus session bus (dbus-run-session)
and the accessibility bus that at-spi-bus-launcher starts on it, and the programs started in it
(program.py). Everything it starts is ended by its id when it closes (processes.py)."""

import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile

import accessibility
import processes
from processes import stop_process
from program import Program
from waiting import START_TIMEOUT, TestFailure, check, wait_until
from xserver import X11, XServer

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
    missing += accessibility.missing()
    if importlib.util.find_spec("Xlib") is None:
        missing.append("python3-xlib")
    return missing


class Session(XServer):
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
        self.listener = None
        self.env = None
        processes.live_sessions.append(self)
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
        self.Atspi = accessibility.connect()
        self.listener = accessibility.listen_from_the_start(self.Atspi)
        self.xlib = X11(self.display)
        self.set_layout("us")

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
        if self not in processes.live_sessions:
            return
        processes.live_sessions.remove(self)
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

    # -- the program

    def start(self, files=None, audio=True, env=None, command=None):
        """Starts the program in a fresh folder holding files (name -> bytes or str), with env
        added to its environment (None takes a variable away); command: what to run instead of
        the program, such as a launcher that execs it."""
        program = Program(self, files or {}, audio, env or {}, command)
        self.programs.append(program)
        return program
