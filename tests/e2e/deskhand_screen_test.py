"""deskhand's screen actions on a real X server with two monitors side by side: the display
list, whole-display and region pictures checked pixel by pixel, and a picture that leaves one
application's window out.

    /usr/bin/python3 deskhand_screen_test.py path/to/deskhand

The desktop: a 3200 x 1200 screen cut into LEFT (1920 x 1080 at 0,0) and RIGHT (1280 x 1024 at
1920,100), a blue root, and single-colour GTK windows, each its own application:

    red      100,100   400 x 300   on LEFT
    green    300,200   400 x 300   on LEFT, over part of red
    magenta  1700,250  220 x 300   on LEFT, touching RIGHT's edge
    yellow   2000,200  300 x 200   on RIGHT
"""

import base64
import io
import json
import os
import signal
import sys
import time
import unittest

from PIL import Image

from deskhand_input_support import DaemonOnDesktop, check
from desktop import DEBIAN_PYTHON, DesktopError, limit_run_time

HERE = os.path.dirname(os.path.abspath(__file__))
WINDOW_APP = os.path.join(HERE, "deskhand_screen_window.py")

LEFT = ("DESKHAND-LEFT", 1920, 1080, 0, 0)
RIGHT = ("DESKHAND-RIGHT", 1280, 1024, 1920, 100)

BLUE = (0, 0, 255)
RED = (255, 0, 0)
GREEN = (0, 255, 0)
MAGENTA = (255, 0, 255)
YELLOW = (255, 255, 0)

WINDOWS = {
    # application id: (colour, x, y, width, height)
    "org.example.DeskhandRed": (RED, 100, 100, 400, 300),
    "org.example.DeskhandGreen": (GREEN, 300, 200, 400, 300),
    "org.example.DeskhandMagenta": (MAGENTA, 1700, 250, 220, 300),
    "org.example.DeskhandYellow": (YELLOW, 2000, 200, 300, 200),
}


def request(**fields):
    return json.dumps(fields)


def picture(daemon, **fields):
    """The JPEG of one screenshot request, decoded."""
    raw = daemon.ask(request(**fields), timeout=15)
    response = json.loads(raw)
    check(response.get("ok") is True and set(response) == {"ok", "data"},
          f"{fields} answered {raw[:200]}")
    jpeg = base64.b64decode(response["data"], validate=True)
    image = Image.open(io.BytesIO(jpeg))
    check(image.format == "JPEG", f"{fields}: not a JPEG but {image.format}")
    return image.convert("RGB")


def expect_colours(image, points, what):
    """Each (x, y): colour pair must hold within JPEG's tolerance."""
    for (x, y), colour in points.items():
        got = image.getpixel((x, y))
        check(all(abs(g - c) <= 48 for g, c in zip(got, colour)),
              f"{what}: pixel {x},{y} is {got}, expected {colour}")


def scaled(point, display, size=(1456, 819)):
    """Where a root point of `display` lands in a whole-display picture of `size`."""
    _, width, height, ox, oy = display
    return (int((point[0] - ox) * size[0] / width), int((point[1] - oy) * size[1] / height))


def start_windows(desk):
    procs = {}
    for app_id, (colour, x, y, width, height) in WINDOWS.items():
        hex_colour = "".join(f"{c:02x}" for c in colour)
        procs[app_id] = desk.spawn([DEBIAN_PYTHON, WINDOW_APP, app_id, hex_colour, str(x),
                                    str(y), str(width), str(height)])
    for app_id, proc in procs.items():
        _, x, y, width, height = WINDOWS[app_id]
        window = desk.wait_window(proc.pid)
        # The window manager places new windows its own way and stacks them as they come; put
        # each where the checks expect it, above the ones listed before it.
        desk.run(["xdotool", "windowmove", "--sync", str(window), str(x), str(y)], check=True)
        wait_geometry(desk, window, (x, y, width, height))
        desk.run(["xdotool", "windowactivate", "--sync", str(window)], check=True)
    # Let every window paint its colour before the first picture.
    time.sleep(0.5)


