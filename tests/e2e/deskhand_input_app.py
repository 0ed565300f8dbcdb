"""A small GTK 3 window that reports what input reaches it, for deskhand's end-to-end tests.

Two text fields and a pad. Everything the window receives is printed as one JSON object per
line on standard output: button presses and releases on the pad (with GTK's click count),
scroll steps on the pad, key presses and releases, focus changes and the fields' texts.
Commands on standard input, one per line: "geometry" prints where the widgets lie on the
screen (root coordinates), "texts" prints both fields' texts, "focus" prints which field has
the keyboard focus (null unless the window is the active one), "quit" ends the program.
"""

from gtk_input_report import CLICK_KINDS, MODIFIERS, SCROLL_NAMES, Gdk, Gtk, say, serve_commands


class InputWindow(Gtk.Window):
    def __init__(self):
        super().__init__(title="deskhand input test")
        self.set_default_size(480, 360)
        box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=8)
        box.set_border_width(8)
        self.add(box)
        self.fields = {}
        for name in ("first", "second"):
            entry = Gtk.Entry()
            entry.set_name(name)
            entry.connect("changed", self.on_changed)
            entry.connect("focus-in-event", self.on_focus, name)
            entry.connect("activate", lambda _e, n=name: say(activate=n))
            box.pack_start(entry, False, False, 0)
            self.fields[name] = entry
        self.pad = Gtk.EventBox()
        self.pad.set_size_request(-1, 240)
        self.pad.add_events(Gdk.EventMask.BUTTON_PRESS_MASK | Gdk.EventMask.BUTTON_RELEASE_MASK
                            | Gdk.EventMask.SCROLL_MASK)
        self.pad.connect("button-press-event", self.on_button)
        self.pad.connect("button-release-event", self.on_button)
        self.pad.connect("scroll-event", self.on_scroll)
        box.pack_start(self.pad, True, True, 0)
        self.connect("key-press-event", self.on_key, "press")
        self.connect("key-release-event", self.on_key, "release")
        self.connect("destroy", Gtk.main_quit)

    def on_changed(self, _entry):
        self.print_texts()

    def print_texts(self):
        say(texts={name: entry.get_text() for name, entry in self.fields.items()})

    def on_focus(self, _entry, _event, name):
        say(focus=name)
        return False

    def on_button(self, _widget, event):
        say(button=event.button, kind=CLICK_KINDS.get(event.type, str(event.type)),
            x=round(event.x_root), y=round(event.y_root))
        return False

    def on_scroll(self, _widget, event):
        direction = SCROLL_NAMES.get(event.direction)
        if direction:
            say(scroll=direction)
        return False

    def on_key(self, _widget, event, kind):
        say(key=kind, name=Gdk.keyval_name(event.keyval), state=int(event.state & MODIFIERS))
        return False

    def geometry(self):
        origin = self.get_window().get_origin()
        boxes = {}
        for name, widget in list(self.fields.items()) + [("pad", self.pad)]:
            x, y = widget.translate_coordinates(self, 0, 0)
            alloc = widget.get_allocation()
            boxes[name] = [origin.x + x, origin.y + y, alloc.width, alloc.height]
        say(geometry=boxes)


def main():
    window = InputWindow()

    def focus():
        focused = window.get_focus()
        say(focused=focused.get_name() if focused and window.is_active() else None)

    serve_commands(window, {"geometry": window.geometry, "texts": window.print_texts, "focus": focus})


if __name__ == "__main__":
    main()
