#!/usr/bin/env python3
"""lorvin-task results --csv and --html on the fixture journal: the CSV read back with Python's
csv module, the page parsed as HTML and as XML, with a chart for each pupil who completed a run,
and nothing fetched or run."""
import csv
import html.parser
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

program, fixture = sys.argv[1], sys.argv[2]
with tempfile.TemporaryDirectory() as folder:
    shutil.copy(fixture, os.path.join(folder, "journal.csv"))
    out_csv = os.path.join(folder, "out.csv")
    out_html = os.path.join(folder, "out.html")
    run = subprocess.run([program, "results", "--csv", out_csv, "--html", out_html, folder],
                         capture_output=True, timeout=60)
    assert run.returncode == 1, run  # the torn row

    with open(out_csv, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    expected = [
        ["Логін", "Повне ім'я", "Вправа", "Назва вправи", "Спроб", "Завершено", "Найкращий",
         "Перший", "Останній", "Зміна", "Остання спроба"],
        ["ivan", "", "3", "Замінити неправильний", "1", "0", "", "", "", "",
         "2026-09-06T11:00:00+03:00"],
        ["olena", "Олена Коваль", "1", "Вилучити зайвий", "3", "2", "250", "300", "250", "-50",
         "2026-09-03T08:30:00+03:00"],
        ["olena", "Олена Коваль", "2", "Вставити пропущений", "1", "1", "400", "400", "400", "",
         "2026-09-03T09:00:00+03:00"],
        ["petro", "Петро Бондар", "1", "Вилучити зайвий", "2", "2", "320", "320", "350", "30",
         "2026-09-05T10:00:00+03:00"],
    ]
    assert rows == expected, rows

    with open(out_html, encoding="utf-8") as f:
        page = f.read()

    class Check(html.parser.HTMLParser):
        def __init__(self):
            super().__init__()
            self.tags = []
            self.text = ""

        def handle_starttag(self, tag, attrs):
            self.tags.append(tag)
            for name, value in attrs:
                assert not (name in ("src", "href") and "//" in (value or "")), (tag, name, value)

        def handle_data(self, data):
            self.text += data

    check = Check()
    check.feed(page)
    check.close()
    assert "script" not in check.tags and "link" not in check.tags and "img" not in check.tags
    for words in ("Результати вправ", "Олена Коваль (olena)", "Петро Бондар (petro)", "ivan",
                  "-50 (краще)", "+30 (гірше)", "Завершених спроб немає."):
        assert words in check.text, words

    root = ET.fromstring(page.split("\n", 1)[1])  # well-formed, after the doctype
    h = "{http://www.w3.org/1999/xhtml}"
    s = "{http://www.w3.org/2000/svg}"
    assert root.get("lang") == "uk"
    sections = root.iter(h + "section")
    charts = {}
    for section in sections:
        name = section.find(h + "h2").text
        charts[name] = [len(svg.findall(s + "polyline")) for svg in section.iter(s + "svg")]
    assert charts == {"ivan": [], "Олена Коваль (olena)": [2], "Петро Бондар (petro)": [1]}, charts
    points = [p.get("points").split() for p in root.iter(s + "polyline")]
    assert [len(p) for p in points] == [2, 1, 2], points
print("results exports: CSV and page as expected")
