"""uiprobe on a wlroots compositor: a GTK 3 window with its own decorations on Wayland under a
headless sway, floating on the second output, so its boxes need the window's place from sway
and the client-side shadow taken off.

Checked: the frontmost application is sway's focused view; a check box's box, clicked at its
centre by deskhand, toggles that check box (its value changes in the next snapshot); without
sway's socket the frontmost application still comes from AT-SPI and no box is printed.

Usage: uiprobe_wayland_test.py path/to/uiprobe path/to/deskhand
"""

import json
import os
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from deskhand_input_support import OK, Deskhand, check  # noqa: E402
from desktop import DEBIAN_PYTHON, limit_run_time  # noqa: E402
from sway_desktop import SwayDesktop  # noqa: E402

APP = os.path.join(HERE, "sway_check_app.py")
APP_ID = "deskagent-check-boxes"


def walk(nodes):
    for node in nodes:
        yield node
        yield from walk(node.get("children", []))


def snapshot(desk, uiprobe, env=None):
    r = subprocess.run([uiprobe, "--max-elements", "400", "--max-depth", "30"], env=env or desk.env,
                       capture_output=True, timeout=20)
    check(r.returncode == 0, f"uiprobe exit {r.returncode}: {r.stdout[:300]!r}")
    check(r.stderr == b"", f"uiprobe wrote to standard error: {r.stderr[:300]!r}")
    return json.loads(r.stdout)


class UiprobeOnSway(unittest.TestCase):
    """The check-box window floating on sway's second output, with a deskhand running: its
    virtual keyboard is the seat's keyboard, so the focused window's frame is ACTIVE for AT-SPI,
    as on a desktop with a keyboard."""

    @classmethod
    def setUpClass(cls):
        config = f'for_window [app_id="{APP_ID}"] floating enable, move position 200 150'
        cls.desk = SwayDesktop(extra_config=config)
        cls.desk.start()
        try:
            cls.desk.command("focus output HEADLESS-2")
            cls.app = cls.desk.start_app([DEBIAN_PYTHON, APP])
            cls.desk.wait_view(cls.app.pid)
            cls.desk.wait_accessible(cls.app.pid)
            cls.uiprobe = UIPROBE
            cls.deskhand = Deskhand(DESKHAND, cls.desk.env)
            cls.deskhand.expect('{"action":"ping"}', '{"ok":true,"data":"pong"}')
            time.sleep(1)  # the floating move and the first frames settle
        except BaseException:
            cls.desk.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.deskhand.kill()
        cls.desk.stop()

    def test_frontmost_is_the_focused_view(self):
        desk, uiprobe, app = self.desk, self.uiprobe, self.app
        doc = snapshot(desk, uiprobe)
        check(doc["app"]["pid"] == app.pid, f"frontmost {doc['app']}, expected pid {app.pid}")
        check(doc["tree"] and doc["tree"][0]["role"] == "AXWindow", "no window read")

    def test_click_at_a_box_centre_toggles_the_check_box(self):
        desk, uiprobe, deskhand, app = self.desk, self.uiprobe, self.deskhand, self.app
        doc = snapshot(desk, uiprobe)
        boxes = [n for n in walk(doc["tree"]) if "bbox" in n]
        check(boxes, "no boxes at all")
        view = desk.wait_view(app.pid)["rect"]
        window = doc["tree"][0]["bbox"]
        # The printed frame is the surface: sway's view (the visible part) inside it, the shadow
        # around it.
        check(window[0] < view["x"] <= window[0] + 80 and window[1] < view["y"] <= window[1] + 80,
              f"window box {window} against sway's view {view}")
        checks = [n for n in walk(doc["tree"]) if n["role"] == "AXCheckBox"]
        boxes = [n for n in checks if n.get("enabled", True) and "value" in n and "bbox" in n
                 and n["bbox"][2] > 4 and n["bbox"][3] > 4]
        check(boxes, f"no enabled check box with a box: {checks}")
        target = boxes[0]
        x, y, w, h = target["bbox"]
        deskhand.expect(json.dumps({"action": "click", "x": x + w / 2, "y": y + h / 2}), OK)
        deadline = time.monotonic() + 5
        while True:
            after = [n for n in walk(snapshot(desk, uiprobe)["tree"]) if n["id"] == target["id"]]
            if after and after[0].get("value") != target["value"]:
                break
            check(time.monotonic() < deadline,
                  f"{target.get('name')} at {target['bbox']} kept value {target['value']}")
            time.sleep(0.2)

    def test_without_sway_no_box_is_printed(self):
        desk, uiprobe, app = self.desk, self.uiprobe, self.app
        env = {k: v for k, v in desk.env.items() if k != "SWAYSOCK"}
        doc = snapshot(desk, uiprobe, env)
        check(doc["app"]["pid"] == app.pid, f"frontmost from AT-SPI: {doc['app']}")
        check(not [n for n in walk(doc["tree"]) if "bbox" in n], "boxes printed without a window place")


if __name__ == "__main__":
    UIPROBE, DESKHAND = sys.argv.pop(1), sys.argv.pop(1)
    limit_run_time()
    unittest.main()
