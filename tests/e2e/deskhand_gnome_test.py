"""deskhand on GNOME: a headless mutter with two monitors side by side, PipeWire, and GTK windows
on Wayland that fill one monitor each and report what reaches them.

The daemon is started with the session's environment only (WAYLAND_DISPLAY set, no X display,
mutter's services on the session bus), so it must choose its GNOME backend by itself. Checked:
the display list; pointer positions with fractions and clicks on both monitors; Unicode text
(through the clipboard where the keyboard layout has no key) read back through AT-SPI, then
deleted with ctrl+a and BackSpace, and the clipboard's earlier text back in place; a key chord;
scrolling on both axes; a screenshot of each monitor checked by pixel after a visible change;
regions; a held key let go when the daemon is terminated; uiprobe's frontmost application after
a click into each window; a stopped and a vanished compositor.

Usage: deskhand_gnome_test.py path/to/deskhand path/to/uiprobe
"""

import json
import os
import signal
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from deskhand_input_support import (OK, DaemonOnDesktop, Deskhand, VanishedCompositorChecks,  # noqa: E402
                                    WaylandInputApp, WaylandInputChecks, ask_json, check, near,
                                    picture, request, wait_accessible_text)
from desktop import limit_run_time  # noqa: E402
from mutter_desktop import MONITORS, MutterDesktop, installed  # noqa: E402

RED = (224, 16, 16)
BLUE = (16, 48, 224)
GREEN = (16, 224, 16)
TYPED = "Grüße, 世界 👋"
UIPROBE = []  # the uiprobe under test, from the command line


class MonitorApp(WaylandInputApp):
    """A reporting window filling one monitor (GDK's number), with that monitor's layout
    rectangle."""

    def __init__(self, desk, colour, monitor):
        super().__init__(desk, colour, monitor=monitor)
        self.monitor = self.wait_for(lambda m: m.get("fullscreen"), timeout=20)["fullscreen"]
        time.sleep(0.3)  # the full-screen size settles after its configure
        self.boxes = self.geometry()
        self.origin = self.monitor[:2]


