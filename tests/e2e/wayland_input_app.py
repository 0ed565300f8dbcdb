"""A GTK 3 window on Wayland that reports what input reaches it, for deskhand's Wayland tests.

One text field over a coloured pad (argv[1], as #rrggbb); argv[2] is the app_id; argv[3], when
given, is the monitor (GDK's number) the window fills, full screen, so its surface coordinates are
that monitor's (where the compositor tells no one where windows are). Reports, one JSON object per line on
standard output: button presses and releases on the pad with GTK's click count and the position
in surface coordinates (Wayland tells no client where its window is), scroll events with their
direction or smooth deltas, key presses with the key's name and modifiers, and the field's text.
Commands on standard input: "geometry" prints the field's and the pad's boxes in surface
coordinates, "green" paints the pad green (a visible change), "quit" ends the program. A window
that fills a monitor reports that monitor's rectangle in the layout once it is full screen.
"""

import sys

from gtk_input_report import CLICK_KINDS, MODIFIERS, SCROLL_NAMES, Gdk, GLib, Gtk, say, serve_commands


def main():
    colour = sys.argv[1] if len(sys.argv) > 1 else "#3366cc"
    # The program name is the window's app_id: one per colour, so each window is its own application.
    GLib.set_prgname(sys.argv[2] if len(sys.argv) > 2 else "deskhand-wayland-input")
    css = Gtk.CssProvider()
    css.load_from_data(f"#pad {{ background-color: {colour}; }}".encode())
    Gtk.StyleContext.add_provider_for_screen(Gdk.Screen.get_default(), css,
                                             Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION)

    def green():
        css.load_from_data(b"#pad { background-color: #10e010; }")
        say(painted="green")
    window = Gtk.Window(title="deskhand wayland input")
    box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
    window.add(box)
    entry = Gtk.Entry()
    entry.connect("changed", lambda e: say(text=e.get_text()))
    box.pack_start(entry, False, False, 0)
    pad = Gtk.EventBox()
    pad.set_name("pad")
    pad.add_events(Gdk.EventMask.BUTTON_PRESS_MASK | Gdk.EventMask.BUTTON_RELEASE_MASK
                   | Gdk.EventMask.SCROLL_MASK | Gdk.EventMask.SMOOTH_SCROLL_MASK)

    def on_button(_widget, event):
        # translate_coordinates works in whole units: add the event's fractions to the pad's origin.
        x, y = pad.translate_coordinates(window, 0, 0)
        say(button=event.button, kind=CLICK_KINDS.get(event.type, str(event.type)),
            x=x + event.x, y=y + event.y, state=int(event.state & MODIFIERS))
        return False

    def on_scroll(_widget, event):
        if event.direction == Gdk.ScrollDirection.SMOOTH:
            _, dx, dy = event.get_scroll_deltas()
            say(scroll="smooth", dx=dx, dy=dy)
        else:
            say(scroll=SCROLL_NAMES.get(event.direction, "other"))
        return False

    pad.connect("button-press-event", on_button)
    pad.connect("button-release-event", on_button)
    pad.connect("scroll-event", on_scroll)
    box.pack_start(pad, True, True, 0)
    window.connect("key-press-event", lambda _w, e: say(
        key="press", name=Gdk.keyval_name(e.keyval), state=int(e.state & MODIFIERS)) or False)
    window.connect("destroy", Gtk.main_quit)

    def geometry():
        boxes = {}
        for name, widget in (("field", entry), ("pad", pad)):
            x, y = widget.translate_coordinates(window, 0, 0)
            alloc = widget.get_allocation()
            boxes[name] = [x, y, alloc.width, alloc.height]
        say(geometry=boxes)

    if len(sys.argv) > 3:
        monitor = int(sys.argv[3])
        window.fullscreen_on_monitor(Gdk.Screen.get_default(), monitor)

        def on_state(_window, event):
            if event.new_window_state & Gdk.WindowState.FULLSCREEN:
                rect = Gdk.Display.get_default().get_monitor(monitor).get_geometry()
                say(fullscreen=[rect.x, rect.y, rect.width, rect.height])
            return False
        window.connect("window-state-event", on_state)
    serve_commands(window, {"geometry": geometry, "green": green})


if __name__ == "__main__":
    main()
