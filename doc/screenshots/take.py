#!/usr/bin/python3
"""Screenshots of the teachers' window, both tabs, at 1x and 2x scale, in the light theme and
under qt6ct's dark "darker" colours: a paragraph made into exercise 3, and the class records'
fixture journal with one row chosen. Through the end-to-end tests' harness, on a screen large
enough for the 2x window; one session a process, as libatspi wants.

    doc/screenshots/take.py BUILD/src/lorvin [OUT]

OUT is doc/screenshots by default; the images are quantized to 256 colours to stay small.
"""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))

TEXT = ("Восени ліс одягається в золоте вбрання, а під ногами шелестить опале листя. Діти йдуть "
        "до школи стежкою вздовж річки й рахують качок на воді. П’ять учнів пишуть диктант про "
        "осінь.")
DARKER = ("[Appearance]\ncolor_scheme_path=/usr/share/qt6ct/colors/darker.conf\n"
          "custom_palette=true\nstyle=Fusion\n")


def take(program, out, scale, theme):
    # The harness's Xvfb screen is too small for the 2x window.
    popen = subprocess.Popen

    class Popen(popen):
        def __init__(self, args, *a, **k):
            if args and args[0] == "Xvfb":
                args = [("2600x1800x24" if x == "1280x1024x24" else x) for x in args]
            super().__init__(args, *a, **k)

    subprocess.Popen = Popen
    import harness
    import teacher
    from waiting import wait_until

    def shot(session, window, name):
        geometry = dict(line.split("=") for line in session.run(
            "xdotool", "getwindowgeometry", "--shell", str(window)).stdout.split())
        raw = os.path.join(session.root, name + ".png")
        crop = f"{geometry['WIDTH']}x{geometry['HEIGHT']}+{geometry['X']}+{geometry['Y']}"
        subprocess.run(["import", "-window", "root", "-crop", crop, "+repage", raw],
                       env=session.env, check=True, timeout=60)
        subprocess.run(["convert", raw, "-strip", "+dither", "-colors", "256",
                        "PNG8:" + os.path.join(out, name + ".png")], check=True, timeout=60)

    with harness.Session(program, None, "screenshots") as session:
        folder = os.path.join(session.root, "class")
        os.makedirs(folder)
        shutil.copy(teacher.JOURNAL, os.path.join(folder, "journal.csv"))
        env = teacher.class_settings(session, folder)
        env["QT_SCALE_FACTOR"] = str(scale)
        if theme == "dark":
            os.makedirs(os.path.join(env["XDG_CONFIG_HOME"], "qt6ct"))
            with open(os.path.join(env["XDG_CONFIG_HOME"], "qt6ct", "qt6ct.conf"), "w") as f:
                f.write(DARKER)
            env.update(QT_QPA_PLATFORMTHEME="qt6ct", QT_STYLE_OVERRIDE="fusion")
        t = teacher.Teacher(session, env)
        t.paste("Текст вправи", TEXT)
        t.choose("3 — Замінити неправильний")
        pairs = t.find("LIST", "Пари, як їх побачить учень")
        wait_until(lambda: pairs.get_child_count() >= 3, "the pairs")
        subprocess.run(["sleep", "1"])  # the last paint; nothing to wait for on the bus
        shot(session, t.window_id, f"exercises-{scale}x-{theme}")
        x, y, w, h = t.screen.extents(t.find("PAGE_TAB", "Результати"))
        # The accessibility bus gives places in the window's own, unscaled pixels.
        session.xdotool("mousemove", (x + w // 2) * scale, (y + h // 2) * scale, "click", "1")
        table = t.find("TABLE", "Результати учнів")
        wait_until(lambda: t.screen.showing(table), "the results tab")
        t.focus(table)
        session.key("Down")
        subprocess.run(["sleep", "1"])
        shot(session, t.window_id, f"results-{scale}x-{theme}")
        t.stop()


def main():
    program = os.path.abspath(sys.argv[1])
    out = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else HERE)
    if len(sys.argv) > 4:
        take(program, out, int(sys.argv[3]), sys.argv[4])
        return 0
    for scale in (1, 2):
        for theme in ("light", "dark"):
            subprocess.run([sys.executable, __file__, program, out, str(scale), theme],
                           check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
