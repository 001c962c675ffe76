#!/usr/bin/python3
"""End-to-end scenarios of the menu entry's launcher in a computer room: a folder of classes,
sets of exercises, and the launcher's window that asks for them, used by keyboard.

    classroom.py --program PATH [--artifacts DIR] SCENARIO...
    classroom.py --list

The launcher is LORVIN_E2E_LAUNCHER; it runs from a prefix of its own with the trainer beside
it. Same command line and exit codes as scenarios.py, whose session runner this uses.
"""

import os
import shutil
import stat
import sys

import scenarios
from harness import STEP_TIMEOUT, START_TIMEOUT, check, check_equal, cp1251_lines, wait_until
from scenarios import scenario
from taskfiles import run_to_end

CLASS_CAPTION = "Вибір класу — LORVIN"
SET_CAPTION = "Вибір вправ — LORVIN"
PAIRS = [("Кома стоїть перед але.", "Кома стоїть перед але.."),
         ("Вітер віє, а сонце гріє.", "Вітер віє, а сонце гріє.!")]


def room(session):
    """A room of two classes; 6-Б keeps two sets of its own. Returns the launcher's command,
    its environment and the folder of classes."""
    root = session.root
    bin_folder = os.path.join(root, "prefix", "bin")
    os.makedirs(bin_folder)
    launcher = os.path.join(bin_folder, "lorvin-launcher")
    shutil.copy(os.environ["LORVIN_E2E_LAUNCHER"], launcher)
    os.symlink(session.program_path, os.path.join(bin_folder, "lorvin"))

    classes = os.path.join(root, "Класи")
    task = cp1251_lines(*[line for pair in PAIRS for line in pair])
    for folder, minutes in [("5-А", 0), ("6-Б/Урок 1 — кома", 10), ("6-Б/Урок 2 — апостроф", 20)]:
        path = os.path.join(classes, folder)
        os.makedirs(path)
        when = 1_780_000_000 + 60 * minutes
        # All four kinds, or the launcher would warn of those missing before the trainer starts.
        for kind in range(1, 5):
            name = os.path.join(path, f"correct{kind}.txt")
            with open(name, "wb") as f:
                f.write(task)
            os.utime(name, (when, when))

    settings = os.path.join(root, "xdg", "lorvin")
    os.makedirs(settings)
    with open(os.path.join(settings, "lorvin.conf"), "w", encoding="utf-8") as f:
        f.write(f"[class]\nclasses={classes}\n")
    home = os.path.join(root, "home")
    os.makedirs(home)
    env = {"HOME": home, "XDG_CONFIG_DIRS": os.path.dirname(settings), "XDG_CONFIG_HOME": None,
           "XDG_DATA_HOME": None, "XDG_STATE_HOME": None}
    return [launcher], env, classes


def choice_window(p, caption):
    """The launcher's window on screen and on the accessibility bus: the rows it lists, and
    which is selected."""
    s = p.session
    window = s.window_id(caption, timeout=START_TIMEOUT)
    desktop = s.Atspi.get_desktop(0)
    Role, State = s.Atspi.Role, s.Atspi.StateType

    def rows():
        check(p.running(), f"the launcher ended with exit code {p.process.poll()}")
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is None or app.get_process_id() != p.pid:
                continue
            screen = scenarios.harness.Screen(s.Atspi, app)
            main = screen.window(caption)
            items = screen.find_all(Role.LIST_ITEM, root=main) if main else []
            if items:
                return [("*" if screen.has_state(n, State.SELECTED) else "") + n.get_name()
                        for n in items]
        return None

    shown = wait_until(rows, f"the rows of {caption!r}", timeout=START_TIMEOUT)
    s.xdotool("windowfocus", "--sync", window)
    return shown


@scenario
def class_and_set(session):
    """A shared account chooses 6-Б and its older set by arrows and Enter: the trainer starts in
    that set's folder, runs its exercise to the end and saves there, for the class to write."""
    command, env, classes = room(session)
    p = session.start({}, env=env, command=command)
    check_equal(choice_window(p, CLASS_CAPTION), ["*5-А", "6-Б"], "classes listed")
    session.key("Down", "Return")
    # The newest set first.
    check_equal(choice_window(p, SET_CAPTION), ["*Урок 2 — апостроф", "Урок 1 — кома"],
                "sets listed")
    session.key("Down", "Return")

    chosen = os.path.join(classes, "6-Б", "Урок 1 — кома")
    p.wait_window()
    check_equal(os.readlink(f"/proc/{p.pid}/cwd"), chosen, "the trainer's working folder")
    p.folder = chosen
    run_to_end(p, PAIRS)
    mode = os.stat(os.path.join(chosen, "res1.dat")).st_mode
    check(mode & stat.S_IWGRP, f"res1.dat is not for the class to write: {stat.filemode(mode)}")
    check(not os.path.exists(os.path.join(classes, "6-Б", "Урок 2 — апостроф", "res1.dat")),
          "the other set got a results file")
    with open(os.path.join(env["HOME"], ".local", "state", "lorvin", "choices"),
              encoding="utf-8") as f:
        remembered = f.read()
    check(f"class\t{classes}/6-Б\n" in remembered, f"the class not remembered: {remembered!r}")
    check(f"\t{chosen}\n" in remembered, f"the set not remembered: {remembered!r}")


@scenario
def choice_given_up(session):
    """Escape in the launcher's window: no trainer, and the launcher ends with status 1."""
    command, env, _ = room(session)
    p = session.start({}, env=env, command=command)
    choice_window(p, CLASS_CAPTION)
    session.key("Escape")
    check_equal(p.exit_code(timeout=STEP_TIMEOUT), 1, "the launcher's exit status")
    check(not session.window_visible(scenarios.harness.CAPTION), "the trainer's window is shown")


if __name__ == "__main__":
    sys.exit(scenarios.main())
