"""uiprobe connects only to local sockets of its own user, whatever names another address.

    /usr/bin/python3 uiprobe_hostile_bus_test.py PATH_TO_UIPROBE

libdbus starts the program of a unixexec: address. Addresses reach uiprobe from the AT_SPI_BUS
root-window property (any X client may set it), the environment, and each application's
GetApplicationBusAddress answer; here each of them names `touch MARKER`, and no marker may
appear.
"""

import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import DEBIAN_PYTHON, Desktop  # noqa: E402

UIPROBE = None
PEER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "hostile_atspi_peer.py")


def touching(marker):
    return f"unixexec:path=/usr/bin/touch,argv0=touch,argv1={marker}"


class HostileAddressTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desk = Desktop(width=800, height=600, window_manager=False)
        cls.desk.__enter__()
        cls.scratch = tempfile.mkdtemp(prefix="hostile-")
        cls.a11y_address = cls.desk.run(["xprop", "-root", "-notype", "AT_SPI_BUS"]).stdout.split('"')[1]
        # The peer's own answer names a marker of its own.
        cls.peer_marker = os.path.join(cls.scratch, "peer-marker")
        cls.peer_log = os.path.join(cls.scratch, "peer-log")
        cls.peer = cls.desk.spawn([DEBIAN_PYTHON, PEER, cls.a11y_address, touching(cls.peer_marker), cls.peer_log])
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline and not cls._peer_said("ready"):
            time.sleep(0.05)
        if not cls._peer_said("ready"):
            cls.tearDownClass()
            raise RuntimeError("the hostile peer did not join the accessibility bus")

    @classmethod
    def tearDownClass(cls):
        cls.desk.__exit__(None, None, None)
        subprocess.run(["rm", "-rf", cls.scratch], check=False)

    @classmethod
    def _peer_said(cls, word):
        try:
            with open(cls.peer_log) as log:
                return word in log.read().split()
        except FileNotFoundError:
            return False

    def setUp(self):
        self.desk.run(["xprop", "-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS", self.a11y_address],
                      check=True)
        if os.path.exists(self.peer_log):
            os.remove(self.peer_log)

    def probe(self, env_changes=None, cwd=None):
        env = dict(self.desk.env, **(env_changes or {}))
        env = {k: v for k, v in env.items() if v is not None}
        return subprocess.run([UIPROBE, "--target-pid", str(self.peer.pid)], env=env, cwd=cwd or self.scratch,
                              capture_output=True, text=True, timeout=20)

    def assert_nothing_ran(self, *markers):
        time.sleep(0.3)  # a started program would have had time to run
        for marker in markers:
            self.assertFalse(os.path.exists(marker), f"{marker} was created")

    def test_root_property_naming_a_program_is_ignored(self):
        marker = os.path.join(self.scratch, "root-marker")
        self.desk.run(["xprop", "-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS", touching(marker)],
                      check=True)
        result = self.probe()
        self.assertIn(result.returncode, (0, 1))
        self.assert_nothing_ran(marker, self.peer_marker)
        # The property counted as absent: the bus was found through the session bus, and the
        # peer was reached and asked for its socket.
        self.assertTrue(self._peer_said("asked"), result.stdout)

    def test_environment_naming_a_program_is_ignored(self):
        marker = os.path.join(self.scratch, "env-marker")
        result = self.probe({"AT_SPI_BUS_ADDRESS": touching(marker)})
        self.assertIn(result.returncode, (0, 1))
        self.assert_nothing_ran(marker, self.peer_marker)
        self.assertTrue(self._peer_said("asked"), result.stdout)

    def test_every_source_hostile_finds_no_bus(self):
        markers = [os.path.join(self.scratch, name) for name in ("m-env", "m-root", "m-session")]
        self.desk.run(["xprop", "-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS", touching(markers[1])],
                      check=True)
        result = self.probe({"AT_SPI_BUS_ADDRESS": touching(markers[0]),
                             "DBUS_SESSION_BUS_ADDRESS": touching(markers[2])})
        self.assertIn(result.returncode, (0, 1))
        self.assert_nothing_ran(*markers)
        self.assertFalse(self._peer_said("asked"))

    def test_tcp_and_autolaunch_are_refused_like_absent_addresses(self):
        for address in ("tcp:host=127.0.0.1,port=1", "autolaunch:", "unix:path=/nonexistent;unixexec:path=/usr/bin/touch"):
            with self.subTest(address=address):
                if os.path.exists(self.peer_log):
                    os.remove(self.peer_log)
                result = self.probe({"AT_SPI_BUS_ADDRESS": address})
                self.assertIn(result.returncode, (0, 1))
                self.assertTrue(self._peer_said("asked"), result.stdout)


if __name__ == "__main__":
    UIPROBE = sys.argv.pop(1)
    unittest.main()
