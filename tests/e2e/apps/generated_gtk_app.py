"""Generated GTK3 applications for comparing the two uiprobe readers.

    generated_gtk_app.py nested [--groups N]   nested containers, a few thousand widgets
    generated_gtk_app.py wide [--children N]   one container with thousands of children
    generated_gtk_app.py changing              widgets added, removed and renamed all the time

Every shape also measures its own main loop: a 5 ms tick notes how late it ran. SIGUSR1
starts a new measurement; SIGUSR2 writes the worst lateness since then, in milliseconds, to
the file named by --latency-file (a reader that freezes the application shows up here).
Run with Debian's /usr/bin/python3 (python3-gi).
"""

import argparse
import signal
import time

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

TICK_MS = 5
# Often enough to change several times during one read, rarely enough not to load the X server.
CHANGE_MS = 25


class LoopLatency:
    def __init__(self, path):
        self.path = path
        self.worst = 0.0
        self.last = time.monotonic()
        GLib.timeout_add(TICK_MS, self.tick)
        GLib.unix_signal_add(GLib.PRIORITY_HIGH, signal.SIGUSR1, self.reset)
        GLib.unix_signal_add(GLib.PRIORITY_HIGH, signal.SIGUSR2, self.report)

    def tick(self):
        now = time.monotonic()
        self.worst = max(self.worst, (now - self.last) * 1000 - TICK_MS)
        self.last = now
        return True

    def reset(self):
        self.worst = 0.0
        self.last = time.monotonic()
        return True

    def report(self):
        self.tick()
        if self.path:
            with open(self.path, "w") as f:
                f.write(f"{self.worst:.1f}\n")
        return True


def nested(window, groups):
    # groups x (expander > frame > box > rows of label, button, check box, entry)
    outer = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
    for g in range(groups):
        expander = Gtk.Expander(label=f"Group {g}")
        expander.set_expanded(True)
        frame = Gtk.Frame(label=f"Frame {g}")
        rows = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
        for r in range(12):
            row = Gtk.Box(orientation=Gtk.Orientation.HORIZONTAL)
            row.pack_start(Gtk.Label(label=f"Label {g}.{r}"), False, False, 0)
            row.pack_start(Gtk.Button(label=f"Button {g}.{r}"), False, False, 0)
            row.pack_start(Gtk.CheckButton(label=f"Check {g}.{r}"), False, False, 0)
            entry = Gtk.Entry()
            entry.set_text(f"entry {g}.{r}")
            row.pack_start(entry, False, False, 0)
            rows.pack_start(row, False, False, 0)
        frame.add(rows)
        expander.add(frame)
        outer.pack_start(expander, False, False, 0)
    return outer


def wide(window, children):
    box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
    for i in range(children):
        box.pack_start(Gtk.Label(label=f"Item {i}"), False, False, 0)
    return box


class Changing:
    """Labels come and go and change their text, every CHANGE_MS."""

    def __init__(self):
        self.box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
        self.count = 0
        for _ in range(200):
            self.add()
        GLib.timeout_add(CHANGE_MS, self.change)

    def add(self):
        self.count += 1
        label = Gtk.Label(label=f"Changing {self.count}")
        self.box.pack_start(label, False, False, 0)
        label.show()

    def change(self):
        children = self.box.get_children()
        if children:
            children[0].destroy()
        if len(children) > 1:
            children[len(children) // 2].set_text(f"Renamed {self.count}")
        self.add()
        return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("shape", choices=["nested", "wide", "changing"])
    parser.add_argument("--groups", type=int, default=60)
    parser.add_argument("--children", type=int, default=3300)
    parser.add_argument("--latency-file")
    args = parser.parse_args()

    window = Gtk.Window(title=f"Generated {args.shape}")
    window.set_default_size(1200, 900)
    window.connect("destroy", Gtk.main_quit)
    scrolled = Gtk.ScrolledWindow()
    if args.shape == "nested":
        content = nested(window, args.groups)
    elif args.shape == "wide":
        content = wide(window, args.children)
    else:
        content = Changing().box
    scrolled.add(content)
    window.add(scrolled)
    window.show_all()
    LoopLatency(args.latency_file)
    Gtk.main()


if __name__ == "__main__":
    main()
