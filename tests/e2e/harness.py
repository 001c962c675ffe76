"""Drives the built trainer from outside, as a person at the screen would: what a scenario uses,
in one place. A scenario is a function of a Session (see scenarios.py):

    with Session(program) as session:
        p = session.start(files={"correct1.txt": cp1251_lines("Весна", "Вксна")}).wait_window()
        p.click("But1st"); p.click("ButStart")
        session.type_text("е")
        p.wait_text("Edit2", "Весна")

The parts, each in a file of its own:
    waiting.py        check, check_equal, wait_until and the deadlines: a step waits for its
                      condition, never for a quiet machine
    session.py        Session: a private X server, session bus and accessibility bus; start()
                      runs the program in a fresh folder; preloading() and missing_tools()
    xserver.py        the session's Xvfb and input: key(), type_text() in the layout that has
                      each character, window_id(), the clipboards (clipboard(), set_clipboard())
    accessibility.py  Screen and Events: the window read through AT-SPI as a screen reader does
    program.py        Program: one run of the trainer, its controls by their names in the form
                      (p["Edit2"], p.text(), p.click(), p.wait_dialog(), p.message_box(), ...);
                      the captions, the files' code page, the screen states, the sound and the
                      score clock
    processes.py      every process started is ended by its id, also on failure or a signal

Each scenario runs in a process of its own: libatspi keeps the first bus it meets.
"""

from accessibility import Events, Screen
from processes import stop_process
from program import (CAPTION, DEFAULT_ENTRY, ENCODING, NAME_DIALOG_CAPTION, SCREENS, Program,
                     ScoreClock, audible_span, cp1251_lines, parse_results, results_file, screen)
from session import Session, missing_tools, preloading
from waiting import (POLL, START_TIMEOUT, STEP_TIMEOUT, TestFailure, check, check_equal,
                     second_of_day, wait_until)
from xserver import X11, XServer

__all__ = ["CAPTION", "DEFAULT_ENTRY", "ENCODING", "NAME_DIALOG_CAPTION", "POLL", "SCREENS",
           "START_TIMEOUT", "STEP_TIMEOUT", "Events", "Program", "ScoreClock", "Screen", "Session",
           "TestFailure", "X11", "XServer", "audible_span", "check", "check_equal",
           "cp1251_lines", "missing_tools", "parse_results", "preloading", "results_file",
           "screen", "second_of_day", "stop_process", "wait_until"]
