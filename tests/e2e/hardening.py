#!/usr/bin/python3
"""End-to-end scenarios of the trainer against what goes on around a run: the clock set during
it, a task file that fails to read, and keys typed in a hurry.

    hardening.py --program PATH [--artifacts DIR] SCENARIO...
    hardening.py --list

Same command line and exit codes as scenarios.py, whose session runner this uses.
"""

import glob
import os
import sys
import time

import scenarios
from harness import CAPTION, NAME_DIALOG_CAPTION, ScoreClock, check, check_equal, cp1251_lines, \
    parse_results, preloading, wait_until
from scenarios import choose_and_start, name_dialog_enter, scenario, stays

FAKETIME = next(iter(sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1"))), None)
NEEDS_FAKETIME = set()
# Built beside the tests: reads of one file fail from a given byte on.
FLAKY_READ = os.environ.get("LORVIN_E2E_FLAKY_READ")


class FakeClock:
    """The program's time of day through libfaketime: an offset from the real time in a file that
    the library reads at every call, so that a test can set the program's clock while it runs.
    Its monotonic clock, and with it Qt's timers, stays the real one."""

    def __init__(self, session):
        self.path = os.path.join(session.root, "faketime")
        self.set(0)

    def set(self, offset):
        new = self.path + ".new"
        with open(new, "w") as f:
            f.write(f"{offset:+d}\n")
        os.replace(new, self.path)

    def env(self):
        return preloading(FAKETIME, FAKETIME_TIMESTAMP_FILE=self.path, FAKETIME_NO_CACHE="1",
                          DONT_FAKE_MONOTONIC="1")


def wait_for(moment):
    time.sleep(max(0.0, moment - time.time()))


def run_with_clock_set(session, what, offset_at_start, offset_in_run=None):
    """A one-pair run with the clock offset_at_start() seconds from the real time at Start, and
    offset_in_run seconds three seconds after Start if given: the score must count the real
    seconds throughout, and so must the result."""
    fake = FakeClock(session)
    p = session.start({"correct1.txt": cp1251_lines("abc", "ab")}, audio=False,
                      env=fake.env()).wait_window()
    fake.set(offset_at_start())
    clicked, started = choose_and_start(p, "But1st")
    clock = ScoreClock(p)
    clock.learn_start(keys=0)
    session.key("End")
    session.type_text("c")
    p.wait_text("Edit2", "abc")
    wait_for(started + 3)
    if offset_in_run is not None:
        fake.set(offset_in_run)
    # Two ticks after the change: each counts the one key and the real seconds since Start.
    for _ in range(2):
        keys, shown, _ = clock.keys()
        check_equal(keys, 1, f"keys the score counts after {what} (display {shown})")
    wait_for(started + 6)
    keys, shown, _ = clock.keys()
    check_equal(keys, 1, f"keys the score counts after {what} (display {shown})")
    session.key("Return")
    name_dialog_enter(p, "Ліна")
    finished = time.time()
    p.wait_hidden("Edit1", "Edit2")
    score = int(p.score())
    check(shown <= score <= int(finished - clicked) + 3,
          f"score {score} after {what}, {finished - clicked:.1f} s after Start")
    check_equal(parse_results(p.file("res1.dat"))[0], ("Ліна", score), "first entry recorded")
    print(f"{what}: score {score} recorded after {finished - clicked:.1f} s")


def clock_scenario(function):
    NEEDS_FAKETIME.add(function.__name__)
    return scenario(function)


@clock_scenario
def clock_set_back(session):
    """The clock set back 10 s three seconds into a run."""
    run_with_clock_set(session, "the clock set back 10 s", lambda: 0, -10)


@clock_scenario
def clock_set_back_hour(session):
    """The clock set back an hour three seconds into a run."""
    run_with_clock_set(session, "the clock set back 1 h", lambda: 0, -3600)


@clock_scenario
def clock_set_forward(session):
    """The clock set forward an hour three seconds into a run."""
    run_with_clock_set(session, "the clock set forward 1 h", lambda: 0, 3600)


@clock_scenario
def clock_midnight(session):
    """A run from three seconds before midnight UTC to a few seconds after it."""
    run_with_clock_set(session, "midnight", lambda: 86400 - int(time.time()) % 86400 - 3)


@scenario
def altgr_letter(session):
    """AltGr types the third level of the Ukrainian layout (ы on the key of і): it reaches the
    edited line and counts one. Alt, Ctrl+Alt and the Windows key with that key type nothing and
    count nothing."""
    p = session.start({"correct1.txt": cp1251_lines("Мы", "М")}, audio=False).wait_window()
    session.set_layout("ua")
    choose_and_start(p, "But1st")
    clock = ScoreClock(p)
    clock.learn_start(keys=0)
    session.key("End", "ISO_Level3_Shift+Ukrainian_i")
    p.wait_text("Edit2", "Мы")
    keys, shown, _ = clock.keys()
    check_equal(keys, 1, f"keys counted for AltGr and a letter (display {shown})")
    session.key("alt+Ukrainian_i", "ctrl+alt+Ukrainian_i", "super+Ukrainian_i", "Left")
    # Once the caret has moved, the keys before it have been handled.
    wait_until(lambda: p.caret() == len(p.text("Edit2")) - 1, "the caret moved left")
    check_equal(p.text("Edit2"), "Мы", "line after Alt, Ctrl+Alt and Super with a letter")
    keys, shown, _ = clock.keys()
    check_equal(keys, 1, f"keys counted after Alt, Ctrl+Alt and Super (display {shown})")


@scenario
def task_read_error(session):
    """The task file stops reading in the middle of a run, as a network share that has gone
    away: one message in Ukrainian, the run ends without a result, and the top ten stays as it
    was, also when more keys follow."""
    check(FLAKY_READ, "LORVIN_E2E_FLAKY_READ names no library")
    # The reader takes the file 64 KiB at a time: the second pair lies beyond the first read.
    line = "щ" * 70000
    p = session.start({"correct1.txt": cp1251_lines("ab", "a", line, line[1:])}, audio=False,
                      env=preloading(FLAKY_READ, LORVIN_FLAKY_READ="correct1.txt",
                                     LORVIN_FLAKY_READ_FROM="65536")).wait_window()
    choose_and_start(p, "But1st")
    session.key("End")
    session.type_text("b")
    p.wait_text("Edit2", "ab")
    session.key("Return")
    box, texts = p.message_box()
    check(len(texts) == 1 and texts[0].startswith("Не вдалося прочитати файл завдання correct1.txt")
          and texts[0].endswith("\nВправу перервано, результат не записано."),
          f"message after the read error: {texts!r}")
    print(f"message: {texts[0]!r}")
    session.key("Return")
    p.wait_hidden("Edit1", "Edit2")
    check_equal(p.visible_controls(),
                {"But1st", "ButNext", "spInsert", "stInsert", "StaticText1", "StaticText2",
                 "Label2", "Gauge", "StringGrid1"}, "controls once the run has ended")
    p.activate()
    wait_until(lambda: p.focused("ButNext"), "the focus on Menu")
    session.key("Return")
    p.wait_showing("But1st", "But2nd", "But3rd", "But4th")
    stays(lambda: [w.get_name() for w in p.screen.windows() if w is not None] == [CAPTION], 1.0,
          "a window besides the main one on screen after Menu")
    check(not os.path.exists(os.path.join(p.folder, "res1.dat")), "a result was recorded")


@scenario
def double_enter(session):
    """Enter tapped twice at the last line, or held down: the second tap and the repeats do not
    confirm the name dialog with an empty name, and a name typed then is taken whole."""
    Role = session.Atspi.Role
    p = session.start({"correct1.txt": cp1251_lines("abc", "ab")}, audio=False).wait_window()

    # The last letter and the Enters go to the X server in one command, as a pupil types them: an
    # Enter sent only once the test has seen the dialog could come after its first half second,
    # where an Enter on the empty field is an answer.
    ways = [(f"Enter twice, {ms} ms apart", ["key", "c", "key", "--delay", ms, "Return", "Return"])
            for ms in (60, 150, 400)]
    ways.append(("Enter held for 1.5 s",
                 ["key", "c", "keydown", "Return", "sleep", "1.5", "keyup", "Return"]))
    names = []
    for i, (what, keys) in enumerate(ways):
        if i:
            p.activate()
            p.click("ButNext")
            p.wait_showing("But1st")
        choose_and_start(p, "But1st")
        session.key("End")
        if session.layout != "us":
            session.set_layout("us")
        session.xdotool(*keys)
        dialog = p.wait_dialog(Role.DIALOG, NAME_DIALOG_CAPTION)
        # Long enough for the dialog to have closed.
        stays(lambda: p.screen.showing(dialog), 0.8, f"{what}: the name dialog closed by itself")
        field = p.screen.find(Role.TEXT, root=dialog)
        check_equal(p.screen.text(field), "", f"{what}: the name field")
        names.append(f"Учень {i + 1}")
        name_dialog_enter(p, names[-1])
        p.wait_showing("ButNext")
    entries = parse_results(p.file("res1.dat"))
    check_equal(sorted(name for name, _ in entries[:len(names)]), sorted(names),
                "names in the top ten")
    print(f"{len(ways)} of {len(ways)}: no empty name confirmed ({', '.join(w for w, _ in ways)})")


def main():
    names = [a for a in sys.argv[1:] if a in NEEDS_FAKETIME]
    if names and not FAKETIME:
        print("skipped: missing libfaketime (scripts/install-deps.sh --with-tests)")
        return 77
    return scenarios.main()


if __name__ == "__main__":
    sys.exit(main())
