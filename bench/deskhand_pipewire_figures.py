"""The PipeWire frame consumer's figures against a headless mutter.

    /usr/bin/python3 bench/deskhand_pipewire_figures.py \
        [build/bench/deskhand_gnome/deskhand_pipewire_frames_bench] [--runs N] [--changes N]

A private headless mutter with one 1280 x 720 monitor, PipeWire and WirePlumber
(tests/e2e/mutter_desktop.py), and one consumer for the whole run (the bench program, driven one
command a line). First `--runs` times: a new screen-cast session over D-Bus (CreateSession,
RecordMonitor, Start, until PipeWireStreamAdded), then `follow` and the first frame, timed
inside the program from the moment the node id arrived; the session is stopped after. Then, on
one kept stream, `--changes` visible changes: a full-screen GTK window repaints in a new colour,
timed from just before it is told to the moment the consumer holds a newer frame, whose centre
pixel must have the new colour. Prints medians with p90 and the range.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from desktop import DEBIAN_PYTHON  # noqa: E402
from mutter_desktop import MutterDesktop  # noqa: E402

import gi  # noqa: E402

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

COLOUR_APP = r"""
import sys
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk
css = Gtk.CssProvider()
def paint(r, g, b):
    css.load_from_data(("window { background: rgb(%d,%d,%d); }" % (r, g, b)).encode())
paint(51, 102, 153)
Gtk.StyleContext.add_provider_for_screen(Gdk.Screen.get_default(), css,
                                         Gtk.STYLE_PROVIDER_PRIORITY_USER)
window = Gtk.Window(title="colour")
def on_line(channel, condition):
    line = sys.stdin.readline()
    if not line:
        Gtk.main_quit()
        return False
    paint(*(int(v) for v in line.split()))
    return True
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                  GLib.IO_IN | GLib.IO_HUP, on_line)
window.connect("map-event", lambda *a: (print("mapped", flush=True), False)[1])
window.fullscreen()
window.show_all()
Gtk.main()
"""
COLOURS = ((255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0))


def summary(values):
    values = sorted(values)
    p90 = values[min(len(values) - 1, round(0.9 * (len(values) - 1)))]
    return f"{statistics.median(values):.1f} (p90 {p90:.1f}, {values[0]:.1f}-{values[-1]:.1f})"


class ScreenCast:
    """mutter's screen-cast service on the desktop's session bus."""

    def __init__(self, address):
        self.bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

    def _call(self, path, interface, method, args=None, signature=None):
        return self.bus.call_sync("org.gnome.Mutter.ScreenCast", path, interface, method, args,
                                  GLib.VariantType.new(signature) if signature else None, 0, 5000,
                                  None).unpack()

    def start(self):
        """A new session recording the first monitor; returns (session, node id, ms taken)."""
        started = time.monotonic()
        session, = self._call("/org/gnome/Mutter/ScreenCast", "org.gnome.Mutter.ScreenCast",
                              "CreateSession", GLib.Variant("(a{sv})", ({},)), "(o)")
        stream, = self._call(session, "org.gnome.Mutter.ScreenCast.Session", "RecordMonitor",
                             GLib.Variant("(sa{sv})", ("", {"cursor-mode": GLib.Variant("u", 0)})),
                             "(o)")
        nodes = []
        subscription = self.bus.signal_subscribe(
            "org.gnome.Mutter.ScreenCast", "org.gnome.Mutter.ScreenCast.Stream",
            "PipeWireStreamAdded", stream, None, 0,
            lambda *args: nodes.append(args[-1].unpack()[0]))
        self._call(session, "org.gnome.Mutter.ScreenCast.Session", "Start")
        deadline = time.monotonic() + 5
        while not nodes and time.monotonic() < deadline:
            GLib.MainContext.default().iteration(False)
            time.sleep(0.001)
        self.bus.signal_unsubscribe(subscription)
        if not nodes:
            raise RuntimeError("mutter announced no PipeWire stream")
        return session, nodes[0], (time.monotonic() - started) * 1000

    def stop(self, session):
        self._call(session, "org.gnome.Mutter.ScreenCast.Session", "Stop")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bench", nargs="?",
                        default="build/bench/deskhand_gnome/deskhand_pipewire_frames_bench")
    parser.add_argument("--runs", type=int, default=12)
    parser.add_argument("--changes", type=int, default=20)
    args = parser.parse_args()

    with MutterDesktop(monitors=(("Meta-0", 1280, 720, 0, 0),)) as desk:
        cast = ScreenCast(desk.env["DBUS_SESSION_BUS_ADDRESS"])
        consumer = desk.spawn([os.path.abspath(args.bench)], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True, bufsize=1)

        def ask(line):
            consumer.stdin.write(line + "\n")
            consumer.stdin.flush()
            return consumer.stdout.readline().split()

        print("consumer:", " ".join(consumer.stdout.readline().split()), flush=True)
        app = desk.spawn([DEBIAN_PYTHON, "-c", COLOUR_APP], stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, text=True, bufsize=1)
        app.stdout.readline()  # mapped
        time.sleep(1.0)

        starts, follows, firsts = [], [], []
        for _ in range(args.runs):
            session, node, started = cast.start()
            # "first NODE frame ... follow=MS MS": the follow, then the first frame, both in ms.
            answer = ask(f"first {node} 3000")
            if answer[2] not in ("none", "unfollowed"):
                starts.append(started)
                follows.append(float(answer[-2].split("=")[1]))
                firsts.append(float(answer[-1]))
            cast.stop(session)
            time.sleep(0.3)

        session, node, _ = cast.start()
        ask(f"first {node} 3000")
        changes, matching = [], 0
        for i in range(args.changes):
            colour = COLOURS[i % len(COLOURS)]
            ask(f"mark {node}")
            started = time.monotonic()
            app.stdin.write("%d %d %d\n" % colour)
            app.stdin.flush()
            answer = " ".join(ask(f"newer {node} 2000"))
            if "none" not in answer:
                changes.append((time.monotonic() - started) * 1000)
                matching += "rgb=%d,%d,%d" % colour in answer
            time.sleep(0.15)
        ask("quit")

    print("| figure (ms: median (p90, range)) | n | value |")
    print("|---|---|---|")
    print(f"| CreateSession + RecordMonitor + Start -> PipeWireStreamAdded | {len(starts)} | {summary(starts)} |")
    print(f"| follow | {len(follows)} | {summary(follows)} |")
    print(f"| node announced -> first frame held | {len(firsts)} | {summary(firsts)} |")
    print(f"| visible change -> new frame held | {len(changes)} | {summary(changes)} |")
    print(f"new frames with the new colour at the centre: {matching} of {len(changes)}")


if __name__ == "__main__":
    main()
