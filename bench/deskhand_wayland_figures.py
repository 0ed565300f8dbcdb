"""deskhand's figures on the Wayland compositors beside X11, measured in one run.

    /usr/bin/python3 bench/deskhand_wayland_figures.py [path/to/deskhand] [--shots N] [--events N]

One desktop at a time: a private 1920 x 1080 Xvfb desktop, a headless sway (HEADLESS-1 at
1920 x 1080, HEADLESS-2 beside it) and a headless mutter with PipeWire (one 1920 x 1080 virtual
monitor), each showing gtk3-widget-factory on its 1920 x 1080 screen. On each it times deskhand's
`screenshot` scaled to 1456 x 819 end to end (request written to response line read: capture,
scale, JPEG at quality 75, base64) after one uncounted first capture. On each it then times
input into a full-screen GTK window that stamps every event it receives with
CLOCK_MONOTONIC: a one-character `type` (request written to GTK's key press) and a `click`
(request written to GTK's button press; the action moves the pointer and waits its 50 ms settle
before pressing, so 50 ms of the figure is that wait). On mutter it also times the daemon's
start to its first answer (the session with its streams is made and warmed up first). Prints
medians with p90 and the range.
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
from mutter_desktop import MutterDesktop  # noqa: E402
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
w.fullscreen()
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
    time.sleep(0.5)  # full screen on the first display: the field fills it
    x, y = 960, 20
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


def screenshots(desk, binary, shots, env=None):
    """The screenshot times with gtk3-widget-factory on the screen; it ends with them, leaving
    the stage to the stamping window."""
    factory = desk.start_app(["gtk3-widget-factory"])
    time.sleep(2)
    daemon = Daemon(binary, env or desk.env)
    timed_shot(daemon)  # first capture of the process, not counted
    times = [timed_shot(daemon) for _ in range(shots)]
    daemon.close()
    factory.terminate()
    factory.wait(timeout=10)
    return times


def start_to_first_answer(desk, binary, runs=5):
    times = []
    for _ in range(runs):
        started = time.monotonic()
        daemon = Daemon(binary, desk.env)
        daemon.ask({"action": "ping"})
        times.append((time.monotonic() - started) * 1000)
        daemon.close()
    return times


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("deskhand", nargs="?", default="build/deskhand/deskhand")
    parser.add_argument("--shots", type=int, default=20)
    parser.add_argument("--events", type=int, default=30)
    args = parser.parse_args()
    binary = os.path.abspath(args.deskhand)

    times, latency = {}, {}
    with Desktop(width=1920, height=1080) as x11:
        x11_env = {k: v for k, v in x11.env.items() if k != "WAYLAND_DISPLAY"}
        times["X11 (Xvfb)"] = screenshots(x11, binary, args.shots, x11_env)
        latency["X11"] = input_latency(x11, binary, args.events)
    with SwayDesktop() as sway:
        times["wlroots (sway, headless)"] = screenshots(sway, binary, args.shots)
        latency["sway"] = input_latency(sway, binary, args.events)
    with MutterDesktop(monitors=(("Meta-0", 1920, 1080, 0, 0),)) as mutter:
        times["GNOME (mutter, headless, PipeWire)"] = screenshots(mutter, binary, args.shots)
        started = start_to_first_answer(mutter, binary)
        latency["mutter"] = input_latency(mutter, binary, args.events)

    print("| figure (ms, median (p90, range)) | n | value |")
    print("|---|---|---|")
    for name, values in times.items():
        print(f"| screenshot 1920x1080 -> 1456x819 end to end, {name} | {len(values)} | {summary(values)} |")
    for name, (keys, clicks) in latency.items():
        print(f"| type one character -> GTK key press, {name} | {len(keys)} | {summary(keys)} |")
        print(f"| click -> GTK button press (50 ms of it the settle wait), {name} | {len(clicks)} | "
              f"{summary(clicks)} |")
    print(f"| daemon start -> first answer (session, streams, warm-up), mutter | {len(started)} | "
          f"{summary(started)} |")


if __name__ == "__main__":
    main()
