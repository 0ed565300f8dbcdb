"""deskhand's figures on a wlroots compositor beside X11, measured in one run.

    /usr/bin/python3 bench/deskhand_wayland_figures.py [path/to/deskhand] [--shots N] [--events N]

Starts a private 1920 x 1080 Xvfb desktop and a headless sway (HEADLESS-1 at 1920 x 1080,
HEADLESS-2 beside it), each showing gtk3-widget-factory on its 1920 x 1080 screen, and times
deskhand's `screenshot` scaled to 1456 x 819 end to end (request written to response line read:
capture, scale, JPEG at quality 75, base64) on each, alternating. On sway it then times input
into a GTK window that stamps every event it receives with CLOCK_MONOTONIC: a one-character
`type` (request written to GTK's key press) and a `click` (request written to GTK's button
press; the action moves the pointer and waits its 50 ms settle before pressing, so 50 ms of the
figure is that wait). Prints medians with p90 and the range.
"""

import argparse
import json
import os
import queue
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
E2E = os.path.join(HERE, "..", "tests", "e2e")
sys.path.insert(0, E2E)

from desktop import DEBIAN_PYTHON, Desktop  # noqa: E402
from sway_desktop import SwayDesktop  # noqa: E402

STAMPING_APP = r"""
import json, sys, time
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
GLib = __import__("gi.repository.GLib", fromlist=["GLib"])
def say(**f):
    f["t"] = time.monotonic()
    sys.stdout.write(json.dumps(f) + "\n"); sys.stdout.flush()
w = Gtk.Window(title="stamps")
e = Gtk.Entry()
w.add(e)
w.connect("key-press-event", lambda _w, ev: say(key=ev.keyval) or False)
e.connect("button-press-event", lambda _w, ev: say(button=ev.button) or False)
w.connect("map-event", lambda *_: say(mapped=True) or False)
w.connect("destroy", Gtk.main_quit)
w.show_all()
Gtk.main()
"""


class Daemon:
    def __init__(self, binary, env):
        self.proc = subprocess.Popen([binary], env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)

    def ask(self, request):
        self.proc.stdin.write((json.dumps(request) + "\n").encode())
        self.proc.stdin.flush()
        return json.loads(self.proc.stdout.readline())

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=10)


def summary(values):
    values = sorted(values)
    p90 = values[min(len(values) - 1, int(round(0.9 * (len(values) - 1))))]
    return f"{statistics.median(values):.1f} (p90 {p90:.1f}, {values[0]:.1f}-{values[-1]:.1f})"


def timed_shot(daemon):
    started = time.monotonic()
    answer = daemon.ask({"action": "screenshot", "width": 1456, "height": 819})
    elapsed = (time.monotonic() - started) * 1000
    if not answer.get("ok"):
        raise RuntimeError(f"screenshot failed: {answer}")
    return elapsed


def input_latency(desk, binary, events):
    app = desk.spawn([DEBIAN_PYTHON, "-c", STAMPING_APP], stdout=subprocess.PIPE)
    lines = queue.Queue()
    threading.Thread(target=lambda: [lines.put(json.loads(raw)) for raw in app.stdout],
                     daemon=True).start()

    def wait(predicate, timeout=5):
        deadline = time.monotonic() + timeout
        while True:
            message = lines.get(timeout=max(0.01, deadline - time.monotonic()))
            if predicate(message):
                return message

    wait(lambda m: m.get("mapped"), timeout=20)
    view = desk.wait_view(app.pid)
    rect = view["rect"]
    x, y = rect["x"] + rect["width"] / 2, rect["y"] + 20
    daemon = Daemon(binary, desk.env)
    daemon.ask({"action": "click", "x": x, "y": y})
    time.sleep(0.5)
    keys, clicks = [], []
    for _ in range(events):
        while not lines.empty():
            lines.get()
        started = time.monotonic()
        daemon.ask({"action": "type", "text": "a"})
        keys.append((wait(lambda m: "key" in m)["t"] - started) * 1000)
        time.sleep(0.3)
        started = time.monotonic()
        daemon.ask({"action": "click", "x": x, "y": y})
        clicks.append((wait(lambda m: "button" in m)["t"] - started) * 1000)
        time.sleep(0.3)
    daemon.close()
    return keys, clicks


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("deskhand", nargs="?", default="build/deskhand/deskhand")
    parser.add_argument("--shots", type=int, default=20)
    parser.add_argument("--events", type=int, default=30)
    args = parser.parse_args()
    binary = os.path.abspath(args.deskhand)

    with Desktop(width=1920, height=1080) as x11, SwayDesktop() as sway:
        x11.start_app(["gtk3-widget-factory"])
        factory = sway.start_app(["gtk3-widget-factory"])
        sway.wait_view(factory.pid)
        time.sleep(2)
        x11_env = {k: v for k, v in x11.env.items() if k != "WAYLAND_DISPLAY"}
        daemons = {"X11 (Xvfb)": Daemon(binary, x11_env), "wlroots (sway, headless)": Daemon(binary, sway.env)}
        times = {name: [] for name in daemons}
        for daemon in daemons.values():
            timed_shot(daemon)  # first capture of the process, not counted
        for _ in range(args.shots):
            for name, daemon in daemons.items():
                times[name].append(timed_shot(daemon))
        for daemon in daemons.values():
            daemon.close()
        sway.command("kill")  # the widget factory leaves the stage to the stamping window
        keys, clicks = input_latency(sway, binary, args.events)

    print(f"| figure (ms, median (p90, range)) | n | value |")
    print("|---|---|---|")
    for name, values in times.items():
        print(f"| screenshot 1920x1080 -> 1456x819 end to end, {name} | {len(values)} | {summary(values)} |")
    print(f"| type one character -> GTK key press, sway | {len(keys)} | {summary(keys)} |")
    print(f"| click -> GTK button press (50 ms of it the settle wait), sway | {len(clicks)} | {summary(clicks)} |")


if __name__ == "__main__":
    main()