def wait_geometry(desk, window, expected, timeout=10):
    deadline = time.monotonic() + timeout
    got = None
    while time.monotonic() < deadline:
        out = desk.run(["xdotool", "getwindowgeometry", "--shell", str(window)]).stdout
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        got = tuple(int(values.get(k, -1)) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        if got == expected:
            return
        time.sleep(0.05)
    raise DesktopError(f"window {window} at {got}, expected {expected}")


class ScreenOfTwoMonitors(DaemonOnDesktop):
    desktop_options = {"width": 3200, "height": 1200, "monitors": [LEFT, RIGHT],
                       "accessibility": False}

    @classmethod
    def set_up_desktop(cls):
        cls.desk.run(["xsetroot", "-solid", "#0000ff"], check=True)
        # The daemon starts after the windows, so its start-up query already lists their
        # applications.
        start_windows(cls.desk)

    def display_ids(self):
        listed = json.loads(json.loads(self.daemon.ask(request(action="list_displays")))["data"])
        return {"LEFT": listed[0]["id"], "RIGHT": listed[1]["id"]}

    def test_list_displays(self):
        response = json.loads(self.daemon.ask(request(action="list_displays")))
        check(response.get("ok") is True, f"list_displays answered {response}")
        data = response["data"]
        check(" " not in data and "\n" not in data, f"display list is not compact: {data!r}")
        listed = json.loads(data)
        layout = [(d["width"], d["height"], d["originX"], d["originY"]) for d in listed]
        # The two hand-made monitors leave parts of the 3200 x 1200 screen uncovered (below LEFT,
        # above and below RIGHT), so the server's automatic whole-screen monitor stays listed after
        # them: every pixel of the screen lies on some display.
        check(layout == [m[1:] for m in (LEFT, RIGHT)] + [(3200, 1200, 0, 0)],
              f"displays {listed}; the server's whole-screen monitor must follow the hand-made ones")
        check(all(set(d) == {"id", "width", "height", "originX", "originY"} for d in listed), listed)
        check(len({d["id"] for d in listed}) == 3, f"ids not distinct: {listed}")
                # An id no display has makes the daemon ask the server again (and picture the first
        # display); the fresh content must name the displays by the same ids.
        unknown = max(d["id"] for d in listed) + 1
        image = picture(self.daemon, action="screenshot", displayId=unknown, width=192, height=108)
        check(image.size == (192, 108), f"size {image.size}")
        again = json.loads(json.loads(self.daemon.ask(request(action="list_displays")))["data"])
        check(again == listed, f"listing after a fresh query differs: {again}")

    def test_whole_display_default_size(self):
        image = picture(self.daemon, action="screenshot")
        check(image.size == (1456, 819), f"size {image.size}")
        expect_colours(image, {
            scaled((150, 150), LEFT): RED,         # red, not under green
            scaled((400, 300), LEFT): GREEN,       # green over red
            scaled((650, 450), LEFT): GREEN,
            scaled((1000, 700), LEFT): BLUE,       # the root
            scaled((1800, 350), LEFT): MAGENTA,
        }, "first display")

    def test_second_display_by_id(self):
        image = picture(self.daemon, action="screenshot", displayId=self.display_ids()["RIGHT"], width=1280, height=1024)
        check(image.size == (1280, 1024), f"size {image.size}")
        # RIGHT's own pixels, one for one: yellow at root 2000..2300 x 200..400.
        expect_colours(image, {
            (100, 120): YELLOW, (360, 280): YELLOW,
            (60, 150): BLUE, (400, 150): BLUE, (150, 320): BLUE, (1200, 1000): BLUE,
        }, "second display")

    def test_region_inside_one_display(self):
        image = picture(self.daemon, action="screenshot_region", regionX=90, regionY=90, regionW=20,
                        regionH=20)
        check(image.size == (20, 20), f"size {image.size}")
        expect_colours(image, {(3, 3): BLUE, (16, 16): RED, (16, 3): BLUE}, "red window's corner")
        fraction = picture(self.daemon, action="screenshot_region", regionX=140, regionY=140,
                           regionW=10.5, regionH=0.3)
        check(fraction.size == (11, 1), f"10.5 x 0.3 gives {fraction.size}")

    def test_region_in_the_last_half_pixel(self):
        # A region starting half a pixel before a display's right edge is that display's last
        # pixel: LEFT's last column is magenta's, and RIGHT's right edge is the root's.
        last_of_left = picture(self.daemon, action="screenshot_region", regionX=1919.5, regionY=300,
                               regionW=0.5, regionH=1)
        check(last_of_left.size == (1, 1), f"size {last_of_left.size}")
        expect_colours(last_of_left, {(0, 0): MAGENTA}, "LEFT's last column")
        last_of_root = picture(self.daemon, action="screenshot_region", regionX=3199.5, regionY=1123.5,
                               regionW=0.5, regionH=0.5)
        check(last_of_root.size == (1, 1), f"size {last_of_root.size}")
        expect_colours(last_of_root, {(0, 0): BLUE}, "RIGHT's last pixel")

    def test_region_straddling_is_cut_at_the_centres_display(self):
        # Centre (2000, 400) lies on RIGHT, so the region starts at RIGHT's left edge (root x 1920),
        # keeps its 400 x 200 size, and shows none of the magenta window that ends at 1919.
        image = picture(self.daemon, action="screenshot_region", regionX=1800, regionY=300, regionW=400,
                        regionH=200)
        check(image.size == (400, 200), f"size {image.size}")
        expect_colours(image, {
            (5, 50): BLUE, (60, 50): BLUE,            # root 1925 and 1980: RIGHT's blue
            (90, 50): YELLOW, (370, 80): YELLOW,      # root 2010 and 2290: yellow
            (390, 50): BLUE, (200, 150): BLUE,        # beyond yellow, below it
        }, "straddling region")

    def test_excluded_application_is_absent(self):
        image = picture(self.daemon, action="screenshot", width=1920, height=1080,
                        excludeBundleId="org.example.DeskhandGreen")
        expect_colours(image, {
            (400, 300): RED,     # what green covered
            (650, 450): BLUE,    # green alone: now the root
            (150, 150): RED,
            (1800, 350): MAGENTA,
        }, "without green")
        region = picture(self.daemon, action="screenshot_region", regionX=250, regionY=150, regionW=500,
                         regionH=400, excludeBundleId="org.example.DeskhandRed")
        expect_colours(region, {
            (10, 10): BLUE,      # root 260,160: red's, now the root
            (150, 150): GREEN,   # root 400,300: green stays
            (30, 100): BLUE,
        }, "region without red")
        # An id no application has, or one that differs only in case, leaves everything in.
        for other in ("org.example.Nobody", "org.example.deskhandgreen"):
            image = picture(self.daemon, action="screenshot", width=1920, height=1080,
                            excludeBundleId=other)
            expect_colours(image, {(650, 450): GREEN, (400, 300): GREEN}, f"excluding {other}")

    def test_a_stopped_x_server_costs_the_capture_deadline_only(self):
        # A capture first, so the displays are cached and only the capture itself can wait.
        picture(self.daemon, action="screenshot", width=64, height=36)
        os.kill(self.desk.server_pid, signal.SIGSTOP)
        try:
            # The capture waits for an answer that cannot come, then gives up; the daemon answers.
            answer = self.daemon.ask(request(action="screenshot"), timeout=8)
            check(answer == '{"ok":false,"error":"screenshot capture failed"}', f"answered {answer}")
        finally:
            os.kill(self.desk.server_pid, signal.SIGCONT)
        # Once the server runs again, so do captures.
        image = picture(self.daemon, action="screenshot_region", regionX=90, regionY=90, regionW=20,
                        regionH=20)
        expect_colours(image, {(16, 16): RED}, "after the server resumed")


if __name__ == "__main__":
    limit_run_time()
    DaemonOnDesktop.binary = sys.argv[1]
    unittest.main(argv=sys.argv[:1], verbosity=2)
