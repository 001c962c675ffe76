#!/usr/bin/python3
"""End-to-end scenarios: the built trainer in a real X server, used as a person uses it.

    scenarios.py --program PATH [--artifacts DIR] SCENARIO...
    scenarios.py --list

Each run of this script is one session (its own X server and buses), since the accessibility
library keeps the first bus it meets. Exit code 0 when every scenario passed, 1 when one failed,
77 when a tool the scenarios need is missing.
"""

import argparse
import os
import subprocess
import sys
import time
import traceback

import harness
from harness import (DEFAULT_ENTRY, NAME_DIALOG_CAPTION, ScoreClock, check, check_equal,
                     cp1251_lines, parse_results, results_file, screen, second_of_day,
                     wait_until)

SCENARIOS = {}

GREEN = (0, 128, 0)
WHITE = (255, 255, 255)


def scenario(function):
    SCENARIOS[function.__name__] = function
    return function


def within(second, earliest, latest):
    """Whether a UTC second of day lies between two moments (time.time() values)."""
    return (second - second_of_day(earliest)) % 86400 <= \
        (second_of_day(latest) - second_of_day(earliest)) % 86400


def choose_and_start(p, button):
    """Chooses an exercise and presses Start; returns the clock times around the click."""
    p.click(button)
    p.wait_showing("ButStart", "ButNext")
    clicked = time.time()
    p.click("ButStart")
    p.wait_showing("Edit1", "Edit2", "StaticText2", "Gauge")
    wait_until(lambda: p.focused("Edit2"), "the focus in the line to correct")
    return clicked, time.time()


def wait_audio_done(p, seconds, bytes_per_sample):
    """Waits until the disk driver has written `seconds` of sound and the device has closed,
    or has written a second more than that, and returns what it wrote."""
    rate = 11025 * bytes_per_sample
    wait_until(lambda: p.audio_size() >= seconds * rate, f"{seconds} s of sound written",
               timeout=30)
    sizes = []

    def settled():
        sizes.append(p.audio_size())
        # While the device is open the driver writes a buffer of 46 ms every 46 ms.
        return sizes[-1] >= (seconds + 1) * rate or len(sizes) > 20 and len(set(sizes[-20:])) == 1

    wait_until(settled, "the sound device to close", timeout=30, interval=0.05)
    return p.audio()


def type_name(p, name):
    """Types a name into the name dialog as a person does; returns the dialog and its field."""
    Role = p.session.Atspi.Role
    dialog = p.wait_dialog(Role.DIALOG, NAME_DIALOG_CAPTION)
    field = p.screen.find(Role.TEXT, root=dialog)
    check(field is not None, "no name field in the name dialog")
    wait_until(lambda: p.screen.focused(field), "the focus in the name field")
    check_equal(p.screen.text(field), "", "name field when the dialog opens")
    p.session.type_text(name)
    wait_until(lambda: p.screen.text(field) == name, f"the name field to read {name!r}")
    return dialog, field


def name_dialog_enter(p, name):
    """Types a name into the name dialog as a person does, and confirms it with Enter."""
    Role = p.session.Atspi.Role
    type_name(p, name)
    if not name:
        # An Enter on the empty field just after the dialog came up is the second of a double
        # tap, which confirms nothing.
        time.sleep(0.6)
    p.session.key("Return")
    wait_until(lambda: not any(w is not None and w.get_role() == Role.DIALOG
                               for w in p.screen.windows()), "the name dialog to close")


def answer_message_box(p, expected_text, expected_caption=None):
    """Reads the message box on screen and answers it with Enter, as its OK button is the
    default one."""
    box, texts = p.message_box()
    check_equal(texts, [expected_text], "message box text")
    if expected_caption is not None:
        check_equal(box.get_name(), expected_caption, "message box caption")
        check(p.session.window_visible(expected_caption),
              f"no window captioned {expected_caption!r} on screen")
    p.session.key("Return")


