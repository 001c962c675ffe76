#!/usr/bin/python3
"""End-to-end scenarios of the trainer with task files as teachers and others leave them: UTF-8
from a Linux editor, Linux line ends, and files that are not files at all.

    taskfiles.py --program PATH [--artifacts DIR] SCENARIO...
    taskfiles.py --list

Same command line and exit codes as scenarios.py, whose session runner this uses.
"""

import os
import socket
import sys
import time

import scenarios
from harness import check_equal, parse_results
from scenarios import answer_message_box, choose_and_start, name_dialog_enter, scenario


def run_to_end(p, pairs):
    """Starts exercise 1 and mends each pair by deleting its last character, as the faulty lines
    here all carry one character too many at their end; then the name dialog and the finish."""
    choose_and_start(p, "But1st")
    total = sum(len(correct) for correct, _ in pairs)
    check_equal(p.gauge(), (0, 0, total), "gauge range at Start")
    for correct, faulty in pairs:
        p.wait_text("Edit1", correct)
        p.wait_text("Edit2", faulty)
        p.session.key("End", "BackSpace")
        p.wait_text("Edit2", correct)
        p.session.key("Return")
    name_dialog_enter(p, "Оля")
    p.wait_hidden("Edit1", "Edit2")
    check_equal(p.percent(), 100, "gauge at the end")
    name, _ = parse_results(p.file("res1.dat"))[0]
    check_equal(name, "Оля", "first entry of the results file (Windows-1251, CR LF)")


@scenario
def utf8_lf_task(session):
    """An exercise written in gedit: UTF-8 without a byte order mark, Linux line ends, with the
    Ukrainian apostrophe and a dash that Windows-1251 has; it shows right and runs to its end."""
    pairs = [("Пʼять учнів пишуть диктант.", "Пʼять учнів пишуть диктант.."),
             ("Київ — столиця України.", "Київ — столиця України.!")]
    text = "".join(f"{c}\n{f}\n" for c, f in pairs).encode("utf-8")
    p = session.start({"correct1.txt": text}).wait_window()
    run_to_end(p, pairs)


@scenario
def lf_task(session):
    """A Windows-1251 exercise with Linux line ends: each line a line of its own, to the end."""
    pairs = [("Зоря над річкою", "Зоря над річкоюю"), ("Ясне небо", "Ясне небоо")]
    text = "".join(f"{c}\n{f}\n" for c, f in pairs).encode("cp1251")
    p = session.start({"correct1.txt": text}).wait_window()
    run_to_end(p, pairs)


def special_task(session, make):
    """Start on a task file that is not a regular file: the message of a task file that cannot
    be opened comes at once, and Enter ends the program with exit code 255."""
    p = session.start({}).wait_window()
    made = make(os.path.join(p.folder, "correct1.txt"))
    try:
        p.click("But1st")
        p.wait_showing("ButStart")
        clicked = time.monotonic()
        p.click("ButStart")
        answer_message_box(p, "Не могу открыть файл задания correct1.txt", "Error!")
        print(f"message box {time.monotonic() - clicked:.2f} s after Start")
        check_equal(p.exit_code(), 255, "exit code after a task file that is not a file")
    finally:
        if made is not None:
            made.close()


@scenario
def fifo_task(session):
    """A FIFO as the task file, with no writer: opening it for reading would wait for good."""
    special_task(session, lambda path: os.mkfifo(path))


@scenario
def dev_zero_task(session):
    """A link to /dev/zero as the task file: its text would never end."""
    special_task(session, lambda path: os.symlink("/dev/zero", path))


@scenario
def socket_task(session):
    """A listening Unix socket as the task file."""
    def make(path):
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.bind(path)
        s.listen(1)
        return s

    special_task(session, make)


if __name__ == "__main__":
    sys.exit(scenarios.main())
