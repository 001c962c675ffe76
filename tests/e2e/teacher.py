#!/usr/bin/python3
"""End-to-end scenarios of the teachers' window, lorvin-teacher, beside the trainer it publishes
for: a teacher's text becomes an exercise in the class folder, which a pupil's trainer then runs;
the class's journal read as a table, saved for a spreadsheet and as PDF.

    teacher.py --program PATH [--artifacts DIR] SCENARIO...
    teacher.py --list

PATH is the trainer; the teachers' window lies beside it, as installed. Same command line and
exit codes as scenarios.py, whose session runner this uses.
"""

import csv
import os
import shutil
import subprocess
import sys

import harness
import scenarios
from harness import check, check_equal, parse_results, stop_process, wait_until
from scenarios import choose_and_start, name_dialog_enter, scenario

CAPTION = "LORVIN — учителю"
# The class records' journal: four pupils' rows, a torn one among them.
JOURNAL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "teacher", "fixtures",
                       "journal.csv")
# Its rows in the results table, as the teachers' command prints them.
JOURNAL_ROWS = [
    ("ivan", "3", "1", "0", "—", "—", "—", "2026-09-06 11:00"),
    ("Олена Коваль (olena)", "1", "3", "2", "250", "250", "-50 (краще)", "2026-09-03 08:30"),
    ("Олена Коваль (olena)", "2", "1", "1", "400", "400", "—", "2026-09-03 09:00"),
    ("Петро Бондар (petro)", "1", "2", "2", "320", "350", "+30 (гірше)", "2026-09-05 10:00"),
]


