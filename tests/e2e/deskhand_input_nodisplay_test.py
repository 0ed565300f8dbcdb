"""deskhand without an X server: with DISPLAY unset, with a display nobody serves, and with a
server that goes away while the daemon runs. Every request is still answered as usual (events
that cannot be made are dropped; the pointer reads as 0,0), nothing reaches standard error,
and the daemon ends with status 0 at the end of its input.

    /usr/bin/python3 deskhand_input_nodisplay_test.py path/to/deskhand
"""

import os
import signal
import sys
import time
import unittest

from deskhand_input_support import OK, Deskhand
from desktop import Desktop, limit_run_time, unserved_display

BINARY = None

# Every input action, the refusals and the frame's own answers, with their exact responses.
CONVERSATION = [
    ('{"action":"ping"}', '{"ok":true,"data":"pong"}'),
    ('{"action":"cursor_position"}', '{"ok":true,"data":"0,0"}'),
    ('{"action":"move","x":10,"y":20}', OK),
    ('{"action":"click","x":10,"y":20}', OK),
    ('{"action":"click","x":10,"y":20,"clickType":"double"}', OK),
    ('{"action":"click","x":10,"y":20,"clickType":"right"}', OK),
    ('{"action":"drag","x":0,"y":0,"toX":50,"toY":50}', OK),
    ('{"action":"scroll","x":1,"y":2,"direction":"down","amount":2147483647}', OK),
    ('{"action":"mouse_down","x":3,"y":4}', OK),
    ('{"action":"mouse_up"}', OK),
    (r'{"action":"type","text":"h\u00e9 \ud83d\ude00 \u4e2d"}', OK),
    ('{"action":"key_press","keys":["cmd","shift","z"]}', OK),
    ('{"action":"hold_key","keys":["up"],"durationMs":10}', OK),
    ('{"action":"click","y":1}', '{"ok":false,"error":"click requires x, y"}'),
    ('{"action":"key_press","keys":["shift"]}',
     '{"ok":false,"error":"key_press requires at least one non-modifier key"}'),
    ('{"action":"Ping"}', '{"ok":false,"error":"unknown action: Ping"}'),
    ('not json', '{"ok":false,"error":"invalid JSON"}'),
    ('{"action":"cursor_position"}', '{"ok":true,"data":"0,0"}'),
]


class DeskhandWithoutDisplay(unittest.TestCase):
    def converse(self, env, during=None):
        """The whole conversation, then the end of input: every answer as usual, status 0 and
        nothing on standard error. `during(daemon)` runs after the first requests."""
        daemon = Deskhand(BINARY, env)
        try:
            if during:
                during(daemon)
            started = time.monotonic()
            for request, response in CONVERSATION:
                daemon.expect(request, response)
            self.assertLess(time.monotonic() - started, 10, "answers slowed down")
            status, stderr = daemon.finish()
            self.assertEqual(status, 0)
            self.assertEqual(stderr, b"")
        finally:
            daemon.kill()

    def test_display_unset(self):
        self.converse(environment_without_display())

    def test_display_nobody_serves(self):
        env = environment_without_display()
        env["DISPLAY"] = unserved_display()
        self.converse(env)

    def test_server_goes_away(self):
        with Desktop(window_manager=False, accessibility=False) as desk:
            def kill_server(daemon):
                daemon.expect('{"action":"move","x":7,"y":8}', OK)
                daemon.expect('{"action":"cursor_position"}', '{"ok":true,"data":"7,8"}')
                os.killpg(desk.server_pid, signal.SIGKILL)
            self.converse(desk.env, kill_server)


def environment_without_display():
    return {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}


if __name__ == "__main__":
    limit_run_time()
    BINARY = sys.argv[1]
    unittest.main(argv=sys.argv[:1], verbosity=2)
