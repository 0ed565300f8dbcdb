"""The checks every real application gets (tests/e2e/realapps_*_test.py): one family of
applications shares one private desktop, each application one test class.

    /usr/bin/python3 realapps_browsers_test.py PATH_TO_UIPROBE PATH_TO_DESKHAND

A family's test file declares a class per application on top of RealAppChecks and hands them
to `main`. Nothing here measures time: the speed goals are the bench's
(bench/realapps_figures.py).
"""

import os
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from deskhand_input_support import Deskhand  # noqa: E402
from realapps import (INVISIBLE_FORMAT, MIXED_TEXT, AppDesktop, alive, centre,  # noqa: E402
                      nodes, probe, run_uiprobe, type_and_read_back)

UIPROBE = None
DESKHAND = None
# A member that must be there, whatever its value; one that must not be there.
PRESENT = object()
ABSENT = object()
# After a click, what the application draws and tells the bus takes a moment.
SETTLE_S = 0.7
SNAPSHOT_TRIES = 3


def matches(node, wanted):
    def holds(key, value):
        if value is PRESENT:
            return key in node
        if value is ABSENT:
            return key not in node
        return node.get(key) == value
    return all(holds(key, value) for key, value in wanted.items())


class RealAppChecks:
    """Mixed into a unittest.TestCase per application. Class attributes:
    KIND: the application (a key of realapps.LAUNCHERS);
    MAIN_CONTROLS: what the default snapshot must show, each as the members a node must have;
    FIELD: the members of the node to click into, which then is the focused node;
    CHECK_BOX: the members of the node whose box a click toggles;
    TYPED_FIELD: the members of the node whose value shows the typed text, if the application
    has one."""

    KIND = None
    MAIN_CONTROLS = ()
    FIELD = None
    CHECK_BOX = None
    TYPED_FIELD = None
    desk = None

    @classmethod
    def setUpClass(cls):
        cls.app = cls.desk.launch(cls.KIND)
        cls.hand = Deskhand(DESKHAND, cls.desk.env)

    @classmethod
    def tearDownClass(cls):
        cls.hand.kill()

    def setUp(self):
        self.desk.activate(self.app)

    # -- helpers ---------------------------------------------------------------------------

    def snapshot(self, *args):
        snapshot, _, status = run_uiprobe(self.desk, UIPROBE, self.app.pid, *args)
        self.assertEqual(status, 0)
        self.assertIsNotNone(snapshot, "uiprobe printed no JSON")
        return snapshot

    def snapshot_showing(self, *wanted):
        """A default snapshot holding a node for each of `wanted`, out of up to SNAPSHOT_TRIES:
        on a loaded machine a run may spend its half second early (the bench measures that),
        which is not what these checks are about."""
        for _ in range(SNAPSHOT_TRIES):
            snapshot = self.snapshot()
            if all(any(matches(n, w) for n in nodes(snapshot["tree"])) for w in wanted):
                break
        return snapshot

    def node(self, snapshot, wanted):
        found = [n for n in nodes(snapshot["tree"]) if matches(n, wanted)]
        self.assertTrue(found, f"no node with {wanted} in the default snapshot")
        return found[0]

    def click(self, box):
        x, y = centre(box)
        self.hand.ask(f'{{"action":"click","x":{x},"y":{y}}}')
        time.sleep(SETTLE_S)

    # -- checks ----------------------------------------------------------------------------

    def test_check_box_click_at_its_centre_toggles_it(self):
        wanted = {**self.CHECK_BOX, "bbox": PRESENT, "enabled": ABSENT}  # a disabled one stays
        box = self.node(self.snapshot_showing(wanted), wanted)["bbox"]
        before = probe(self.desk, "atbox", self.app.pid, *box)
        self.assertIsNotNone(before, f"AT-SPI shows no control at {box}")
        self.click(box)
        after = probe(self.desk, "atbox", self.app.pid, *box)
        self.click(box)  # back as it was, for the other checks
        self.assertNotEqual(before["checked"], after["checked"], f"{before} after a click")

    def test_default_snapshot_shows_the_main_controls(self):
        snapshot = self.snapshot_showing(*self.MAIN_CONTROLS)
        for wanted in self.MAIN_CONTROLS:
            with self.subTest(wanted=wanted):
                self.node(snapshot, wanted)

    def test_field_clicked_into_is_the_focused_node(self):
        wanted = {**self.FIELD, "bbox": PRESENT}
        self.click(self.node(self.snapshot_showing(wanted), wanted)["bbox"])
        snapshot = self.snapshot_showing({**self.FIELD, "focused": True})
        focused = [n for n in nodes(snapshot["tree"]) if n.get("focused")]
        self.assertTrue(any(matches(n, self.FIELD) for n in focused),
                        f"focused after the click: {focused}")

    def test_survives_ten_snapshots_and_still_answers(self):
        for run in range(10):
            with self.subTest(run=run):
                self.snapshot()
        self.assertTrue(alive(self.desk, self.app), "the application is gone or does not answer")

    def test_typed_mixed_text_reads_back_exactly(self):
        typed = type_and_read_back(self.desk, self.hand, self.app)
        # Firefox puts a U+FEFF after each emoji into the text it shows the bus.
        self.assertEqual(typed.translate(INVISIBLE_FORMAT), MIXED_TEXT)
        if self.TYPED_FIELD:
            snapshot = self.snapshot_showing({**self.TYPED_FIELD, "value": PRESENT})
            self.assertEqual(self.node(snapshot, self.TYPED_FIELD).get("value"), MIXED_TEXT)


def main(*classes):
    """Runs the classes' checks on one shared desktop; ends the process with their verdict."""
    global UIPROBE, DESKHAND
    UIPROBE, DESKHAND = (os.path.abspath(p) for p in sys.argv[1:3])
    # ctest ends a test that runs out of time with SIGTERM: stop the desktop on the way out.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    with AppDesktop() as desk:
        for cls in classes:
            cls.desk = desk
        loader = unittest.defaultTestLoader
        suite = unittest.TestSuite(loader.loadTestsFromTestCase(c) for c in classes)
        result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