class Teacher:
    """The teachers' window, run in the session with the settings given, read through AT-SPI."""

    def __init__(self, session, env):
        self.session = session
        self.index = len(session.programs) + 1
        self.log_path = os.path.join(session.root, f"teacher{self.index}.log")
        program = os.path.join(os.path.dirname(session.program_path), "lorvin-teacher")
        full_env = dict(session.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        full_env.update(env)
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen([program], cwd=session.root, env=full_env,
                                            stdin=subprocess.DEVNULL, stdout=log,
                                            stderr=subprocess.STDOUT)
        session.programs.append(self)
        desktop = session.Atspi.get_desktop(0)

        def application():
            check(self.process.poll() is None,
                  f"lorvin-teacher ended with exit code {self.process.poll()}")
            for i in range(desktop.get_child_count()):
                app = desktop.get_child_at_index(i)
                if app is not None and app.get_process_id() == self.process.pid:
                    screen = harness.Screen(session.Atspi, app)
                    if screen.window(CAPTION) is not None:
                        return screen
            return None

        self.screen = wait_until(application, "the teachers' window on the accessibility bus",
                                 timeout=harness.START_TIMEOUT)
        self.window = self.screen.window(CAPTION)
        self.window_id = session.window_id(CAPTION)

    def stop(self):
        stop_process(self.process)

    def close(self):
        """Closes the window by its close box; the program ends."""
        self.session.xlib.request_close(self.window_id)
        try:
            check_equal(self.process.wait(timeout=harness.STEP_TIMEOUT), 0,
                        "lorvin-teacher's exit code")
        except subprocess.TimeoutExpired:
            raise harness.TestFailure("lorvin-teacher did not end on its close box")

    def find(self, role, name):
        node = wait_until(lambda: self.screen.find(getattr(self.session.Atspi.Role, role),
                                                   name=name, root=self.window),
                          f"{role.lower()} {name!r} in the teachers' window")
        return node

    def click(self, node):
        x, y, w, h = self.screen.extents(node)
        self.session.xdotool("mousemove", x + w // 2, y + h // 2, "click", "1")

    def focus(self, node):
        """Moves the focus to a control with Tab, as a teacher at the keyboard does."""
        for _ in range(20):
            if self.screen.focused(node):
                return
            self.session.key("Tab")
        wait_until(lambda: self.screen.focused(node), f"the focus on {node.get_name()!r}")

    def paste(self, field_name, text):
        """Pastes text into a field, as copied from another program."""
        field = self.find("TEXT", field_name)
        self.session.set_clipboard(text)
        self.click(field)
        wait_until(lambda: self.screen.focused(field), f"the focus in {field_name!r}")
        self.session.key("ctrl+v")
        wait_until(lambda: self.screen.text(field) == text, f"the pasted text in {field_name!r}")

    def choose(self, item):
        """Chooses an item of a drop-down list by keyboard: the arrows move through it. A
        drop-down list is named by its choice: it is found by its items."""
        combo = self.find("LIST_ITEM", item).get_parent().get_parent()
        check_equal(combo.get_role(), self.session.Atspi.Role.COMBO_BOX, f"what holds {item!r}")
        self.focus(combo)
        for _ in range(10):
            if combo.get_name() == item:
                return
            before = combo.get_name()
            self.session.key("Down")
            wait_until(lambda: combo.get_name() != before, f"the choice to move on to {item!r}")
        check_equal(combo.get_name(), item, "the choice")

    def press(self, button_name):
        button = self.find("PUSH_BUTTON", button_name)
        wait_until(lambda: self.screen.enabled(button), f"the button {button_name!r} enabled")
        self.focus(button)
        self.session.key("space")

    def save_as(self, button_name, path):
        """Clicks a button that asks where to save, and names the file in the dialog by keyboard,
        as a teacher types it; waits for the file."""
        button = self.find("PUSH_BUTTON", button_name)
        wait_until(lambda: self.screen.enabled(button), f"the button {button_name!r} enabled")
        self.click(button)
        Role = self.session.Atspi.Role
        dialog = wait_until(lambda: next((w for w in self.screen.windows() if w is not None
                                          and w.get_role() == Role.DIALOG
                                          and self.screen.showing(w)), None),
                            f"the file dialog of {button_name!r}")
        field = wait_until(lambda: next((n for n in self.screen.find_all(Role.TEXT, dialog)
                                         if self.screen.focused(n)), None),
                           "the focus in the file dialog's name")
        self.session.key("ctrl+a")
        self.session.type_text(path)
        wait_until(lambda: self.screen.text(field) == path, f"{path!r} typed in the dialog")
        self.session.key("Return")
        wait_until(lambda: os.path.isfile(path), f"{path} written")
        wait_until(lambda: not self.screen.showing(dialog), "the file dialog to close")
        with open(path, "rb") as f:
            return f.read()

    def message_box(self):
        """The message box on screen: its text; answered with Enter (its default button)."""
        Role = self.session.Atspi.Role

        def box():
            for w in self.screen.windows():
                if w is not None and w.get_role() == Role.ALERT and self.screen.showing(w):
                    return w
            return None

        found = wait_until(box, "a message box of the teachers' window")
        texts = [n.get_name() for n in self.screen.find_all(Role.LABEL, found) if n.get_name()]
        self.session.key("Return")
        wait_until(lambda: box() is None, "the message box to close")
        return texts


def class_settings(session, folder):
    """System-wide settings that name the class folder, as an administrator writes them."""
    etc = os.path.join(session.root, "etc")
    os.makedirs(os.path.join(etc, "lorvin"), exist_ok=True)
    with open(os.path.join(etc, "lorvin", "lorvin.conf"), "w") as f:
        f.write(f'[class]\nfolder="{folder}"\n')
    home = os.path.join(session.root, "home")
    os.makedirs(home, exist_ok=True)
    return {"XDG_CONFIG_DIRS": etc, "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share")}


def task_pairs(data):
    """The pairs of a task file as the trainer reads it: Windows-1251, CR LF."""
    lines = data.decode("cp1251").split("\r\n")
    check_equal(lines[-1], "", "end of the task file")
    lines = lines[:-1]
    return list(zip(lines[0::2], lines[1::2]))


@scenario
def publish_exercise(session):
    """A paragraph pasted from a textbook becomes exercise 3 in the class folder, its faults
    made by the window; a pupil's trainer, open there already, runs it to the end and keeps the
    pupil's score in that folder's table."""
    pupil = session.start({}).wait_window()
    teacher = Teacher(session, class_settings(session, pupil.folder))
    text = ("Восени ліс одягається в золоте вбрання, а під ногами шелестить опале листя. Діти "
            "йдуть до школи стежкою вздовж річки.")
    teacher.paste("Текст вправи", text)
    teacher.choose("3 — Замінити неправильний")
    teacher.press("Зберегти як вправу 3")
    said = teacher.message_box()
    task = os.path.join(pupil.folder, "correct3.txt")
    check(any(task in t for t in said), f"the message names {task}: {said}")
    pairs = task_pairs(pupil.file("correct3.txt"))
    check_equal(" ".join(c for c, _ in pairs), text, "the correct lines saved")
    for correct, faulty in pairs:
        # A character replaced: as long as its line, and not the same.
        check(len(faulty) == len(correct) and faulty != correct,
              f"{faulty!r} is no copy of {correct!r} with characters replaced")

    teacher.close()

    # The pupil corrects each line by typing it anew.
    choose_and_start(pupil, "But3rd")
    for correct, faulty in pairs:
        pupil.wait_text("Edit1", correct)
        pupil.wait_text("Edit2", faulty)
        session.key("End", *["BackSpace"] * len(faulty))
        pupil.wait_text("Edit2", "")
        session.type_text(correct)
        pupil.wait_text("Edit2", correct)
        session.key("Return")
    name_dialog_enter(pupil, "Оля")
    pupil.wait_hidden("Edit1", "Edit2")
    check_equal(pupil.percent(), 100, "gauge at the end")
    check_equal(parse_results(pupil.file("res3.dat"))[0][0], "Оля", "the pupil's entry")


@scenario
def results_table(session):
    """After the lesson the teacher reads the class's journal as a table per pupil and exercise,
    saves it for a spreadsheet and as PDF, and prints it into a file through the print dialog;
    all of them read back hold the table's rows."""
    folder = os.path.join(session.root, "class")
    os.makedirs(folder)
    shutil.copy(JOURNAL, os.path.join(folder, "journal.csv"))
    teacher = Teacher(session, class_settings(session, folder))
    field = teacher.find("TEXT", "Текст вправи")
    teacher.click(field)
    wait_until(lambda: teacher.screen.focused(field), "the focus in the exercise's text")
    session.key("ctrl+Tab")
    table = teacher.find("TABLE", "Результати учнів")
    wait_until(lambda: teacher.screen.showing(table), "the results tab shown")
    wait_until(lambda: teacher.screen.rows(table) == JOURNAL_ROWS,
               f"the journal's rows in the table: {JOURNAL_ROWS}")
    check_equal(teacher.screen.column_header(table, 6), "Зміна", "the change's column")

    data = teacher.save_as("Зберегти для електронної таблиці…",
                           os.path.join(session.root, "results.csv"))
    rows = list(csv.reader(data.decode("utf-8").splitlines()))
    check_equal(rows[0][:6], ["Логін", "Повне ім'я", "Вправа", "Назва вправи", "Спроб",
                              "Завершено"], "the CSV's header")
    check_equal([r[:10] for r in rows[1:]],
                [["ivan", "", "3", "Замінити неправильний", "1", "0", "", "", "", ""],
                 ["olena", "Олена Коваль", "1", "Вилучити зайвий", "3", "2", "250", "300", "250",
                  "-50"],
                 ["olena", "Олена Коваль", "2", "Вставити пропущений", "1", "1", "400", "400",
                  "400", ""],
                 ["petro", "Петро Бондар", "1", "Вилучити зайвий", "2", "2", "320", "320", "350",
                  "30"]], "the CSV's rows")

    pdftotext = shutil.which("pdftotext")
    check(pdftotext is not None, "pdftotext is missing (scripts/install-deps.sh --with-tests)")

    def check_pdf(pdf):
        text = subprocess.run([pdftotext, "-layout", pdf, "-"], capture_output=True, check=True,
                              timeout=60).stdout.decode("utf-8")
        for words in ["Результати учнів", "Олена Коваль (olena)", "Петро Бондар (petro)",
                      "-50 (краще)", "+30 (гірше)", "2026-09-06 11:00"]:
            check(words in text, f"{words!r} in the text of {pdf}: {text}")

    pdf = os.path.join(session.root, "results.pdf")
    check(teacher.save_as("Зберегти як PDF…", pdf).startswith(b"%PDF-"), "a PDF file")
    check_pdf(pdf)

    # Printed through the system's print dialog, by keyboard, into a file: with no printer set
    # up, the dialog offers printing to PDF.
    printed = os.path.join(session.root, "printed.pdf")
    # With no window manager the closed file dialog hands the keyboard back to no window.
    teacher.click(table)
    wait_until(lambda: teacher.screen.focused(table), "the focus in the table")
    session.key("ctrl+p")
    Role = session.Atspi.Role
    dialog = wait_until(lambda: teacher.screen.window("Друкувати результати", Role.DIALOG),
                        "the print dialog")
    field = wait_until(lambda: teacher.screen.find(Role.TEXT, name="Вихідний файл:",
                                                   root=dialog), "the print dialog's file")
    teacher.focus(field)
    session.key("ctrl+a")
    session.type_text(printed)
    wait_until(lambda: teacher.screen.text(field) == printed, f"{printed!r} typed in the dialog")
    session.key("Return")
    wait_until(lambda: os.path.isfile(printed), f"{printed} printed")
    check_pdf(printed)
    teacher.close()


if __name__ == "__main__":
    sys.exit(scenarios.main())
