"""deskhand on a wlroots compositor: a headless sway with two outputs side by side, and GTK
windows on Wayland that report what reaches them.

The daemon is started with the sway session's environment only (WAYLAND_DISPLAY set, no X
display), so it must choose its wlroots backend by itself. Checked: the display list, pointer
positions with fractions and clicks (single, double, triple, right), Unicode text read back
through AT-SPI and then deleted with ctrl+a and BackSpace, a key chord, scrolling on both axes,
a screenshot of each output checked by pixel, regions (straddling the outputs), captures that
are to leave out an application, and a stopped and a vanished compositor.

Usage: deskhand_wayland_test.py path/to/deskhand
"""

import json
import os
import signal
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from deskhand_input_support import (OK, DaemonOnDesktop, VanishedCompositorChecks,  # noqa: E402
                                    WaylandInputApp, WaylandInputChecks, ask_json, check, near,
                                    picture, request, wait_accessible_text)
from desktop import limit_run_time  # noqa: E402
from sway_desktop import OUTPUTS, SwayDesktop  # noqa: E402

RED = (224, 16, 16)
BLUE = (16, 48, 224)
TYPED = "Grüße, 世界 👋 e\u0301"


class SwayApp(WaylandInputApp):
    """A reporting window on the output sway has focused, with its view's layout rectangle."""

    def __init__(self, desk, colour):
        super().__init__(desk, colour)
        desk.wait_view(self.proc.pid)
        time.sleep(0.3)  # the tiled size settles after the first configure
        self.view = desk.wait_view(self.proc.pid)
        self.boxes = self.geometry()
        self.origin = (self.view["rect"]["x"], self.view["rect"]["y"])


# -- tests ------------------------------------------------------------------------------------

