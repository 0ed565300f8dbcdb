"""A small GTK 3 window with a header bar (so GTK draws its own decorations and, when floating,
a shadow around them) and a column of check boxes, for uiprobe's tests on Wayland."""

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402


def main():
    GLib.set_prgname("deskagent-check-boxes")
    window = Gtk.Window()
    header = Gtk.HeaderBar(title="check boxes", show_close_button=True)
    window.set_titlebar(header)
    box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=12)
    box.set_border_width(24)
    for name in ("first option", "second option", "third option"):
        box.pack_start(Gtk.CheckButton(label=name), False, False, 0)
    window.add(box)
    window.set_default_size(420, 300)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
