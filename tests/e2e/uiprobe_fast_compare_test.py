"""The libdbus reader (`uiprobe`) against the libatspi reader (`uiprobe-atspi`) on the same
applications of one private desktop: the widget factory, generated GTK applications (a few
thousand widgets in nested containers, one container with thousands of children, widgets that
change while being read) and a stopped application.

    /usr/bin/python3 uiprobe_fast_compare_test.py PATH_TO_UIPROBE PATH_TO_UIPROBE_ATSPI

Both readers stop at the 0.5 s budget, so on a loaded machine either may print only the first
part of a tree. Ids are positions in the depth-first walk, so every node that both print must
be the same node with the same fields: that is what is compared.
"""

import json
import os
import re
import signal
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from desktop import DEBIAN_PYTHON, Desktop  # noqa: E402

FAST = None
REFERENCE = None
GENERATED_APP = os.path.join(HERE, "apps", "generated_gtk_app.py")
# Enough to hold every element of every test application.
WHOLE_TREE = ["--max-elements", "1000000", "--max-depth", "1000"]
# Not a speed goal (bench/ measures that): only a hang or an ignored budget breaks it.
HANG_BOUND_S = 3.0
RUNS = 3


def nodes_by_id(document):
    found = {}

    def visit(nodes):
        for node in nodes:
            found[node["id"]] = {k: v for k, v in node.items() if k != "children"}
            visit(node.get("children", []))

    visit(document["tree"])
    return found


