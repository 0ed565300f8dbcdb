"""What the GTK reporting windows of deskhand's end-to-end tests share: GTK 3 loaded, reports
written as one JSON object per line on standard output, the names of GDK's click, scroll and
modifier values, and the loop that serves commands from standard input."""

import json
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402,F401  (re-exported to the windows)


def say(**fields):
    sys.stdout.write(json.dumps(fields, ensure_ascii=True) + "\n")
    sys.stdout.flush()


CLICK_KINDS = {
    Gdk.EventType.BUTTON_PRESS: "press",
    Gdk.EventType._2BUTTON_PRESS: "double",
    Gdk.EventType._3BUTTON_PRESS: "triple",
    Gdk.EventType.BUTTON_RELEASE: "release",
}

SCROLL_NAMES = {
    Gdk.ScrollDirection.UP: "up",
    Gdk.ScrollDirection.DOWN: "down",
    Gdk.ScrollDirection.LEFT: "left",
    Gdk.ScrollDirection.RIGHT: "right",
}

MODIFIERS = (Gdk.ModifierType.SHIFT_MASK | Gdk.ModifierType.CONTROL_MASK
             | Gdk.ModifierType.MOD1_MASK | Gdk.ModifierType.SUPER_MASK)


def serve_commands(window, commands):
    """Shows `window` and runs GTK until "quit" or the end of standard input; each other line
    names a function of `commands`, which is called (unknown lines are ignored)."""

    def on_command(channel, _condition):
        line = channel.readline()
        command = line.strip()
        if command == "quit" or not line:
            Gtk.main_quit()
            return False
        if command in commands:
            commands[command]()
        return True

    channel = GLib.IOChannel.unix_new(sys.stdin.fileno())
    GLib.io_add_watch(channel, GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP,
                      on_command)
    window.connect("map-event", lambda *_: say(mapped=True) or False)
    window.show_all()
    Gtk.main()
