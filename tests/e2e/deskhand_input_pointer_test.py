"""deskhand's pointer actions on a real X server: the pointer as xdotool sees it, and the
clicks, drags and wheel steps that reach a GTK window.

    /usr/bin/python3 deskhand_input_pointer_test.py path/to/deskhand
"""

import json
import signal
import sys
import unittest

from deskhand_input_support import OK, DaemonOnDesktop, Deskhand, check, pointer
from desktop import limit_run_time


def request(**fields):
    return json.dumps(fields)


def buttons(messages):
    return [(m["button"], m["kind"], m["x"], m["y"]) for m in messages if "button" in m]


class PointerOnGtk(DaemonOnDesktop):
    def test_move_and_cursor_position(self):
        cases = [
            # (x, y) sent, where xdotool must find the pointer
            ((301, 202), (301, 202)),
            ((100.7, 200.2), (100, 200)),  # the pixel that holds the point
            ((-50, 5000), (0, 1079)),       # NOTE: the server keeps the pointer on the screen
            ((1e300, -1e300), (1919, 0)),
        ]
        for (x, y), (px, py) in cases:
            self.daemon.expect(request(action="move", x=x, y=y), OK)
            check(pointer(self.desk) == (px, py), f"move to {x},{y}: xdotool sees {pointer(self.desk)}")
            self.daemon.expect(request(action="cursor_position"), f'{{"ok":true,"data":"{px},{py}"}}')

    def test_clicks(self):
        x, y = self.app.center("pad")
        cases = [
            # clickType, reports the pad must get (button, GTK click kind) in order
            (None, [(1, "press"), (1, "release")]),
            ("double", [(1, "press"), (1, "release"), (1, "press"), (1, "double"), (1, "release")]),
            ("triple", [(1, "press"), (1, "release"), (1, "press"), (1, "double"), (1, "release"),
                        (1, "press"), (1, "triple"), (1, "release")]),
            ("right", [(3, "press"), (3, "release")]),
            ("middle", [(2, "press"), (2, "release")]),
        ]
        for offset, (click_type, expected) in enumerate(cases):
            # A fresh spot each time, so GTK does not count the previous case's clicks along.
            cx, cy = x - 40 + 20 * offset, y
            self.app.drain()
            fields = {"action": "click", "x": cx, "y": cy}
            if click_type:
                fields["clickType"] = click_type
            self.daemon.expect(request(**fields), OK)
            got = buttons(self.app.gather("button", len(expected), quiet=0.5))
            check([(b, k) for b, k, _, _ in got] == expected, f"click {click_type}: pad got {got}")
            check(all((bx, by) == (cx, cy) for _, _, bx, by in got), f"click {click_type} at {got}")
            check(pointer(self.desk) == (cx, cy), f"click {click_type}: pointer at {pointer(self.desk)}")

    def test_drag(self):
        x, y, w, h = self.app.boxes["pad"]
        start, end = (x + 20, y + 20), (x + w - 20, y + h - 20)
        self.app.drain()
        self.daemon.expect(request(action="drag", x=start[0], y=start[1], toX=end[0], toY=end[1]), OK)
        got = buttons(self.app.gather("button", 2))
        check(got == [(1, "press", *start), (1, "release", *end)], f"drag: pad got {got}")
        check(pointer(self.desk) == end, f"drag: pointer at {pointer(self.desk)}")

    def test_mouse_down_and_up(self):
        x, y = self.app.center("pad")
        self.app.drain()
        self.daemon.expect(request(action="mouse_down", x=x, y=y + 30), OK)
        got = buttons(self.app.gather("button", 1))
        check(got == [(1, "press", x, y + 30)], f"mouse_down: pad got {got}")
        # Only x given: the release happens where the pointer is.
        self.daemon.expect(request(action="mouse_up", x=5), OK)
        got = buttons(self.app.gather("button", 1))
        check(got == [(1, "release", x, y + 30)], f"mouse_up: pad got {got}")

    def test_scroll(self):
        x, y = self.app.center("pad")
        cases = [
            # direction, amount, the pad's scroll steps
            ("down", 2, ["down"] * 2),
            ("up", None, ["up"] * 3),
            ("up", -1, ["down"]),
            ("left", 1, ["left"]),
            ("right", 2, ["right"] * 2),
            ("sideways", 4, []),
            ("down", 0, []),
        ]
        for direction, amount, expected in cases:
            self.app.drain()
            fields = {"action": "scroll", "x": x, "y": y, "direction": direction}
            if amount is not None:
                fields["amount"] = amount
            self.daemon.expect(request(**fields), OK)
            got = [m["scroll"] for m in self.app.gather("scroll", len(expected), quiet=0.3)]
            check(got == expected, f"scroll {direction} {amount}: pad got {got}")
        check(pointer(self.desk) == (x, y), "scroll did not move the pointer first")

    def test_refusals_move_nothing(self):
        before = pointer(self.desk)
        for action, message in [("click", "click requires x, y"), ("move", "move requires x, y"),
                                ("mouse_down", "mouse_down requires x, y")]:
            self.daemon.expect(request(action=action, x=10), f'{{"ok":false,"error":"{message}"}}')
        check(pointer(self.desk) == before, "a refused request moved the pointer")

    def test_held_button_released_when_daemon_ends(self):
        x, y = self.app.center("pad")
        for how in ("end of input", "SIGTERM"):
            daemon = Deskhand(self.binary, self.desk.env)
            try:
                self.app.drain()
                daemon.expect(request(action="mouse_down", x=x, y=y), OK)
                check(buttons(self.app.gather("button", 1)) == [(1, "press", x, y)], f"{how}: no press")
                if how == "SIGTERM":
                    daemon.proc.send_signal(signal.SIGTERM)
                    status = daemon.proc.wait(timeout=5)
                    check(status == -signal.SIGTERM, f"ended with {status}, not by SIGTERM")
                else:
                    status, _ = daemon.finish()
                    check(status == 0, f"exit status {status}")
                got = buttons(self.app.gather("button", 1))
                check(got == [(1, "release", x, y)], f"{how}: the held button got {got}")
            finally:
                daemon.kill()


if __name__ == "__main__":
    limit_run_time()
    DaemonOnDesktop.binary = sys.argv[1]
    unittest.main(argv=sys.argv[:1], verbosity=2)