class FastReaderAgainstLibatspi(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desk = Desktop()
        cls.desk.start()
        try:
            cls.apps = {
                "factory": cls.desk.start_app(["gtk3-widget-factory"]),
                "nested": cls.desk.start_app([DEBIAN_PYTHON, GENERATED_APP, "nested"]),
                "wide": cls.desk.start_app([DEBIAN_PYTHON, GENERATED_APP, "wide"]),
                "changing": cls.desk.start_app([DEBIAN_PYTHON, GENERATED_APP, "changing"]),
            }
            for app in cls.apps.values():
                cls.desk.wait_window(app.pid, timeout=30)
                cls.desk.wait_accessible(app.pid, timeout=30)
        except BaseException:
            cls.desk.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.desk.stop()

    def snapshot(self, binary, pid, *extra):
        started = time.monotonic()
        run = self.desk.run([binary, "--target-pid", str(pid), *WHOLE_TREE, *extra], timeout=30)
        elapsed = time.monotonic() - started
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertEqual(run.stderr, "")
        self.assertLess(elapsed, HANG_BOUND_S)
        return run.stdout, elapsed

    def wait_until_answering(self):
        """libatspi fetches every application's whole cache (Cache.GetItems) when it meets it,
        on each run of uiprobe-atspi: a large application stays busy for a while afterwards.
        Waits until each answers a one-window snapshot quickly again, so that the next reading
        is not measured against that backlog."""
        for app in self.apps.values():
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline:
                started = time.monotonic()
                run = self.desk.run([FAST, "--target-pid", str(app.pid), "--max-depth", "0"],
                                    timeout=30)
                if '"nodeCount":1' in run.stdout and time.monotonic() - started < 0.3:
                    break
                time.sleep(0.2)

    def largest(self, binary, pid):
        """The fullest of a few runs: the one that got furthest before the budget ran out."""
        documents = [json.loads(self.snapshot(binary, pid)[0]) for _ in range(RUNS)]
        for document in documents:
            self.assertEqual(document["nodeCount"], len(nodes_by_id(document)))
        return max(documents, key=lambda d: d["nodeCount"])

    def longest_text(self, binary, pid):
        runs = [self.snapshot(binary, pid, "--format", "text")[0].splitlines() for _ in range(RUNS)]
        return max(runs, key=len)

    def assert_same_tree(self, app):
        pid = self.apps[app].pid
        self.wait_until_answering()
        fast = self.largest(FAST, pid)
        reference = self.largest(REFERENCE, pid)
        # Not the name: libatspi's first call to an application fetches its whole cache, and a
        # name asked for after that can time out, leaving the window's class name instead.
        self.assertEqual(fast["app"]["pid"], reference["app"]["pid"])
        fast_nodes, reference_nodes = nodes_by_id(fast), nodes_by_id(reference)
        self.assertIn("0", fast_nodes, "the window was not read")
        common = sorted(set(fast_nodes) & set(reference_nodes))
        self.assertTrue(common)
        for node_id in common:
            self.assertEqual(fast_nodes[node_id], reference_nodes[node_id], node_id)
        # Neither reader sees anything the other one would not print at the same place.
        for node_id in set(fast_nodes) ^ set(reference_nodes):
            bigger = fast_nodes if node_id in fast_nodes else reference_nodes
            smaller = reference_nodes if bigger is fast_nodes else fast_nodes
            self.assertGreater(len(bigger), len(smaller), node_id)
        return fast, reference

    def test_widget_factory_reads_the_same(self):
        fast, _ = self.assert_same_tree("factory")
        roles = {n["role"] for n in nodes_by_id(fast).values()}
        self.assertTrue({"AXWindow", "AXButton", "AXCheckBox", "AXTextField"} <= roles, roles)

    def test_nested_containers_read_the_same(self):
        fast, _ = self.assert_same_tree("nested")
        names = [n.get("name", "") for n in nodes_by_id(fast).values()]
        self.assertIn("Button 0.0", names)
        values = {n.get("value") for n in nodes_by_id(fast).values()}
        self.assertIn("entry 0.0", values)  # entries read their text as their value

    def test_wide_container_reads_the_same(self):
        fast, _ = self.assert_same_tree("wide")
        names = [n.get("name") for n in nodes_by_id(fast).values()]
        self.assertIn("Item 0", names)

    def test_text_format_of_both_readers_agrees_line_by_line(self):
        pid = self.apps["factory"].pid
        self.wait_until_answering()
        fast = self.longest_text(FAST, pid)
        reference = self.longest_text(REFERENCE, pid)
        self.assertTrue(fast)
        for fast_line, reference_line in zip(fast, reference):
            self.assertEqual(fast_line, reference_line)

    def test_changing_application_gives_whole_snapshots(self):
        pid = self.apps["changing"].pid
        self.wait_until_answering()
        label = re.compile(r"^(Changing|Renamed) \d+$")
        windows_read = 0
        for _ in range(RUNS):
            document = json.loads(self.snapshot(FAST, pid)[0])
            nodes = nodes_by_id(document)
            self.assertEqual(document["nodeCount"], len(nodes))
            if "0" in nodes:
                windows_read += 1
                self.assertEqual(nodes["0"].get("name"), "Generated changing")
            for node in nodes.values():
                if node["role"] == "AXStaticText":
                    self.assertRegex(node.get("name", ""), label)
        self.assertGreater(windows_read, 0)

    def test_stopped_application_does_not_hold_the_run(self):
        app = self.apps["nested"]
        self.wait_until_answering()
        os.kill(app.pid, signal.SIGSTOP)
        try:
            output, _ = self.snapshot(FAST, app.pid)
            self.assertEqual(json.loads(output)["nodeCount"], 0)
            # The other applications are still read while one is stopped.
            lines = self.longest_text(FAST, self.apps["factory"].pid)
            self.assertTrue(lines and lines[0].startswith("[0] AXWindow"), lines[:3])
        finally:
            os.kill(app.pid, signal.SIGCONT)
        lines = self.longest_text(FAST, app.pid)
        self.assertTrue(lines and lines[0].startswith("[0] AXWindow"), lines[:3])

    def test_no_accessibility_bus_answers_at_once(self):
        env = {k: v for k, v in self.desk.env.items()
               if k not in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS")}
        run = subprocess.run([FAST, "--target-pid", str(self.apps["factory"].pid)], env=env,
                             capture_output=True, text=True, timeout=30)
        self.assertEqual(run.returncode, 0)
        self.assertEqual(run.stderr, "")
        self.assertEqual(json.loads(run.stdout)["nodeCount"], 0)


if __name__ == "__main__":
    FAST, REFERENCE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