class DeskhandOnSway(WaylandInputChecks, DaemonOnDesktop):
    """One sway, two reporting windows (red on the first output, blue on the second) and one
    daemon for all tests."""

    desktop_class = SwayDesktop

    @classmethod
    def set_up_desktop(cls):
        cls.apps = {"red": SwayApp(cls.desk, RED)}
        cls.desk.command("focus output HEADLESS-2")
        cls.apps["blue"] = SwayApp(cls.desk, BLUE)
        cls.desk.wait_accessible(cls.apps["blue"].proc.pid)

    def test_lists_both_outputs_with_stable_ids(self):
        daemon = self.daemon
        first = json.loads(ask_json(daemon, action="list_displays")["data"])
        listed = sorted((d["originX"], d["originY"], d["width"], d["height"]) for d in first)
        check(listed == sorted((x, y, w, h) for _, w, h, x, y in OUTPUTS), f"displays: {first}")
        again = json.loads(ask_json(daemon, action="list_displays")["data"])
        check([d["id"] for d in again] == [d["id"] for d in first], "ids changed between queries")
        check(first[0]["originX"] == 0, "the output at the origin comes first")

    def test_pointer_position_and_clicks(self):
        app = self.apps["blue"]
        x, y = self.check_click_lands_with_its_fractions(app)
        self.check_click_kinds(app, x, y)

    def test_typing_reads_back_exactly_and_shortcuts_work(self):
        desk, apps, daemon = self.desk, self.apps, self.daemon
        app = apps["blue"]
        app.focus_field(daemon)
        daemon.expect(request(action="type", text=TYPED), OK)
        got = wait_accessible_text(desk, app.proc.pid, TYPED)
        check(got == TYPED, f"typed {TYPED!r}, read back {got!r}")
        daemon.expect(request(action="key_press", keys=["ctrl", "a"]), OK)
        daemon.expect(request(action="key_press", keys=["backspace"]), OK)
        got = wait_accessible_text(desk, app.proc.pid, "")
        check(got == "", f"ctrl+a, BackSpace left {got!r}")

    def test_more_characters_than_spare_keycodes(self):
        desk, apps, daemon = self.desk, self.apps, self.daemon
        app = apps["blue"]
        app.focus_field(daemon)
        # 300 distinct characters outside the US layout: typed in two chunks.
        text = "".join(chr(0x4E00 + i) for i in range(300))
        response = daemon.ask(request(action="type", text=text), timeout=60)
        check(response == OK, f"type answered {response}")
        got = wait_accessible_text(desk, app.proc.pid, text, timeout=15)
        check(got == text, f"read back {len(got or '')} characters, first difference at "
              f"{next((i for i, (a, b) in enumerate(zip(got or '', text)) if a != b), None)}")
        daemon.expect(request(action="key_press", keys=["ctrl", "a"]), OK)
        daemon.expect(request(action="key_press", keys=["backspace"]), OK)
        check(wait_accessible_text(desk, app.proc.pid, "") == "", "field not emptied")

    def test_screenshot_of_each_output(self):
        daemon = self.daemon
        displays = json.loads(ask_json(daemon, action="list_displays")["data"])
        for display, colour in zip(sorted(displays, key=lambda d: d["originX"]), (RED, BLUE)):
            image = picture(ask_json(daemon, action="screenshot", displayId=display["id"],
                                     width=display["width"], height=display["height"]))
            check(image.size == (display["width"], display["height"]), f"size {image.size}")
            pixel = image.getpixel((display["width"] // 2, display["height"] * 3 // 4))
            check(near(pixel, colour), f"display at {display['originX']}: {pixel}, expected {colour}")
        scaled = picture(ask_json(daemon, action="screenshot", width=1456, height=819))
        check(scaled.size == (1456, 819) and near(scaled.getpixel((728, 600)), RED),
              "scaled screenshot of the first display")

    def test_regions_and_straddling(self):
        daemon = self.daemon
        # Centre on the second output: taken from its left edge at the region's size.
        image = picture(ask_json(daemon, action="screenshot_region",
                                 regionX=1820, regionY=500, regionW=300, regionH=100))
        check(image.size == (300, 100), f"size {image.size}")
        check(near(image.getpixel((150, 50)), BLUE), f"straddling region {image.getpixel((150, 50))}")
        # Centre on the first output: cut at its right edge.
        image = picture(ask_json(daemon, action="screenshot_region",
                                 regionX=1700, regionY=500, regionW=300, regionH=100))
        check(image.size == (220, 100), f"size {image.size}")
        check(near(image.getpixel((110, 50)), RED), f"region {image.getpixel((110, 50))}")

    def test_exclusion_fails_where_the_application_shows(self):
        apps, daemon = self.apps, self.daemon
        app_id = apps["blue"].view.get("app_id")
        check(app_id, f"view without app_id: {apps['blue'].view}")
        displays = sorted(json.loads(ask_json(daemon, action="list_displays")["data"]),
                          key=lambda d: d["originX"])
        shown = ask_json(daemon, action="screenshot", displayId=displays[1]["id"],
                         excludeBundleId=app_id)
        check(shown == {"ok": False, "error": "screenshot capture failed"}, f"answered {shown}")
        region = ask_json(daemon, action="screenshot_region", regionX=2000, regionY=100,
                          regionW=100, regionH=100, excludeBundleId=app_id)
        check(region == {"ok": False, "error": "region capture failed"}, f"answered {region}")
        elsewhere = ask_json(daemon, action="screenshot", displayId=displays[0]["id"],
                             excludeBundleId=app_id, width=320, height=180)
        check(elsewhere.get("ok") is True, f"other output answered {elsewhere}")
        unknown = ask_json(daemon, action="screenshot", displayId=displays[1]["id"],
                           excludeBundleId="no.such.app", width=320, height=180)
        check(unknown.get("ok") is True, f"unknown application answered {unknown}")

    def test_stopped_compositor_never_hangs(self):
        desk, daemon = self.desk, self.daemon
        pid = desk.server_pid
        os.kill(pid, signal.SIGSTOP)
        try:
            started = time.monotonic()
            daemon.expect(request(action="click", x=100, y=100), OK, timeout=10)
            shot = ask_json(daemon, action="screenshot", width=64, height=36)
            check(shot.get("ok") is False, f"screenshot of a stopped compositor: {shot}")
            daemon.expect(request(action="ping"), '{"ok":true,"data":"pong"}')
            check(time.monotonic() - started < 12, "requests waited past their deadlines")
        finally:
            os.kill(pid, signal.SIGCONT)
        time.sleep(0.5)
        image = picture(ask_json(daemon, action="screenshot", width=64, height=36))
        check(image.size == (64, 36), "captures resume once the compositor runs again")


class VanishedCompositor(VanishedCompositorChecks, unittest.TestCase):
    desktop_class = SwayDesktop



if __name__ == "__main__":
    DaemonOnDesktop.binary = sys.argv.pop(1)
    limit_run_time()
    unittest.main()