@unittest.skipUnless(installed(), "mutter, PipeWire or WirePlumber is not installed")
class DeskhandOnMutter(WaylandInputChecks, DaemonOnDesktop):
    """One mutter, two reporting windows (red on the first monitor, blue on the second) and one
    daemon for all tests."""

    desktop_class = MutterDesktop

    @classmethod
    def set_up_desktop(cls):
        cls.apps = {"red": MonitorApp(cls.desk, RED, 0), "blue": MonitorApp(cls.desk, BLUE, 1)}
        by_origin = sorted(cls.apps.values(), key=lambda a: a.monitor[0])
        check([a.monitor for a in by_origin] == [[x, y, w, h] for _, w, h, x, y in MONITORS],
              f"windows fill {[a.monitor for a in by_origin]}")
        for app in cls.apps.values():
            cls.desk.wait_accessible(app.proc.pid)

    def test_lists_both_monitors_with_stable_ids(self):
        daemon = self.daemon
        first = json.loads(ask_json(daemon, action="list_displays")["data"])
        listed = [(d["originX"], d["originY"], d["width"], d["height"]) for d in first]
        check(sorted(listed) == sorted((x, y, w, h) for _, w, h, x, y in MONITORS), f"displays: {first}")
        check(listed[0][:2] == (0, 0), "the monitor at the origin comes first")
        again = json.loads(ask_json(daemon, action="list_displays")["data"])
        check([d["id"] for d in again] == [d["id"] for d in first], "ids changed between queries")

    def test_pointer_position_and_clicks_on_both_monitors(self):
        for app in (self.apps["red"], self.apps["blue"]):
            x, y = self.check_click_lands_with_its_fractions(app)
        self.check_click_kinds(self.apps["blue"], x, y)

    def test_typing_reads_back_exactly_and_the_clipboard_comes_back(self):
        desk, daemon = self.desk, self.daemon
        app = self.apps["red"]
        app.focus_field(daemon)
        # The clipboard holds text of the application's before the typing.
        daemon.expect(request(action="type", text="kept"), OK)
        for keys in (["ctrl", "a"], ["ctrl", "c"], ["backspace"]):
            daemon.expect(request(action="key_press", keys=keys), OK)
        check(wait_accessible_text(desk, app.proc.pid, "") == "", "field not emptied")

        daemon.expect(request(action="type", text=TYPED), OK)
        got = wait_accessible_text(desk, app.proc.pid, TYPED)
        check(got == TYPED, f"typed {TYPED!r}, read back {got!r}")
        daemon.expect(request(action="key_press", keys=["ctrl", "a"]), OK)
        daemon.expect(request(action="key_press", keys=["backspace"]), OK)
        got = wait_accessible_text(desk, app.proc.pid, "")
        check(got == "", f"ctrl+a, BackSpace left {got!r}")

        daemon.expect(request(action="key_press", keys=["ctrl", "v"]), OK)
        got = wait_accessible_text(desk, app.proc.pid, "kept")
        check(got == "kept", f"the clipboard held {got!r} after the typing, not the earlier text")
        daemon.expect(request(action="key_press", keys=["ctrl", "a"]), OK)
        daemon.expect(request(action="key_press", keys=["backspace"]), OK)

    def test_screenshot_of_each_monitor_after_a_visible_change(self):
        daemon = self.daemon
        displays = sorted(json.loads(ask_json(daemon, action="list_displays")["data"]),
                          key=lambda d: d["originX"])
        apps = sorted(self.apps.values(), key=lambda a: a.monitor[0])
        for display, app in zip(displays, apps):
            _, pad_y, _, pad_h = app.boxes["pad"]
            spot = (display["width"] // 2, pad_y + pad_h // 2)
            colour = RED if app is self.apps["red"] else BLUE
            image = picture(ask_json(daemon, action="screenshot", displayId=display["id"],
                                     width=display["width"], height=display["height"]))
            check(image.size == (display["width"], display["height"]), f"size {image.size}")
            check(near(image.getpixel(spot), colour),
                  f"display at {display['originX']}: {image.getpixel(spot)}, expected {colour}")
            app.command("green")
            app.wait_for(lambda m: m.get("painted"))
            # The streams send a frame when the picture changed: wait for it to arrive.
            deadline = time.monotonic() + 5
            while True:
                image = picture(ask_json(daemon, action="screenshot", displayId=display["id"],
                                         width=display["width"], height=display["height"]))
                if near(image.getpixel(spot), GREEN) or time.monotonic() > deadline:
                    break
                time.sleep(0.1)
            check(near(image.getpixel(spot), GREEN),
                  f"display at {display['originX']} after the change: {image.getpixel(spot)}")

    def test_regions(self):
        daemon = self.daemon
        # Centred on the second monitor: taken from its left edge at the region's size.
        image = picture(ask_json(daemon, action="screenshot_region",
                                 regionX=1180, regionY=500, regionW=300, regionH=100))
        check(image.size == (300, 100), f"size {image.size}")
        check(not near(image.getpixel((150, 50)), RED), f"straddling region {image.getpixel((150, 50))}")
        # Centred on the first monitor: cut at its right edge.
        image = picture(ask_json(daemon, action="screenshot_region",
                                 regionX=1100, regionY=500, regionW=300, regionH=100))
        check(image.size == (180, 100), f"size {image.size}")

    def test_uiprobe_names_the_window_clicked_last_frontmost(self):
        desk, daemon = self.desk, self.daemon
        for app in (self.apps["red"], self.apps["blue"]):
            app.focus_field(daemon)
            r = subprocess.run([UIPROBE[0]], env=desk.env, capture_output=True, timeout=20)
            check(r.returncode == 0 and r.stderr == b"", f"uiprobe exit {r.returncode}: {r.stderr[:300]!r}")
            front = json.loads(r.stdout)["app"]
            check(front["pid"] == app.proc.pid, f"frontmost {front}, expected pid {app.proc.pid}")

    def test_termination_lets_go_of_a_held_key(self):
        app = self.apps["blue"]
        app.focus_field(self.daemon)
        # A daemon of its own, ended by SIGTERM in the middle of a hold. (mutter also lets go of
        # what a session held when its bus connection ends: even SIGKILL leaves nothing held.)
        daemon = Deskhand(DaemonOnDesktop.binary, self.desk.env)
        try:
            daemon.expect(request(action="ping"), '{"ok":true,"data":"pong"}')
            app.drain()
            daemon.send(request(action="hold_key", keys=["down"], durationMs=5000))
            app.wait_for(lambda m: m.get("key") == "press" and m["name"] == "Down")
            time.sleep(0.8)  # long enough for the application's key repeat to start
            daemon.proc.send_signal(signal.SIGTERM)
            daemon.proc.wait(timeout=5)
            time.sleep(0.3)
            app.drain()
            repeats = [m for m in app.collect(quiet=1.0) if m.get("name") == "Down"]
            check(not repeats, f"Down still held after the daemon ended: {len(repeats)} repeats")
        finally:
            daemon.kill()

    def test_stopped_compositor_never_hangs(self):
        desk, daemon = self.desk, self.daemon
        pid = desk.server_pid
        os.kill(pid, signal.SIGSTOP)
        try:
            started = time.monotonic()
            daemon.expect(request(action="click", x=100, y=100), OK, timeout=10)
            # One unanswered call, not one per character.
            daemon.expect(request(action="type", text="abcdefghijklmnopqrstuvwxyz ü"), OK, timeout=10)
            shot = ask_json(daemon, action="screenshot", width=64, height=36)
            check(shot.get("ok") is False or "data" in shot, f"screenshot of a stopped compositor: {shot}")
            daemon.expect(request(action="ping"), '{"ok":true,"data":"pong"}', timeout=10)
            check(time.monotonic() - started < 15, "requests waited past their deadlines")
        finally:
            os.kill(pid, signal.SIGCONT)
        time.sleep(1)
        image = picture(ask_json(daemon, action="screenshot", width=64, height=36))
        check(image.size == (64, 36), "captures resume once the compositor runs again")


@unittest.skipUnless(installed(), "mutter, PipeWire or WirePlumber is not installed")
class VanishedCompositor(VanishedCompositorChecks, unittest.TestCase):
    desktop_class = MutterDesktop



if __name__ == "__main__":
    DaemonOnDesktop.binary = sys.argv.pop(1)
    UIPROBE.append(sys.argv.pop(1))
    limit_run_time()
    unittest.main()
