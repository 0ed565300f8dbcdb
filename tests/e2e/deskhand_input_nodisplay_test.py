"""deskhand without an X server: with DISPLAY unset, with a display nobody serves, and with a
server that goes away while the daemon runs. Every request is still answered as usual (events
that cannot be made are dropped; the pointer reads as 0,0), nothing reaches standard error,
and the daemon ends with status 0 at the end of its input.

Usage: deskhand_input_nodisplay_test.py path/to/deskhand
"""

import os
import signal
import sys
import time

from deskhand_input_support import OK, Deskhand, check, run_tests
from desktop import Desktop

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


def converse(daemon):
    for request, response in CONVERSATION:
        daemon.expect(request, response)


def finish_cleanly(daemon):
    status, stderr = daemon.finish()
    check(status == 0, f"exit status {status}")
    check(stderr == b"", f"standard error: {stderr!r}")


def environment_without_display():
    return {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}


def test_display_unset(binary):
    daemon = Deskhand(binary, environment_without_display())
    try:
        converse(daemon)
        finish_cleanly(daemon)
    finally:
        daemon.kill()


def test_display_nobody_serves(binary):
    env = environment_without_display()
    env["DISPLAY"] = ":731"  # no socket, no server
    daemon = Deskhand(binary, env)
    try:
        converse(daemon)
        finish_cleanly(daemon)
    finally:
        daemon.kill()


def test_server_goes_away(binary):
    with Desktop(window_manager=False, accessibility=False) as desk:
        daemon = Deskhand(binary, desk.env)
        try:
            daemon.expect('{"action":"move","x":7,"y":8}', OK)
            daemon.expect('{"action":"cursor_position"}', '{"ok":true,"data":"7,8"}')
            xvfb = desk._procs[0]
            os.killpg(xvfb.pid, signal.SIGKILL)
            xvfb.wait()
            started = time.monotonic()
            converse(daemon)
            check(time.monotonic() - started < 10, "answers slowed down without the server")
            finish_cleanly(daemon)
        finally:
            daemon.kill()


def main():
    binary = sys.argv[1]
    failed = run_tests([test_display_unset, test_display_nobody_serves, test_server_goes_away],
                       binary)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