@scenario
def exercise(session):
    """A whole exercise of three pairs: a rejected Enter, Latin and Cyrillic corrections, the
    score counting up, the gauge, the name dialog, then the results grid and file, and the
    finish clip. Then Menu, and a second exercise whose score cannot enter its table."""
    pairs = [("Hello world", "Helo world"),
             ("Добрий день", "Добий день"),
             ("Їжак і Yozhyk", "Їжак і Yozhyyk")]
    total = sum(len(c) for c, _ in pairs)
    # Two entries, out of order: the rest of the table is defaults, and loading sorts it.
    res2 = results_file([("Bob", 5000), ("Оля", 30)])
    low = [("Е", 1), ("A", -5), ("Б", 0), ("В", 1), ("Г", 1), ("Д", -1), ("Є", 1), ("Ж", 1),
           ("З", 1), ("И", 1)]
    res4 = results_file(low)
    p = session.start({
        "correct2.txt": cp1251_lines(*[line for pair in pairs for line in pair]),
        "res2.dat": res2,
        "correct4.txt": cp1251_lines("ok", "ok"),
        "res4.dat": res4,
    }).wait_window()

    # Menu: the four exercise buttons; the grid has its header and empty rows.
    check_equal(p.visible_controls(), screen("menu"), "controls in the menu")
    check_equal(p.grid_header(), ("Ім'я", "рез."), "grid header")
    check_equal(p.grid(), [("", "")] * 10, "grid in the menu")

    p.click("But2nd")
    p.wait_showing("ButStart", "ButNext")
    check_equal(p.visible_controls(), screen("chosen", "But2nd"), "controls once chosen")
    check(not p.screen.enabled(p["But2nd"]), "the chosen exercise button is still enabled")
    table = [("Оля", 30), ("Bob", 5000)] + [DEFAULT_ENTRY] * 8
    check_equal(p.grid(), [(n, str(s)) for n, s in table], "top ten once chosen")

    clicked = time.time()
    p.click("ButStart")
    p.wait_showing("Edit1", "Edit2", "StaticText2", "Gauge", "Label2")
    started = time.time()
    wait_until(lambda: p.focused("Edit2"), "the focus in the line to correct")
    check_equal(p.text("Edit1"), pairs[0][0], "correct line")
    check_equal(p.text("Edit2"), pairs[0][1], "line to correct")
    check_equal(p.caret(), 0, "caret at Start")
    check_equal(p.gauge(), (0, 0, total), "gauge range at Start")
    check_equal(p.percent(), 0, "gauge at Start")
    check_equal(p.visible_controls(), screen("running", "But2nd"), "controls during the run")

    # The score counts up by itself: one a second, no key pressed yet.
    clock = ScoreClock(p)
    first, first_second = clock.learn_start(keys=0)
    check(within(clock.start_second, clicked, started),
          f"Start's second {clock.start_second} lies outside the click's "
          f"{second_of_day(clicked)}..{second_of_day(started)}")
    check(first - 1 <= int(time.time() - clicked) + 1,
          f"first score {first} counts more seconds than have passed since Start")
    for _ in range(2):
        keys, value, _ = clock.keys()
        check_equal(keys, 0, f"keys counted with no key pressed (display {value})")
    check(value > first, f"the score did not count up: {first} then {value}")

    # A rejected Enter: 50 and 1, and the caret at the first difference.
    session.key("Return")
    wait_until(lambda: p.caret() == 3, "the caret at the first difference")
    check_equal(p.text("Edit2"), "Helo world", "line after a rejected Enter")
    keys, _, _ = clock.keys()
    check_equal(keys, 51, "keys after a rejected Enter")

    session.type_text("l")
    p.wait_text("Edit2", "Hello world")
    session.key("Return")
    p.wait_text("Edit1", pairs[1][0])
    p.wait_text("Edit2", pairs[1][1])
    check_equal(p.caret(), 0, "caret on the second pair")
    check_equal(p.gauge()[1], len(pairs[0][0]), "gauge after the first pair")
    check_equal(p.percent(), len(pairs[0][0]) * 100 // total, "gauge percent after one pair")

    # Arrows and End move the caret without counting.
    session.key("Right", "Right", "Right")
    wait_until(lambda: p.caret() == 3, "the caret moved by three")
    session.type_text("р")
    p.wait_text("Edit2", pairs[1][0])
    session.key("Return")
    p.wait_text("Edit1", pairs[2][0])
    p.wait_text("Edit2", pairs[2][1])
    check_equal(p.percent(), (len(pairs[0][0]) + len(pairs[1][0])) * 100 // total,
                "gauge percent after two pairs")

    session.key("End", "BackSpace", "BackSpace")
    p.wait_text("Edit2", "Їжак і Yozhy")
    session.type_text("k")
    p.wait_text("Edit2", pairs[2][0])
    keys, shown, shown_second = clock.keys()
    check_equal(keys, 58, "keys before the last Enter")

    session.key("Return")
    name = "Тарас Ш"
    name_dialog_enter(p, name)
    finished = time.time()

    # Finished: Menu, the score, the gauge full, the grid updated; the lines gone.
    p.wait_hidden("Edit1", "Edit2")
    check_equal(p.visible_controls(), screen("finished", "But2nd"), "controls once finished")
    p.activate()
    wait_until(lambda: p.focused("ButNext"), "the focus on Menu")
    check_equal(p.percent(), 100, "gauge at the end")
    score = int(p.score())
    # The run's score is the last tick's: at or after the one read above, before the dialog.
    check(shown <= score, f"final score {score} below the {shown} shown before the last Enter")
    seconds = score - 1 - 58
    check(clock.seconds(shown_second) <= seconds <= clock.seconds(second_of_day(finished)),
          f"final score {score} is not 58 keys + 1 + the seconds between Start and the end")
    check(seconds <= int(finished - clicked) + 1,
          f"final score {score} counts more seconds than passed ({finished - clicked:.1f} s)")

    expected = sorted(table + [(name, score)], key=lambda e: e[1])[:10]
    check_equal(p.grid(), [(n, str(s)) for n, s in expected], "top ten after the run")
    check_equal(parse_results(p.file("res2.dat")), expected, "res2.dat after the run")

    # The finish clip: 16-bit mono at 11025 Hz, about 2.7 s of sound.
    audio = wait_audio_done(p, 2.7, 2)
    span, peak = harness.audible_span(audio, "s16")
    print(f"finish clip: {span:.3f} s audible, peak {peak:.2f}; score {score} after "
          f"{finished - clicked:.1f} s")
    check(2.5 <= span <= 2.9, f"finish clip sounded for {span:.2f} s, expected about 2.7 s")
    check(peak > 0.1, f"finish clip peak level {peak:.3f} is near silence")

    # Menu, clicked in its middle, where the caption of the score display reaches under it; then
    # an exercise whose table even the best score cannot enter.
    p.click("ButNext")
    p.wait_showing("But1st", "But2nd", "But3rd", "But4th")
    check_equal(p.visible_controls(), screen("menu"), "controls in the menu")
    check_equal(p.grid(), [("", "")] * 10, "grid back in the menu")
    check_equal((p.text("Edit1"), p.text("Edit2")), ("", ""), "edit lines after Menu")
    wait_until(lambda: p.focused("But1st"), "the focus on the first exercise")

    p.click("But4th")
    p.wait_showing("ButStart")
    shown_low = sorted(low, key=lambda e: e[1])
    # Equal scores are taken in the order the selection with swaps leaves them.
    check_equal(sorted(p.grid()), sorted((n, str(s)) for n, s in low), "table of exercise 4")
    check_equal([int(s) for _, s in p.grid()], [s for _, s in shown_low], "scores in order")
    p.click("ButStart")
    p.wait_text("Edit2", "ok")
    wait_until(lambda: p.focused("Edit2"), "the focus in the line to correct")
    session.key("Return")
    # Its caption is empty; Qt gives the window manager the program's name instead.
    answer_message_box(p, "Багацько буде!")
    p.wait_hidden("Edit1", "Edit2")
    wait_until(lambda: not any(w is not None and w.get_role() == session.Atspi.Role.ALERT
                               for w in p.screen.windows()), "the message box to close")
    p.activate()
    wait_until(lambda: p.focused("ButNext"), "the focus on Menu")
    check_equal(p.file("res4.dat"), res4, "res4.dat after a score too high")
    check_equal(p.file("res2.dat"), results_file(expected), "res2.dat after the other run")
    check_equal(sorted(p.grid()), sorted((n, str(s)) for n, s in low), "table 4 after the run")

    p.close_window()
    check_equal(p.exit_code(), 0, "exit code after closing a finished exercise")


def stays(predicate, seconds, what):
    """Checks that predicate holds throughout a span of time (for what must not change)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        check(predicate(), what)
        time.sleep(0.05)


@scenario
def layout(session):
    """The layout code follows the keyboard layout that setxkbmap puts in place: En, Ru and Uk,
    and stays as it was for any other language, also before the first known one."""
    p = session.start({"correct1.txt": cp1251_lines("Текст", "Тексп")}, audio=False).wait_window()
    session.set_layout("de")
    choose_and_start(p, "But1st")
    # Ticks every 200 ms find no code for German: the display stays empty.
    stays(lambda: p.layout_code() == "", 1.0, "layout code shown for a German layout")
    for layouts, code in [("us", "En"), ("ru", "Ru"), ("ua", "Uk"), ("de", "Uk"),
                          ("gb", "Uk"), ("ru,us", "Ru"), ("us,ua", "En"), ("de,ru", "En"),
                          ("ua(winkeys)", "Uk")]:
        session.set_layout(layouts)
        if layouts in ("de", "gb", "de,ru"):
            stays(lambda: p.layout_code() == code, 1.0,
                  f"layout code changed to {p.layout_code()!r} for {layouts}")
        else:
            wait_until(lambda: p.layout_code() == code, f"{code} for the layout {layouts}")
        print(f"layout {layouts}: {p.layout_code()}")
    # The Russian layout in place, typing gives Cyrillic.
    session.set_layout("ru")
    session.key("End", "BackSpace")
    session.xdotool("type", "т")
    p.wait_text("Edit2", "Текст")


@scenario
def overwrite(session):
    """Insert toggles overwrite typing and the lamp: typed characters replace, Backspace removes
    the character after the caret, at the end of the text they append; Insert with Ctrl or Alt
    toggles nothing; Tab and Shift+Tab move the focus and count nothing."""
    pairs = [("The cat sat", "The bat sat"), ("мир", "миир"), ("abc", "ac"), ("end!", "end")]
    p = session.start({"correct3.txt": cp1251_lines(*[x for pair in pairs for x in pair])}
                      ).wait_window()
    choose_and_start(p, "But3rd")
    clock = ScoreClock(p)
    clock.learn_start(keys=0)
    wait_until(lambda: p.lamp_colour() == GREEN, "a green lamp at Start")

    session.key("Insert")
    wait_until(lambda: p.lamp_colour() == WHITE, "a white lamp in overwrite mode")
    session.key("Right", "Right", "Right", "Right")
    wait_until(lambda: p.caret() == 4, "the caret before the wrong letter")
    session.type_text("c")
    p.wait_text("Edit2", "The cat sat")
    check_equal(p.caret(), 5, "caret after an overwritten character")
    # Neither toggles the mode.
    session.key("ctrl+Insert", "alt+Insert")
    stays(lambda: p.lamp_colour() == WHITE, 0.5, "Insert with Ctrl or Alt lit the lamp")
    session.key("Return")
    p.wait_text("Edit2", "миир")

    session.key("Right", "Right")
    wait_until(lambda: p.caret() == 2, "the caret after two letters")
    session.key("BackSpace")
    p.wait_text("Edit2", "мир")
    check_equal(p.caret(), 2, "caret after Backspace in overwrite mode")
    session.key("Return")
    p.wait_text("Edit2", "ac")

    # Tab leaves the line for the correct one, Shift+Tab comes back; the caret stays put.
    session.key("Right")
    wait_until(lambda: p.caret() == 1, "the caret after one letter")
    session.key("Tab")
    wait_until(lambda: p.focused("Edit1"), "the focus on the correct line after Tab")
    session.type_text("q")  # the correct line is read-only
    session.key("shift+Tab")
    wait_until(lambda: p.focused("Edit2"), "the focus back after Shift+Tab")
    check_equal((p.text("Edit1"), p.text("Edit2")), (pairs[2][0], "ac"),
                "lines after typing in the correct line")
    check_equal(p.caret(), 1, "caret after leaving and coming back")
    session.key("shift+Tab")
    wait_until(lambda: p.focused("StringGrid1"), "the focus on the grid after Shift+Tab")
    session.key("Tab")
    wait_until(lambda: p.focused("Edit2"), "the focus back after Tab")

    session.key("Insert")
    wait_until(lambda: p.lamp_colour() == GREEN, "a green lamp back in insert mode")
    session.type_text("b")
    p.wait_text("Edit2", "abc")
    session.key("Return")
    p.wait_text("Edit2", "end")

    session.key("Insert", "End")
    wait_until(lambda: p.lamp_colour() == WHITE and p.caret() == 3,
               "overwrite mode and the caret at the end")
    session.type_text("!")
    p.wait_text("Edit2", "end!")
    keys, _, _ = clock.keys()
    # c, Enter, Backspace, Enter, b, Enter, !: arrows, Insert, Tab and the key typed into the
    # correct line count nothing.
    check_equal(keys, 7, "keys counted")
    session.key("Return")
    name_dialog_enter(p, "Ann")
    wait_until(lambda: p.grid()[0][0] == "Ann", "the name in the first row")


@scenario
def clipboard(session):
    """During a run the clipboard and the primary selection are emptied over and over, and the
    edit lines' context menu offers only "Не обманюй!"; before and after the run they are left
    alone."""
    p = session.start({"correct1.txt": cp1251_lines("abc", "abd")}, audio=False).wait_window()
    session.set_clipboard("copied before")
    session.set_clipboard("selected before", "primary")
    stays(lambda: session.clipboard() == "copied before" and
          session.clipboard("primary") == "selected before", 1.5,
          "the clipboard changed before a run")

    choose_and_start(p, "But1st")

    def emptied(what):
        wait_until(lambda: not session.clipboard() and not session.clipboard("primary"),
                   f"the clipboards emptied of {what}")
        # The programs that offered the texts have lost their selections and ended.
        wait_until(lambda: all(h.poll() is not None for h in session.helpers),
                   f"the programs that copied {what} to lose their selections")
        check_equal([h.returncode for h in session.helpers], [0] * len(session.helpers),
                    "exit codes of the copying programs")

    emptied("the texts copied before the run")
    # Copied between two ticks, and so perhaps emptied before a paste could see it.
    session.set_clipboard("copied during the run", confirm=False)
    session.set_clipboard("selected during the run", "primary", confirm=False)
    emptied("the texts copied during the run")
    print(f"clipboard during the run: {session.clipboard()!r}, "
          f"primary: {session.clipboard('primary')!r}")

    # A right click on either line shows the one item, which does nothing.
    Role = session.Atspi.Role
    for line in ("Edit1", "Edit2"):
        before = (p.text("Edit1"), p.text("Edit2"))
        p.click(line)
        with harness.Events(session, "object:state-changed:showing") as events:
            session.xdotool("click", "3")
            menu = events.wait(lambda e: e.detail1 == 1 and
                               e.source.get_role() == Role.POPUP_MENU, "a context menu").source
        items = [n.get_name() for n in p.screen.find_all(Role.MENU_ITEM, menu)]
        check_equal(items, ["Не обманюй!"], f"context menu of {line}")
        x, y, w, h = p.screen.extents(p.screen.find(Role.MENU_ITEM, root=menu))
        session.xdotool("mousemove", x + w // 2, y + h // 2, "click", "1")
        wait_until(lambda: not p.screen.showing(menu), "the context menu to close")
        check_equal((p.text("Edit1"), p.text("Edit2")), before,
                    f"lines after the item of {line}'s menu")

    p.click("Edit2")
    session.key("End", "BackSpace")
    session.type_text("c")
    p.wait_text("Edit2", "abc")
    session.key("Return")
    # An empty name is saved as it is.
    name_dialog_enter(p, "")
    wait_until(lambda: p.showing("ButNext"), "Menu after the run")
    check_equal(parse_results(p.file("res1.dat"))[0][0], "", "name saved for an empty field")

    session.set_clipboard("copied after")
    session.set_clipboard("selected after", "primary")
    stays(lambda: session.clipboard() == "copied after" and
          session.clipboard("primary") == "selected after", 1.5,
          "the clipboard changed after the run")


@scenario
def missing_task(session):
    """Start without the task file: a message box names it, and Enter ends the program with
    exit code 255, writing nothing."""
    p = session.start({"correct2.txt": cp1251_lines("a", "a")}).wait_window()
    p.click("But1st")
    p.wait_showing("ButStart")
    p.click("ButStart")
    answer_message_box(p, "Не могу открыть файл задания correct1.txt", "Error!")
    check_equal(p.exit_code(), 255, "exit code after a missing task file")
    check_equal(os.listdir(p.folder), ["correct2.txt"], "files after a missing task file")


@scenario
def close_mid_run(session):
    """Closing the window during a run plays the one-second clip to its end with the window
    still there, then the program ends with 0. Closing in the menu plays nothing."""
    p = session.start({"correct1.txt": cp1251_lines("abc", "abd")}).wait_window()
    choose_and_start(p, "But1st")
    session.type_text("x")
    p.wait_text("Edit2", "xabd")
    p.close_window()

    clip = 11025  # one second of 8-bit mono at 11025 Hz
    seen = []  # (bytes of sound written, window still there)
    deadline = time.monotonic() + 30
    while True:
        written = p.audio_size()
        there = session.xlib.viewable(p.window)
        seen.append((written, there))
        if not there or time.monotonic() > deadline:
            break
        time.sleep(0.02)
    check(not seen[-1][1], "the window is still open 30 s after closing it")
    # The disk driver writes 4 KiB at a time, and the block that holds the clip's end may be
    # written just before the window goes: the window is looked for in the clip's second half,
    # and its end, below, from the first look that finds it gone.
    check(any(there and written >= clip // 2 for written, there in seen),
          f"the window was not seen open while the clip played: {seen[:3]}...{seen[-3:]}")
    first_gone = next(written for written, there in seen if not there)
    # A device buffer of 512 samples may still be on its way to the file.
    check(first_gone >= clip - 1024,
          f"the window closed with only {first_gone} samples of the clip written")
    check_equal(p.exit_code(), 0, "exit code after closing during a run")
    span, peak = harness.audible_span(p.audio(), "u8")
    print(f"closing clip: {span:.3f} s audible, peak {peak:.2f}; the window looked for "
          f"{len(seen)} times")
    check(0.9 <= span <= 1.1, f"closing clip sounded for {span:.2f} s, expected about 1.0 s")
    check(peak > 0.1, f"closing clip peak level {peak:.3f} is near silence")

    q = session.start({"correct1.txt": cp1251_lines("abc", "abd")}).wait_window()
    q.close_window()
    check_equal(q.exit_code(), 0, "exit code after closing in the menu")
    check(q.audio() is None, "a sound played on closing in the menu")


@scenario
def burst(session):
    """500 keys typed as fast as the keyboard sends them: every one arrives and is counted, and
    the score saved is keys plus seconds plus one."""
    line = ("The quick brown fox jumps over the lazy dog, 0123456789; "
            "PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS! ") * 6
    line = line[:500]
    check_equal(len(line), 500, "length of the burst")
    # A task file of one line: the line to type it into starts empty.
    p = session.start({"correct1.txt": cp1251_lines(line)}).wait_window()
    clicked, started = choose_and_start(p, "But1st")
    check_equal(p.text("Edit2"), "", "line to type into")
    clock = ScoreClock(p)
    clock.learn_start(keys=0)
    check(within(clock.start_second, clicked, started), "Start's second outside the click's")

    began = time.monotonic()
    session.xdotool("type", "--delay", 1, "--", line)
    sent = time.monotonic() - began
    p.wait_text("Edit2", line, timeout=60)
    keys, shown, shown_second = clock.keys()
    check_equal(keys, 500, "keys counted for the burst")
    print(f"burst: 500 keys sent in {sent:.2f} s")

    session.key("Return")
    name_dialog_enter(p, "Swift")
    finished = time.time()
    p.wait_showing("ButNext")
    saved = parse_results(p.file("res1.dat"))
    check_equal(saved[0][0], "Swift", "name saved")
    score = saved[0][1]
    check_equal(p.score(), str(score), "score shown at the end")
    check(score >= shown, f"saved score {score} below the {shown} shown before the Enter")
    check(clock.seconds(shown_second) <= score - 1 - 500 <=
          clock.seconds(second_of_day(finished)),
          f"saved score {score} is not 500 keys + 1 + the seconds of the run")
    check_equal(saved[1:], [DEFAULT_ENTRY] * 9, "the rest of the table")


def run_one(name, program, artifacts):
    began = time.monotonic()
    try:
        # A scenario may ask for a session of another kind than Xvfb's.
        kind = getattr(SCENARIOS[name], "session", harness.Session)
        with kind(program, artifacts, name) as session:
            SCENARIOS[name](session)
            session.finish()
    except Exception:
        traceback.print_exc()
        print(f"FAIL {name} ({time.monotonic() - began:.1f} s)", flush=True)
        return 1
    print(f"PASS {name} ({time.monotonic() - began:.1f} s)", flush=True)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program")
    parser.add_argument("--artifacts")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("names", nargs="*")
    args = parser.parse_args()
    if args.list:
        print("\n".join(SCENARIOS))
        return 0
    if not args.program or not args.names:
        parser.error("--program and at least one scenario are needed")
    unknown = [n for n in args.names if n not in SCENARIOS]
    if unknown:
        parser.error(f"no such scenario: {', '.join(unknown)}")
    missing = harness.missing_tools()
    if missing:
        print(f"skipped: missing {', '.join(missing)} (scripts/install-deps.sh --with-tests)")
        return 77
    if len(args.names) == 1:
        return run_one(args.names[0], args.program, args.artifacts)
    # One session a process: each further scenario runs in a process of its own.
    failed = 0
    for name in args.names:
        command = [sys.executable, sys.argv[0], "--program", args.program, name]
        if args.artifacts:
            command[2:2] = ["--artifacts", args.artifacts]
        failed += subprocess.run(command).returncode != 0
    print(f"{len(args.names) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
