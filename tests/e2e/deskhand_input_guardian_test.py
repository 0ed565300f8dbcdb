"""deskhand leaves nothing held, however it ends: keys, buttons and borrowed keycodes are put
back by its guardian within moments of a SIGKILL, by the next daemon when the guardian died
too, and on SIGTERM even while the X server is stopped. A request cut short by a signal gets
no answer.

Usage: deskhand_input_guardian_test.py path/to/deskhand
"""

import json
import os
import signal
import sys
import time
import unittest

from deskhand_input_support import OK, Deskhand, InputApp, keymap
from desktop import Desktop

BINARY = None
PONG = '{"ok":true,"data":"pong"}'


def request(**fields):
    return json.dumps(fields, ensure_ascii=False)


def guardian_of(daemon):
    """The pid of the daemon's guardian (its one child)."""
    pid = daemon.proc.pid
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            children = [int(c) for c in f.read().split()]
        if children:
            return children[0]
        time.sleep(0.02)
    raise AssertionError("the daemon has no guardian")


def pressed(desk):
    """Keys and buttons the XTEST devices hold down, as xinput reports them."""
    down = []
    for device in ("Virtual core XTEST keyboard", "Virtual core XTEST pointer"):
        out = desk.run(["xinput", "query-state", device], check=True).stdout
        down += [line.strip() for line in out.splitlines() if line.strip().endswith("=down")]
    return down


def wait_until(condition, timeout):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


class GuardianTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desk = Desktop()
        cls.desk.__enter__()
        try:
            cls.app = InputApp(cls.desk)
            cls.keymap = keymap(cls.desk)
        except BaseException:
            cls.desk.__exit__(None, None, None)
            raise

    @classmethod
    def tearDownClass(cls):
        cls.desk.__exit__(None, None, None)

    def setUp(self):
        self.daemons = []

    def tearDown(self):
        for daemon in self.daemons:
            daemon.kill()
            for stream in (daemon.proc.stdin, daemon.proc.stdout, daemon.proc.stderr):
                try:
                    stream.close()
                except OSError:  # a pipe the daemon's end left broken
                    pass
        self.assertEqual(keymap(self.desk), self.keymap, "keymap differs after the test")

    def start(self):
        daemon = Deskhand(BINARY, self.desk.env)
        self.daemons.append(daemon)
        daemon.expect('{"action":"ping"}', PONG)
        return daemon

    def focus_cleared_field(self, daemon, name="first"):
        x, y = self.app.center(name)
        daemon.expect(request(action="click", x=x, y=y), OK)
        self.assertTrue(wait_until(lambda: self.app.focused() == name, 5), f"{name} not focused")
        daemon.expect(request(action="key_press", keys=["ctrl", "a"]), OK)
        daemon.expect(request(action="key_press", keys=["backspace"]), OK)
        self.assertTrue(wait_until(lambda: self.app.texts()[name] == "", 5), f"{name} not cleared")

    def kill(self, daemon):
        daemon.proc.send_signal(signal.SIGKILL)
        daemon.proc.wait(timeout=5)

    def test_sigkill_during_hold_key_releases_the_key(self):
        daemon = self.start()
        self.focus_cleared_field(daemon)
        daemon.send(request(action="hold_key", keys=["space"], durationMs=10000))
        self.assertTrue(wait_until(lambda: self.app.texts()["first"] != "", 5), "the held key typed nothing")
        self.kill(daemon)
        self.assertTrue(wait_until(lambda: not pressed(self.desk), 2), f"still down: {pressed(self.desk)}")
        text = self.app.texts()["first"]
        time.sleep(2)
        self.assertEqual(self.app.texts()["first"], text, "the field kept changing after the kill")
        self.assertEqual(pressed(self.desk), [])

    def test_sigkill_during_mouse_down_releases_the_button(self):
        daemon = self.start()
        x, y = self.app.center("pad")
        daemon.expect(request(action="mouse_down", x=x, y=y), OK)
        self.assertIn("button[1]=down", pressed(self.desk))
        self.kill(daemon)
        self.assertTrue(wait_until(lambda: not pressed(self.desk), 2), f"still down: {pressed(self.desk)}")

    def test_sigkill_during_long_type_restores_keymap_then_a_new_daemon_types_exactly(self):
        daemon = self.start()
        self.focus_cleared_field(daemon, "second")
        text = "".join(chr(0x4E00 + 13 * i) for i in range(120))
        daemon.send(request(action="type", text=text))
        self.assertTrue(wait_until(lambda: len(self.app.texts()["second"]) >= 25, 10), "typing did not start")
        self.assertNotEqual(keymap(self.desk), self.keymap, "no keycode borrowed at the kill")
        self.kill(daemon)
        self.assertTrue(wait_until(lambda: keymap(self.desk) == self.keymap, 2), "keymap not restored")

        fresh = self.start()
        self.focus_cleared_field(fresh, "second")
        for expected in ("Привет, мир! Ёё", "àéîõü ñ Ça déjà"):
            fresh.expect(request(action="key_press", keys=["ctrl", "a"]), OK)
            fresh.expect(request(action="key_press", keys=["backspace"]), OK)
            fresh.expect(request(action="type", text=expected), OK)
            self.assertTrue(wait_until(lambda: self.app.texts()["second"] == expected, 5),
                            f"typed {self.app.texts()['second']!r}, expected {expected!r}")

    def test_keycodes_of_a_daemon_whose_guardian_died_too_go_back_at_the_next_start(self):
        daemon = self.start()
        guardian = guardian_of(daemon)
        os.kill(guardian, signal.SIGKILL)
        daemon.send(request(action="type", text="".join(chr(0x0410 + i) for i in range(32)) * 20))
        self.assertTrue(wait_until(lambda: keymap(self.desk) != self.keymap, 5), "no keycode borrowed")
        self.kill(daemon)
        time.sleep(0.3)
        self.assertNotEqual(keymap(self.desk), self.keymap, "something restored the keymap after all")
        self.start()
        self.assertEqual(keymap(self.desk), self.keymap, "the next daemon left the orphaned keycodes bound")

    def test_sigterm_mid_request_ends_without_an_answer(self):
        for name, line in (("hold_key", request(action="hold_key", keys=["up"], durationMs=5000)),
                           ("type", request(action="type", text="中文字" * 200))):
            daemon = self.start()
            daemon.send(line)
            time.sleep(0.5)
            started = time.monotonic()
            daemon.proc.send_signal(signal.SIGTERM)
            status = daemon.proc.wait(timeout=5)
            elapsed = time.monotonic() - started
            self.assertEqual(status, -signal.SIGTERM, name)
            self.assertLess(elapsed, 1, f"{name}: took {elapsed:.2f}s to end")
            self.assertIsNone(daemon._lines.get(timeout=5), f"{name} was answered")
            self.assertTrue(wait_until(lambda: not pressed(self.desk), 1), f"still down: {pressed(self.desk)}")

    def test_stopped_server_delays_input_by_its_deadline_and_sigterm_still_ends(self):
        daemon = self.start()
        self.focus_cleared_field(daemon)
        server = self.desk.server_pid
        os.kill(server, signal.SIGSTOP)
        try:
            for line in (request(action="key_press", keys=["a"]), request(action="type", text="ßø"),
                         request(action="click", x=5, y=5)):
                started = time.monotonic()
                self.assertEqual(daemon.ask(line, timeout=5), OK, line)
                self.assertLess(time.monotonic() - started, 2, f"{line} waited too long")
            daemon.send(request(action="hold_key", keys=["down"], durationMs=5000))
            time.sleep(0.2)
            started = time.monotonic()
            daemon.proc.send_signal(signal.SIGTERM)
            daemon.proc.wait(timeout=5)
            elapsed = time.monotonic() - started
            self.assertLess(elapsed, 1, f"took {elapsed:.2f}s to end")
        finally:
            os.kill(server, signal.SIGCONT)
        self.assertTrue(wait_until(lambda: not pressed(self.desk), 3), f"still down: {pressed(self.desk)}")


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    unittest.main(verbosity=2)
