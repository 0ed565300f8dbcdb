"""How soon what a dead deskhand held is put back, measured from outside the daemon.

On a private Xvfb, each round starts the daemon, makes it hold something, ends it, and times
from the signal to the X server's own report that the thing is back: `xinput test` on the XTEST
devices prints each key or button release as the server delivers it; the keyboard map is read
with `xmodmap -pke` in a loop (about 5 ms a read, so that figure is an upper bound). Figures:
SIGKILL during hold_key to the key's release, SIGKILL after mouse_down to the button's release,
SIGKILL during a long CJK type to the map read back as it was, SIGTERM during hold_key to the
daemon's exit and to the key's release.

Usage: /usr/bin/python3 bench/deskhand_guardian_release.py build/deskhand/deskhand [--rounds N]
"""

import argparse
import json
import os
import queue
import signal
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from desktop import Desktop  # noqa: E402

KEY_UP = 111  # the keycode of Up in Xvfb's map


class Watch:
    """A line-reporting X client; lines arrive with the monotonic time they were read."""

    def __init__(self, desk, argv):
        self.proc = desk.spawn(["stdbuf", "-oL"] + argv, stdout=subprocess.PIPE)
        self.lines = queue.Queue()
        threading.Thread(target=self._pump, daemon=True).start()

    def _pump(self):
        for raw in iter(self.proc.stdout.readline, b""):
            self.lines.put((time.monotonic(), raw.decode(errors="replace").strip()))

    def drain(self):
        while not self.lines.empty():
            self.lines.get_nowait()

    def wait_for(self, text, timeout=5):
        deadline = time.monotonic() + timeout
        while True:
            try:
                at, line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                raise RuntimeError(f"no {text!r} within {timeout}s")
            if text in line:
                return at


def keymap(desk):
    return desk.run(["xmodmap", "-pke"], check=True).stdout


class Daemon:
    def __init__(self, binary, desk):
        self.proc = subprocess.Popen([binary], env=desk.env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.ask('{"action":"ping"}')

    def send(self, **fields):
        self.proc.stdin.write(json.dumps(fields).encode() + b"\n")
        self.proc.stdin.flush()

    def ask(self, line):
        self.proc.stdin.write(line.encode() + b"\n")
        self.proc.stdin.flush()
        return self.proc.stdout.readline()

    def end(self, signal_number):
        started = time.monotonic()
        self.proc.send_signal(signal_number)
        self.proc.wait()
        return started, time.monotonic()


def summary(name, values_ms):
    values_ms = sorted(values_ms)
    p90 = values_ms[min(len(values_ms) - 1, int(0.9 * len(values_ms)))]
    print(f"{name}: median {statistics.median(values_ms):.1f} ms, p90 {p90:.1f} ms, "
          f"max {values_ms[-1]:.1f} ms ({len(values_ms)} rounds)", flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--rounds", type=int, default=20)
    args = parser.parse_args()
    figures = {k: [] for k in ("kill_key", "kill_button", "kill_keymap", "term_exit", "term_key")}
    with Desktop(window_manager=False, accessibility=False) as desk:
        keys = Watch(desk, ["xinput", "test", "Virtual core XTEST keyboard"])
        buttons = Watch(desk, ["xinput", "test", "Virtual core XTEST pointer"])
        baseline = keymap(desk)
        time.sleep(0.5)
        for _ in range(args.rounds):
            daemon = Daemon(args.binary, desk)
            keys.drain()
            daemon.send(action="hold_key", keys=["up"], durationMs=10000)
            keys.wait_for(f"key press   {KEY_UP}")
            time.sleep(0.1)
            started, _ = daemon.end(signal.SIGKILL)
            figures["kill_key"].append((keys.wait_for(f"key release {KEY_UP}") - started) * 1000)

            daemon = Daemon(args.binary, desk)
            buttons.drain()
            daemon.ask('{"action":"mouse_down","x":10,"y":10}')
            buttons.wait_for("button press   1")
            started, _ = daemon.end(signal.SIGKILL)
            figures["kill_button"].append((buttons.wait_for("button release 1") - started) * 1000)

            daemon = Daemon(args.binary, desk)
            daemon.send(action="type", text="".join(chr(0x4E00 + 17 * i) for i in range(60)))
            while keymap(desk) == baseline:
                time.sleep(0.01)
            time.sleep(0.2)
            started, _ = daemon.end(signal.SIGKILL)
            while keymap(desk) != baseline:
                if time.monotonic() - started > 5:
                    raise RuntimeError("keymap not restored within 5 s")
            figures["kill_keymap"].append((time.monotonic() - started) * 1000)

            daemon = Daemon(args.binary, desk)
            keys.drain()
            daemon.send(action="hold_key", keys=["up"], durationMs=10000)
            keys.wait_for(f"key press   {KEY_UP}")
            time.sleep(0.1)
            started, ended = daemon.end(signal.SIGTERM)
            figures["term_exit"].append((ended - started) * 1000)
            figures["term_key"].append((keys.wait_for(f"key release {KEY_UP}") - started) * 1000)
    summary("SIGKILL during hold_key -> key released", figures["kill_key"])
    summary("SIGKILL after mouse_down -> button released", figures["kill_button"])
    summary("SIGKILL during type -> keymap read back as it was", figures["kill_keymap"])
    summary("SIGTERM during hold_key -> daemon ended", figures["term_exit"])
    summary("SIGTERM during hold_key -> key released", figures["term_key"])


if __name__ == "__main__":
    main()
