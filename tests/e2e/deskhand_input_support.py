"""Shared pieces of deskhand's end-to-end tests: the daemon behind its pipes, the GTK windows
that report what reaches them (on X and on Wayland), requests and their decoded answers,
independent views of the desktop (xdotool, xmodmap, AT-SPI), and the test case that shares one
X desktop and one daemon among its tests.
"""

import base64
import io
import json
import os
import queue
import signal
import subprocess
import sys
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from desktop import DEBIAN_PYTHON, Desktop  # noqa: E402

INPUT_APP = os.path.join(HERE, "deskhand_input_app.py")
WAYLAND_INPUT_APP = os.path.join(HERE, "wayland_input_app.py")
OK = '{"ok":true}'


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def _pump(stream, lines):
    for raw in iter(stream.readline, b""):
        lines.put(raw)
    lines.put(None)


class Deskhand:
    """The daemon on its pipes: `ask` sends one request line and returns the response line."""

    def __init__(self, binary, env):
        self.proc = subprocess.Popen([binary], env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self._lines = queue.Queue()
        self._stderr = []
        threading.Thread(target=_pump, args=(self.proc.stdout, self._lines), daemon=True).start()
        threading.Thread(target=lambda: self._stderr.append(self.proc.stderr.read()),
                         daemon=True).start()

    def send(self, request):
        self.proc.stdin.write(request.encode() + b"\n")
        self.proc.stdin.flush()

    def read(self, timeout=10):
        try:
            raw = self._lines.get(timeout=timeout)
        except queue.Empty:
            raise Failure(f"no response within {timeout}s")
        check(raw is not None, "deskhand closed its output")
        check(raw.endswith(b"\n"), f"response without line feed: {raw!r}")
        return raw[:-1].decode()

    def ask(self, request, timeout=10):
        self.send(request)
        return self.read(timeout)

    def expect(self, request, response, timeout=10):
        got = self.ask(request, timeout)
        check(got == response, f"{request} answered {got!r}, expected {response!r}")

    def finish(self, timeout=10):
        """Ends the input; returns (exit status, everything written to standard error)."""
        self.proc.stdin.close()
        status = self.proc.wait(timeout=timeout)
        extra = self._lines.get(timeout=timeout)
        check(extra is None, f"unexpected output after the last request: {extra!r}")
        deadline = time.monotonic() + timeout
        while not self._stderr and time.monotonic() < deadline:
            time.sleep(0.01)
        return status, b"".join(self._stderr)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


class ReportingWindow:
    """A GTK window of ours that reports, one JSON object per line, what reaches it (see
    gtk_input_report.py), started on a desktop with a pipe for its commands."""

    def __init__(self, desk, argv):
        self.proc = desk.spawn(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self._lines = queue.Queue()
        threading.Thread(target=_pump, args=(self.proc.stdout, self._lines), daemon=True).start()
        self.wait_for(lambda m: m.get("mapped"), timeout=20)

    def command(self, text):
        self.proc.stdin.write(text.encode() + b"\n")
        self.proc.stdin.flush()

    def next(self, timeout):
        try:
            raw = self._lines.get(timeout=max(0.0, timeout))
        except queue.Empty:
            return None
        check(raw is not None, "the input window ended")
        return json.loads(raw)

    def wait_for(self, predicate, timeout=5):
        """Returns the first report that satisfies `predicate`, dropping the ones before it."""
        deadline = time.monotonic() + timeout
        seen = []
        while True:
            message = self.next(max(0.0, deadline - time.monotonic()))
            if message is None:
                raise Failure(f"no matching report within {timeout}s; saw {seen[-12:]}")
            if predicate(message):
                return message
            seen.append(message)

    def collect(self, quiet=0.4, limit=5):
        """Every report until none came for `quiet` seconds."""
        messages = []
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            message = self.next(quiet)
            if message is None:
                break
            messages.append(message)
        return messages

    def gather(self, key, count, timeout=5, quiet=0.25):
        """Reports holding `key` until `count` came (then any more within `quiet` seconds)."""
        found = []
        deadline = time.monotonic() + timeout
        while len(found) < count:
            message = self.next(max(0.0, deadline - time.monotonic()))
            if message is None:
                raise Failure(f"{len(found)} of {count} {key} reports within {timeout}s: {found}")
            if key in message:
                found.append(message)
        found += [m for m in self.collect(quiet=quiet) if key in m]
        return found

    def drain(self):
        while self.next(0) is not None:
            pass

    def geometry(self):
        self.command("geometry")
        return self.wait_for(lambda m: "geometry" in m)["geometry"]


class InputApp(ReportingWindow):
    """The reporting window of the X tests (deskhand_input_app.py): two fields and a pad, boxes
    in root coordinates."""

    def __init__(self, desk):
        super().__init__(desk, [DEBIAN_PYTHON, INPUT_APP])
        desk.wait_window(self.proc.pid)
        self.boxes = self.geometry()

    def center(self, name):
        x, y, w, h = self.boxes[name]
        return x + w // 2, y + h // 2

    def focused(self):
        self.command("focus")
        return self.wait_for(lambda m: "focused" in m)["focused"]

    def texts(self):
        self.command("texts")
        return self.wait_for(lambda m: "texts" in m)["texts"]


class WaylandInputApp(ReportingWindow):
    """The reporting window of the Wayland tests (wayland_input_app.py): a field over a pad of
    one colour, boxes in surface coordinates (no Wayland client knows where its window is)."""

    def __init__(self, desk, colour, monitor=None):
        hex_colour = "%02x%02x%02x" % colour
        # With a monitor (GDK's number) the window fills it, full screen.
        extra = [] if monitor is None else [str(monitor)]
        super().__init__(desk, [DEBIAN_PYTHON, WAYLAND_INPUT_APP, "#" + hex_colour,
                                "deskhand-test-" + hex_colour] + extra)
        self.boxes = self.geometry()
        # Where the window's surface lies in the compositor's layout, once the test knows it.
        self.origin = (0, 0)

    def layout_point(self, name, dx=None, dy=None):
        """A point of a widget in layout coordinates (its centre unless dx, dy are given)."""
        x, y, w, h = self.boxes[name]
        return (self.origin[0] + x + (w / 2 if dx is None else dx),
                self.origin[1] + y + (h / 2 if dy is None else dy))

    def focus_field(self, daemon):
        """Clicks into the text field and lets the focus settle."""
        x, y = self.layout_point("field")
        self.drain()
        daemon.expect(request(action="click", x=x, y=y), OK)
        time.sleep(0.3)


class WaylandInputChecks:
    """Checks that every Wayland backend passes, mixed into a DaemonOnDesktop whose `apps` hold a
    WaylandInputApp under "blue"."""

    def check_click_lands_with_its_fractions(self, app):
        """A click at a fractional point of the app's pad: pressed there, released, and the
        cursor position where it was put. Returns the point."""
        daemon = self.daemon
        app.drain()
        x, y = app.layout_point("pad", dx=100.5, dy=110.25)
        daemon.expect(request(action="click", x=x, y=y), OK)
        press = app.wait_for(lambda m: m.get("kind") == "press")
        check(press["button"] == 1, f"button {press}")
        px, py = app.boxes["pad"][:2]
        check(abs(press["x"] - (px + 100.5)) < 0.01 and abs(press["y"] - (py + 110.25)) < 0.01,
              f"pressed at {press}, expected pad offset (100.5, 110.25) from {app.boxes['pad']}")
        app.wait_for(lambda m: m.get("kind") == "release")
        position = ask_json(daemon, action="cursor_position")["data"]
        check(position == f"{int(x)},{int(y)}", f"cursor position {position} after a click at {x},{y}")
        return x, y

    def check_click_kinds(self, app, x, y):
        """Double, triple and right clicks, and a click with shift and ctrl held, at (x, y)."""
        daemon = self.daemon
        for kind in ("double", "triple"):
            app.drain()
            daemon.expect(request(action="click", x=x, y=y, clickType=kind), OK)
            app.wait_for(lambda m, k=kind: m.get("kind") == k, timeout=5)
        app.drain()
        daemon.expect(request(action="click", x=x, y=y, clickType="right"), OK)
        right = app.wait_for(lambda m: m.get("kind") == "press")
        check(right["button"] == 3, f"right click arrived as {right}")
        app.drain()
        daemon.expect(request(action="click", x=x, y=y, modifiers=["shift", "ctrl"]), OK)
        held = app.wait_for(lambda m: m.get("kind") == "press")
        check(held["state"] == (1 | 4), f"a click with shift and ctrl held arrived as {held}")

    def test_key_chord(self):
        daemon, app = self.daemon, self.apps["blue"]
        app.focus_field(daemon)
        app.drain()
        daemon.expect(request(action="key_press", keys=["ctrl", "alt", "k"]), OK)
        key = app.wait_for(lambda m: m.get("key") == "press" and m["name"] == "k")
        check(key["state"] == (4 | 8), f"ctrl+alt+k arrived with state {key['state']}")
        daemon.expect(request(action="key_press", keys=["shift", "f5"]), OK)
        key = app.wait_for(lambda m: m.get("key") == "press" and m["name"] == "F5")
        check(key["state"] == 1, f"shift+F5 arrived with state {key['state']}")

    def test_scroll_both_axes(self):
        daemon, app = self.daemon, self.apps["blue"]
        x, y = app.layout_point("pad")
        for direction, axis, sign in (("down", "dy", 1), ("up", "dy", -1),
                                      ("right", "dx", 1), ("left", "dx", -1)):
            app.drain()
            daemon.expect(request(action="scroll", x=x, y=y, direction=direction, amount=2), OK)
            scrolls = [m for m in app.collect() if "scroll" in m]
            moved = sum(m.get(axis, 0) for m in scrolls if m["scroll"] == "smooth")
            named = [m["scroll"] for m in scrolls if m["scroll"] != "smooth"]
            check(moved * sign > 0 or direction in named, f"scroll {direction} arrived as {scrolls}")


class VanishedCompositorChecks:
    """The compositor killed under a running daemon (mixed into a TestCase with a
    `desktop_class`): every request is still answered, a capture fails, and the daemon ends
    cleanly at the end of its input."""

    desktop_class = None

    def test_every_request_is_answered(self):
        with self.desktop_class() as desk:
            daemon = Deskhand(DaemonOnDesktop.binary, desk.env)
            try:
                daemon.expect(request(action="ping"), '{"ok":true,"data":"pong"}')
                os.kill(desk.server_pid, signal.SIGKILL)
                time.sleep(0.3)
                daemon.expect(request(action="click", x=10, y=10), OK, timeout=10)
                # The list may still come from the daemon's cache of the screen content.
                gone = ask_json(daemon, action="list_displays")
                check(gone.get("ok") is False or gone.get("data"), f"answered {gone}")
                shot = ask_json(daemon, action="screenshot", width=64, height=36)
                check(shot.get("ok") is False, f"answered {shot}")
                status, stderr = daemon.finish()
                check(status == 0, f"exit status {status}")
                check(stderr == b"", f"deskhand wrote to standard error: {stderr[:300]!r}")
            finally:
                daemon.kill()


def request(**fields):
    """One request line."""
    return json.dumps(fields, ensure_ascii=False)


def ask_json(daemon, **fields):
    """Sends one request and returns its decoded response."""
    return json.loads(daemon.ask(request(**fields), timeout=15))


def picture(response):
    """The image of a successful screenshot response."""
    from PIL import Image  # only the screenshot tests need Pillow
    check(response.get("ok") is True, f"capture failed: {response}")
    return Image.open(io.BytesIO(base64.b64decode(response["data"]))).convert("RGB")


def near(pixel, colour, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def accessible_text(desk, pid):
    """The text of the first text field of `pid`, read through AT-SPI."""
    script = (
        "import json, sys\n"
        "import pyatspi\n"
        "pid = int(sys.argv[1])\n"
        "def walk(node, depth=0):\n"
        "    if node is None or depth > 30:\n"
        "        return None\n"
        "    if node.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY):\n"
        "        t = node.queryText()\n"
        "        return t.getText(0, t.characterCount)\n"
        "    for child in node:\n"
        "        found = walk(child, depth + 1)\n"
        "        if found is not None:\n"
        "            return found\n"
        "    return None\n"
        "for app in pyatspi.Registry.getDesktop(0):\n"
        "    if app is not None and app.get_process_id() == pid:\n"
        "        print(json.dumps(walk(app)))\n"
        "        break\n")
    r = desk.run([DEBIAN_PYTHON, "-c", script, str(pid)], timeout=20)
    check(r.returncode == 0 and r.stdout.strip(), f"AT-SPI read failed: {r.stderr[-400:]}")
    return json.loads(r.stdout)


def wait_accessible_text(desk, pid, expected, timeout=8):
    """The field's text once it is `expected`, or as it is when `timeout` has passed."""
    deadline = time.monotonic() + timeout
    while True:
        got = accessible_text(desk, pid)
        if got == expected or time.monotonic() > deadline:
            return got
        time.sleep(0.2)


def pointer(desk):
    """The pointer position as xdotool sees it."""
    out = desk.run(["xdotool", "getmouselocation", "--shell"], check=True).stdout
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(values["X"]), int(values["Y"])


def keymap(desk):
    return desk.run(["xmodmap", "-pke"], check=True).stdout


class DaemonOnDesktop(unittest.TestCase):
    """One desktop and one daemon for all tests of the class (`self.desk`, `self.daemon`; the
    reporting window as `self.app` unless `set_up_desktop` is overridden). After the last test
    the daemon's input ends: it must exit with status 0, write nothing to standard error and,
    on X, leave the keyboard map as it found it."""

    binary = None  # the deskhand under test, set by the test program from its command line
    desktop_class = Desktop
    desktop_options = {}

    @classmethod
    def set_up_desktop(cls):
        cls.app = InputApp(cls.desk)

    @classmethod
    def keyboard_map(cls):
        """The keyboard map as the display server sees it, where one can be read (X)."""
        return keymap(cls.desk) if isinstance(cls.desk, Desktop) else None

    @classmethod
    def setUpClass(cls):
        cls.desk = cls.desktop_class(**cls.desktop_options)
        cls.desk.start()
        try:
            cls.set_up_desktop()
            cls.keymap_before = cls.keyboard_map()
            cls.daemon = Deskhand(cls.binary, cls.desk.env)
        except BaseException:
            cls.desk.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        try:
            status, stderr = cls.daemon.finish()
            check(status == 0, f"exit status {status}")
            check(stderr == b"", f"deskhand wrote to standard error: {stderr[:300]!r}")
            check(cls.keyboard_map() == cls.keymap_before, "keymap differs after the daemon ended")
        finally:
            cls.daemon.kill()
            cls.desk.stop()
