"""deskhand's keyboard actions on a real X server: text typed into a GTK text field and read
back from the field itself, key chords and held keys as the window receives them, and the
keyboard map left as it was found (between requests, at exit and on SIGTERM mid-request).

    /usr/bin/python3 deskhand_input_keyboard_test.py path/to/deskhand
"""

import json
import signal
import sys
import time
import unittest

from deskhand_input_support import OK, DaemonOnDesktop, Deskhand, check, keymap
from desktop import limit_run_time

PONG = '{"ok":true,"data":"pong"}'
SUPER_OR_MOD4 = (1 << 26) | (1 << 6)
CONTROL = 1 << 2


def request(**fields):
    return json.dumps(fields, ensure_ascii=False)


def wait_text(app, name, expected, timeout=6):
    message = app.wait_for(lambda m: "texts" in m and m["texts"][name] == expected, timeout)
    return message["texts"][name]


def clear_field(app, daemon, name):
    focus_field(app, daemon, name)
    daemon.expect(request(action="key_press", keys=["ctrl", "a"]), OK)
    daemon.expect(request(action="key_press", keys=["backspace"]), OK)
    deadline = time.monotonic() + 5
    while app.texts()[name] != "":
        check(time.monotonic() < deadline, f"{name} was not cleared")
        time.sleep(0.05)
    app.drain()


def focus_field(app, daemon, name):
    x, y = app.center(name)
    app.drain()
    daemon.expect(request(action="click", x=x, y=y), OK)
    deadline = time.monotonic() + 5
    while app.focused() != name:
        check(time.monotonic() < deadline, f"{name} did not get the keyboard focus")
        time.sleep(0.05)
    app.drain()


def key_reports(app, count):
    """The next `count` key reports from the first press on (releases of keys pressed before
    the caller's request are skipped)."""
    first = app.wait_for(lambda m: m.get("key") == "press")
    return [first] + app.gather("key", count - 1)


def keys_seen(app, count):
    return [(m["key"], m["name"]) for m in key_reports(app, count)]


class KeyboardOnGtk(DaemonOnDesktop):
    def test_type_unicode_into_field(self):
        clear_field(self.app, self.daemon, "first")
        # Latin-1 (é ü ñ), shifted ASCII, an emoji, a combining accent, CJK, a ZWJ family, a flag,
        # a keysym the map lacks twice (reused binding) and a no-break space.
        text = "Hi, é ü ñ A~ 😀 e\u0301 中文字 👨\u200d👩\u200d👧 🇫🇷 ÿÿ\u00a0!"
        self.daemon.expect(request(action="type", text=text), OK)
        check(wait_text(self.app, "first", text) == text, "typed text differs")
        check(self.app.texts()["first"] == text, "field text differs")

    def test_keymap_back_between_requests(self):
        # An answer comes once the request before it has cleaned up: a type request answers when
        # its text is sent, and gives borrowed keycodes back after that.
        self.daemon.expect('{"action":"ping"}', PONG)
        before = keymap(self.desk)
        self.daemon.expect(request(action="type", text="ßø€"), OK)
        self.daemon.expect('{"action":"ping"}', PONG)
        check(keymap(self.desk) == before, "keymap differs after a type request")

    def test_many_distinct_characters(self):
        # More distinct missing keysyms than the map has spare keycodes: bindings are recycled.
        clear_field(self.app, self.daemon, "second")
        text = "".join(chr(0x4E00 + 7 * i) for i in range(40))
        self.daemon.expect(request(action="type", text=text), OK)
        check(wait_text(self.app, "second", text) == text, "long CJK text differs")

    def test_select_all_and_delete(self):
        focus_field(self.app, self.daemon, "first")
        self.daemon.expect(request(action="type", text="to delete"), OK)
        self.app.wait_for(lambda m: "texts" in m and m["texts"]["first"].endswith("to delete"))
        self.app.drain()
        self.daemon.expect(request(action="key_press", keys=["Ctrl", "A"]), OK)
        presses = [m for m in key_reports(self.app, 4) if m["key"] == "press"]
        check([(m["name"], m["state"] & CONTROL) for m in presses] == [("Control_L", 0), ("a", CONTROL)],
              f"ctrl+a arrived as {presses}")
        self.daemon.expect(request(action="key_press", keys=["backspace"]), OK)
        check(wait_text(self.app, "first", "") == "", "field not cleared")

    def test_tab_and_shift_tab_move_focus(self):
        focus_field(self.app, self.daemon, "first")
        self.daemon.expect(request(action="key_press", keys=["tab"]), OK)
        self.app.wait_for(lambda m: m.get("focus") == "second")
        self.daemon.expect(request(action="key_press", keys=["SHIFT", "Tab"]), OK)
        self.app.wait_for(lambda m: m.get("focus") == "first")
        self.daemon.expect(request(action="key_press", keys=["enter"]), OK)
        self.app.wait_for(lambda m: m.get("activate") == "first")

    def test_command_chord(self):
        self.app.drain()
        self.daemon.expect(request(action="key_press", keys=["cmd", "c"]), OK)
        seen = key_reports(self.app, 4)
        order = [(m["key"], m["name"]) for m in seen]
        check(order == [("press", "Super_L"), ("press", "c"), ("release", "c"), ("release", "Super_L")],
              f"cmd+c arrived as {order}")
        check(seen[1]["state"] & SUPER_OR_MOD4, f"c without the Super modifier: {seen[1]}")

    def test_hold_keys(self):
        self.app.drain()
        started = time.monotonic()
        self.daemon.expect(request(action="hold_key", keys=["up", "left"], durationMs=200), OK)
        check(time.monotonic() - started >= 0.2, "hold_key answered before its hold time")
        check(keys_seen(self.app, 4) == [("press", "Up"), ("press", "Left"), ("release", "Left"),
                                    ("release", "Up")], "held keys in the wrong order")
        self.app.drain()
        self.daemon.expect(request(action="hold_key", keys=["shift", "x", "f5"], durationMs=-5), OK)
        check(keys_seen(self.app, 2) == [("press", "F5"), ("release", "F5")], "hold_key pressed more than F5")

    def test_sigterm_mid_type_restores_keymap(self):
        before = keymap(self.desk)
        daemon = Deskhand(self.binary, self.desk.env)
        try:
            # Long enough (seconds) that the signal comes while keycodes are borrowed.
            text = "".join(chr(0x4E00 + 11 * i) for i in range(300))
            daemon.send(request(action="type", text=text))
            time.sleep(0.5)
            started = time.monotonic()
            daemon.proc.send_signal(signal.SIGTERM)
            status = daemon.proc.wait(timeout=5)
            check(status == -signal.SIGTERM, f"ended with {status}, not by SIGTERM")
            check(time.monotonic() - started < 2, "took too long to end")
        finally:
            daemon.kill()
        check(keymap(self.desk) == before, "keymap differs after SIGTERM mid-type")


if __name__ == "__main__":
    limit_run_time()
    DaemonOnDesktop.binary = sys.argv[1]
    unittest.main(argv=sys.argv[:1], verbosity=2)
