"""The X server of a session and input through it: a private Xvfb on a free display, keys and
text typed with xdotool and setxkbmap, windows found by caption, the clipboards through xclip,
and what no command-line tool does without a window manager through python3-xlib.

XServer is a part of Session (session.py): it reads self.root, self.env and self._log there."""

import os
import re
import select
import subprocess

from waiting import START_TIMEOUT, STEP_TIMEOUT, check, wait_until


class X11:
    def __init__(self, display_name):
        from Xlib import display
        self.connection = display.Display(display_name)

    def close(self):
        self.connection.close()

    def request_close(self, window):
        """What a window manager's close box does: WM_DELETE_WINDOW to the window."""
        from Xlib import X
        from Xlib.protocol import event
        c = self.connection
        target = c.create_resource_object("window", window)
        target.send_event(event.ClientMessage(
            window=target, client_type=c.intern_atom("WM_PROTOCOLS"),
            data=(32, [c.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0])))
        # A round trip, so that the server has the event before anything goes on.
        c.sync()

    def viewable(self, window):
        """Whether a window is on screen (mapped, its parents too), as one round trip: no
        process to start, so that a poll keeps pace with a loaded machine."""
        from Xlib import X, error
        try:
            target = self.connection.create_resource_object("window", window)
            return target.get_attributes().map_state == X.IsViewable
        except error.BadWindow:
            return False

    def pixel(self, x, y):
        """The colour on screen at (x, y), as (red, green, blue)."""
        return self.pixels(x, y, 1, 1)[0]

    def pixels(self, x, y, width, height):
        """The colours on screen in a rectangle, row by row, each as (red, green, blue)."""
        from Xlib import X
        c = self.connection
        image = c.screen().root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        # A 24-bit server keeps a pixel in 32 bits, blue in the lowest byte.
        check(len(image.data) == 4 * width * height, "the screen is not 32 bits a pixel")
        order = "little" if c.display.info.image_byte_order == X.LSBFirst else "big"
        values = [int.from_bytes(image.data[i:i + 4], order)
                  for i in range(0, len(image.data), 4)]
        return [((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF) for v in values]


class XServer:
    """The session's X server and the input a person gives through it."""

    def _start_xvfb(self):
        # -displayfd: the server takes a free display and writes its number once it accepts
        # connections.
        read_end, write_end = os.pipe()
        try:
            with self._log("xvfb.log") as log:
                self.xvfb = subprocess.Popen(
                    ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp", "-noreset"],
                    pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=log,
                    start_new_session=True)
        finally:
            os.close(write_end)
        try:
            wait_until(lambda: check(self.xvfb.poll() is None, "Xvfb ended") or
                       select.select([read_end], [], [], 0)[0], "Xvfb's display number",
                       timeout=START_TIMEOUT)
            number = os.read(read_end, 64).decode().strip()
        finally:
            os.close(read_end)
        check(number.isdigit(), f"Xvfb's display number reads {number!r}")
        self.display = ":" + number

    def run(self, *args, **kw):
        return subprocess.run(list(args), env=self.env, check=True, capture_output=True,
                              text=True, timeout=STEP_TIMEOUT, **kw)

    def xdotool(self, *args):
        return self.run("xdotool", *[str(a) for a in args]).stdout

    def set_layout(self, layout):
        self.run("setxkbmap", "-layout", layout)
        self.layout = layout

    def key(self, *names, delay=30):
        self.xdotool("key", "--delay", delay, *names)

    _RUSSIAN_ONLY = set("ЁЫЭЪёыэъ")
    _UKRAINIAN_ONLY = set("ҐЄІЇґєії")

    def _layouts_with(self, c):
        """The layouts used here that have a key for c, the one to switch to first."""
        if c in " 0123456789":
            return ["us", "ua", "ru"]
        if c.isascii():
            return ["us"]
        if c in self._RUSSIAN_ONLY:
            return ["ru"]
        if c in self._UKRAINIAN_ONLY:
            return ["ua"]
        return ["ua", "ru"]

    def type_text(self, text, delay=20):
        """Types text on the keyboard, switching to a layout that has each character.

        xdotool can type a character that no key of the layout gives only by remapping a spare
        key for it, and a program may take that key before it has heard of the new mapping: so
        Cyrillic is typed with a Cyrillic layout in place, Latin with us."""
        chunk = ""
        for c in text:
            layouts = self._layouts_with(c)
            if self.layout not in layouts:
                if chunk:
                    self.xdotool("type", "--delay", delay, "--", chunk)
                    chunk = ""
                self.set_layout(layouts[0])
            chunk += c
        if chunk:
            self.xdotool("type", "--delay", delay, "--", chunk)

    @staticmethod
    def _pattern(caption):
        # xdotool takes a POSIX extended regular expression.
        return "^" + re.sub(r"([.\[\]{}()\\*+?^$|])", r"\\\1", caption) + "$"

    def window_id(self, caption, timeout=START_TIMEOUT):
        def search():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                    self._pattern(caption)],
                                   env=self.env, capture_output=True, text=True)
            ids = found.stdout.split()
            return int(ids[0]) if found.returncode == 0 and ids else None

        return wait_until(search, f"the window {caption!r}", timeout=timeout)

    def window_visible(self, caption):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                self._pattern(caption)], env=self.env, capture_output=True)
        return found.returncode == 0 and bool(found.stdout.split())

    # -- clipboard

    def clipboard(self, selection="clipboard"):
        """The text a paste would give now, or None when no program offers any."""
        out = subprocess.run(["xclip", "-o", "-selection", selection], env=self.env,
                             capture_output=True, timeout=STEP_TIMEOUT)
        if out.returncode != 0:
            return None
        return out.stdout.decode("utf-8", "replace")

    def set_clipboard(self, text, selection="clipboard", confirm=True):
        """Another program copies text: xclip holds it until someone else takes the selection,
        and then ends. -quiet keeps xclip in the foreground, so that it stays ours to end.

        confirm: wait until a paste gives the text."""
        server = subprocess.Popen(["xclip", "-quiet", "-i", "-selection", selection],
                                  env=self.env, stdin=subprocess.PIPE,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.helpers.append(server)
        server.stdin.write(text.encode())
        server.stdin.close()
        if confirm:
            wait_until(lambda: self.clipboard(selection) == text, f"{text!r} on the {selection}")
        return server
