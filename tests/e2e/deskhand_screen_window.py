"""A GTK application showing one window filled with one colour, for screenshot tests.

    deskhand_screen_window.py APP_ID RRGGBB X Y WIDTH HEIGHT

The application id becomes the window's _GTK_APPLICATION_ID, the id deskhand lists the
application by. The window asks to be placed at (X, Y) with no decorations, so its whole area is
the colour.
"""

import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402


def main():
    app_id, colour = sys.argv[1], sys.argv[2]
    x, y, width, height = (int(v) for v in sys.argv[3:7])
    app = Gtk.Application(application_id=app_id)

    def on_activate(application):
        window = Gtk.ApplicationWindow(application=application)
        window.set_decorated(False)
        window.set_default_size(width, height)
        window.move(x, y)
        css = Gtk.CssProvider()
        css.load_from_data(f"window {{ background: #{colour}; }}".encode())
        Gtk.StyleContext.add_provider_for_screen(
            Gdk.Screen.get_default(), css, Gtk.STYLE_PROVIDER_PRIORITY_USER)
        window.show_all()

    app.connect("activate", on_activate)
    app.run([sys.argv[0]])


if __name__ == "__main__":
    main()
