#!/usr/bin/env python3
"""Checks the bundled task files tasks/correct1.txt .. correct4.txt.

Each file is Windows-1251 text of line pairs (correct line, then the faulty
copy), every line ending in CR LF. The trainer stops at the first empty line,
so a stray blank line would silently cut an exercise short; this script
catches that and the other slips a hand-edited file is prone to.

Usage: scripts/check-tasks.py [TASK_DIR]   (default: tasks/ beside scripts/)
Exit code 0 when all four files pass, 1 otherwise.
"""

import pathlib
import sys

MIN_PAIRS, MAX_PAIRS = 10, 20
MIN_LEN, MAX_LEN = 40, 90
# "One or a few" errors per line; more turns the drill into retyping.
MAX_EDITS = 5
# Characters cp1251 can hold but that do not belong in the correct Ukrainian
# line: typographic apostrophes/quotes (the ASCII ' is the house style) and
# Russian-only letters.
FOREIGN = set("\u2019\u2018\u02bc\u201c\u201d\u201e\u044b\u044d\u044a\u0451"
              "\u042b\u042d\u042a\u0401")

KIND_NAMES = {
    1: "Вилучити зайвий",
    2: "Вставити пропущений",
    3: "Замінити неправильний",
    4: "Виправити помилки",
}


def is_subsequence(short, long):
    it = iter(long)
    return all(ch in it for ch in short)


def edit_distance(a, b):
    prev = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        cur = [i]
        for j, cb in enumerate(b, 1):
            cur.append(min(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (ca != cb)))
        prev = cur
    return prev[-1]


def trainer_lines(text):
    """Splits as the trainer reads: a line ends at CR, one LF right after it
    belongs to the terminator, a bare LF stays inside the line. Yields
    (line, terminator) with terminator "" for an unterminated last line."""
    pos = 0
    while pos < len(text):
        cr = text.find("\r", pos)
        if cr < 0:
            yield text[pos:], ""
            return
        end = cr + 2 if text.startswith("\n", cr + 1) else cr + 1
        yield text[pos:cr], text[cr:end]
        pos = end


def kind_error(kind, correct, faulty):
    """Why the faulty line does not fit the exercise kind, or None."""
    if kind == 1:
        if len(faulty) <= len(correct) or not is_subsequence(correct, faulty):
            return "faulty line must be the correct one plus extra characters"
    elif kind == 2:
        if len(faulty) >= len(correct) or not is_subsequence(faulty, correct):
            return "faulty line must be the correct one minus some characters"
    elif kind == 3:
        if len(faulty) != len(correct):
            return "faulty line must have the same length (substitutions only)"
    return None


def check_file(path, kind):
    errors = []
    try:
        raw = path.read_bytes()
    except OSError as e:
        return [f"cannot read: {e}"], 0
    if b"\x1a" in raw:
        # The reader stops at Ctrl-Z; anything after it would be lost.
        errors.append("contains byte 26 (Ctrl-Z)")
    try:
        text = raw.decode("cp1251", errors="strict")
    except UnicodeDecodeError as e:
        return [f"not valid Windows-1251: {e}"], 0
    lines = []
    for n, (line, end) in enumerate(trainer_lines(text), 1):
        lines.append(line)
        if end == "":
            errors.append(f"line {n}: no CR LF at the end")
        elif end != "\r\n":
            errors.append(f"line {n}: ends with a bare CR, not CR LF")
        if "\n" in line:
            errors.append(f"line {n}: bare LF inside the line")
        if line == "":
            errors.append(f"line {n}: empty line would end the exercise early")
        if line != line.strip():
            errors.append(f"line {n}: leading or trailing blank")
    if len(lines) % 2:
        errors.append(f"odd number of lines ({len(lines)}): last pair has no faulty line")
    pairs = len(lines) // 2
    if not MIN_PAIRS <= pairs <= MAX_PAIRS:
        errors.append(f"{pairs} pairs, expected {MIN_PAIRS}..{MAX_PAIRS}")
    corrects = set()
    for p in range(pairs):
        n = 2 * p + 1
        correct, faulty = lines[n - 1], lines[n]
        where = f"pair {p + 1} (lines {n}-{n + 1})"
        if not MIN_LEN <= len(correct) <= MAX_LEN:
            errors.append(f"{where}: correct line has {len(correct)} characters, "
                          f"expected {MIN_LEN}..{MAX_LEN}")
        bad = sorted(set(correct) & FOREIGN)
        if bad:
            errors.append(f"{where}: correct line contains {' '.join(map(repr, bad))}")
        if correct in corrects:
            errors.append(f"{where}: correct line repeats an earlier one")
        corrects.add(correct)
        if faulty == correct:
            errors.append(f"{where}: faulty line equals the correct line")
            continue
        why = kind_error(kind, correct, faulty)
        if why:
            errors.append(f"{where}: {why}")
        dist = edit_distance(correct, faulty)
        if dist > MAX_EDITS:
            errors.append(f"{where}: {dist} edits, at most {MAX_EDITS} expected")
    return errors, pairs


def main(argv):
    task_dir = (pathlib.Path(argv[1]) if len(argv) > 1
                else pathlib.Path(__file__).resolve().parent.parent / "tasks")
    failed = False
    for kind, name in KIND_NAMES.items():
        path = task_dir / f"correct{kind}.txt"
        errors, pairs = check_file(path, kind)
        if errors:
            failed = True
            print(f"{path.name} ({name}): FAIL")
            for e in errors:
                print(f"  {e}")
        else:
            print(f"{path.name} ({name}): ok, {pairs} pairs")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
