"""Whether the first click and the first key after deskhand starts on GNOME arrive.

    /usr/bin/python3 bench/deskhand_gnome_warmup.py path/to/deskhand [--starts N]

mutter makes a remote-desktop session's pointer and keyboard on their first events and loses
those events, so the GNOME backend warms a new session up. This starts a headless mutter
(tests/e2e/mutter_desktop.py) with the Wayland reporting window of the end-to-end tests filling
the second monitor, then starts the daemon N times; each time its first request is a click on
the window's pad and its second a key, and the window reports whether they came (the click at
the right place). Between starts the pointer goes back to the first monitor. Prints how many of
each were lost and the time from starting the daemon to the answer of its first click. Run it
against builds with other warm-ups to compare them.
"""

import argparse
import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from deskhand_input_support import WaylandInputApp  # noqa: E402
from mutter_desktop import MONITORS, MutterDesktop  # noqa: E402


def ask(proc, request):
    proc.stdin.write((json.dumps(request) + "\n").encode())
    proc.stdin.flush()
    return json.loads(proc.stdout.readline())


def start(binary, env):
    return subprocess.Popen([binary], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("deskhand")
    parser.add_argument("--starts", type=int, default=8)
    args = parser.parse_args()
    binary = os.path.abspath(args.deskhand)
    second_x = MONITORS[1][3]
    with MutterDesktop() as desk:
        app = WaylandInputApp(desk, (16, 48, 224), monitor=1)
        time.sleep(1)
        app.boxes = app.geometry()
        pad_x, pad_y = app.boxes["pad"][:2]
        lost_clicks = lost_keys = 0
        firsts = []
        for i in range(args.starts):
            app.drain()
            started = time.monotonic()
            daemon = start(binary, desk.env)
            ask(daemon, {"action": "click", "x": second_x + pad_x + 50 + i, "y": pad_y + 60})
            firsts.append((time.monotonic() - started) * 1000)
            ask(daemon, {"action": "key_press", "keys": ["x"]})
            seen = app.collect(quiet=0.4)
            if not any(m.get("kind") == "press" and abs(m["x"] - (pad_x + 50 + i)) < 0.01 for m in seen):
                lost_clicks += 1
            if not any(m.get("name") == "x" for m in seen):
                lost_keys += 1
            daemon.stdin.close()
            daemon.wait(timeout=10)
            daemon = start(binary, desk.env)
            ask(daemon, {"action": "move", "x": 100, "y": 100})
            daemon.stdin.close()
            daemon.wait(timeout=10)
    print(f"first clicks lost: {lost_clicks} of {args.starts}; first keys lost: {lost_keys} of {args.starts}")
    print("start -> first click answered (ms):", [round(t) for t in firsts])


if __name__ == "__main__":
    main()
