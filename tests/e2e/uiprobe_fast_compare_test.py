"""The libdbus reader (`uiprobe`) against the libatspi reader (`uiprobe-atspi`) on the same
applications of one private desktop: the widget factory, generated GTK applications (a few
thousand widgets in nested containers, one container with thousands of children, widgets that
change while being read) and a stopped application. One more small application is first read
before any client has switched its accessibility bridge on: the libdbus reader must read it
through the bus, leave the bridge off, and read the same tree as later through its own socket.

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
from desktop import DEBIAN_PYTHON, Desktop, limit_run_time  # noqa: E402

FAST = None
REFERENCE = None
GENERATED_APP = os.path.join(HERE, "apps", "generated_gtk_app.py")
# Enough to hold every element of every test application.
WHOLE_TREE = ["--max-elements", "1000000", "--max-depth", "1000"]
# Not a speed goal (bench/ measures that): only a hang or an ignored budget breaks it.
HANG_BOUND_S = 3.0
RUNS = 3
# Whether an application's accessibility bridge is on: the GTK bridge declares its cache
# interface once a client has asked for its socket.
BRIDGE_STATE = (
    "import sys\n"
    "from gi.repository import Gio, GLib\n"
    "session = Gio.bus_get_sync(Gio.BusType.SESSION)\n"
    "address = session.call_sync('org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus', 'GetAddress',\n"
    "                            None, None, 0, -1).unpack()[0]\n"
    "bus = Gio.DBusConnection.new_for_address_sync(address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT\n"
    "    | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)\n"
    "daemon = ('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus')\n"
    "apps = bus.call_sync('org.a11y.atspi.Registry', '/org/a11y/atspi/accessible/root',\n"
    "                     'org.a11y.atspi.Accessible', 'GetChildren', None, None, 0, -1).unpack()[0]\n"
    "for name, _ in apps:\n"
    "    pid = bus.call_sync(*daemon, 'GetConnectionUnixProcessID', GLib.Variant('(s)', (name,)),\n"
    "                        None, 0, -1).unpack()[0]\n"
    "    if pid == int(sys.argv[1]):\n"
    "        xml = bus.call_sync(name, '/org/a11y/atspi/cache', 'org.freedesktop.DBus.Introspectable',\n"
    "                            'Introspect', None, None, 0, -1).unpack()[0]\n"
    "        print('on' if 'org.a11y.atspi.Cache' in xml else 'off')\n")


def nodes_by_id(document):
    found = {}

    def visit(nodes):
        for node in nodes:
            found[node["id"]] = {k: v for k, v in node.items() if k != "children"}
            visit(node.get("children", []))

    visit(document["tree"])
    return found


def run_binary(desk, binary, pid, *extra, env=None):
    started = time.monotonic()
    run = subprocess.run([binary, "--target-pid", str(pid), *WHOLE_TREE, *extra],
                         env=env or desk.env, capture_output=True, text=True, timeout=30)
    return {"status": run.returncode, "stdout": run.stdout, "stderr": run.stderr,
            "elapsed": time.monotonic() - started}


class FastReaderAgainstLibatspi(unittest.TestCase):
    """Everything is read once in setUpClass, the libdbus reader first: each run of the
    libatspi reader makes every application build its whole cache (Cache.GetItems), which keeps
    a large application busy for seconds, so no libdbus reading may follow one."""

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
            # Started last: libatspi switches on the bridge of every application it lists.
            cls.apps["fresh"] = cls.desk.start_app([DEBIAN_PYTHON, GENERATED_APP, "nested", "--groups", "4"])
            cls.desk.wait_window(cls.apps["fresh"].pid, timeout=30)
            cls.read_fresh_application()
            cls.read_everything()
        finally:
            cls.desk.stop()

    @classmethod
    def bridge_state(cls, app):
        run = cls.desk.run([DEBIAN_PYTHON, "-c", BRIDGE_STATE, str(cls.apps[app].pid)], timeout=20)
        return run.stdout.strip()

    @classmethod
    def read_fresh_application(cls):
        """Reads the fresh application through the bus (retrying until it has registered), then
        switches its bridge on and reads it through its own socket."""
        pid = cls.apps["fresh"].pid
        cls.fresh_via_bus = []
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and len(cls.fresh_via_bus) < RUNS:
            run = run_binary(cls.desk, FAST, pid)
            if run["stdout"].startswith("{") and json.loads(run["stdout"])["nodeCount"] > 0:
                cls.fresh_via_bus.append(run)
            else:
                time.sleep(0.2)
        cls.fresh_bridge_after_reading = cls.bridge_state("fresh")
        cls.desk.wait_accessible(pid, timeout=30)
        cls.fresh_bridge_after_libatspi = cls.bridge_state("fresh")
        cls.fresh_direct = [run_binary(cls.desk, FAST, pid) for _ in range(RUNS)]

    @classmethod
    def read_everything(cls):
        desk, pid = cls.desk, {name: app.pid for name, app in cls.apps.items()}
        cls.runs = []

        def read(binary, app, *extra, env=None):
            run = run_binary(desk, binary, pid[app], *extra, env=env)
            cls.runs.append(run)
            return run

        cls.fast = {app: [read(FAST, app) for _ in range(RUNS)] for app in ("factory", "nested", "wide")}
        cls.fast_text = [read(FAST, "factory", "--format", "text") for _ in range(RUNS)]
        cls.changing = [read(FAST, "changing") for _ in range(RUNS)]
        os.kill(pid["nested"], signal.SIGSTOP)
        try:
            cls.stopped = read(FAST, "nested")
            cls.others_while_stopped = [read(FAST, "factory", "--format", "text") for _ in range(RUNS)]
        finally:
            os.kill(pid["nested"], signal.SIGCONT)
        cls.after_continue = [read(FAST, "nested", "--format", "text") for _ in range(RUNS)]
        no_bus = {k: v for k, v in desk.env.items()
                  if k not in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS")}
        cls.without_bus = read(FAST, "factory", env=no_bus)
        # The reference last.
        cls.reference = {app: [read(REFERENCE, app) for _ in range(RUNS)]
                         for app in ("factory", "nested", "wide")}
        cls.reference_text = [read(REFERENCE, "factory", "--format", "text") for _ in range(RUNS)]

    def test_every_run_ends_cleanly_within_bounds(self):
        for run in self.runs + self.fresh_via_bus + self.fresh_direct:
            self.assertEqual(run["status"], 0, run["stdout"][:200])
            self.assertEqual(run["stderr"], "")
            self.assertLess(run["elapsed"], HANG_BOUND_S)

    def fullest(self, runs):
        """The fullest of a few runs: the one that got furthest before the budget ran out."""
        documents = [json.loads(run["stdout"]) for run in runs]
        for document in documents:
            self.assertEqual(document["nodeCount"], len(nodes_by_id(document)))
        return max(documents, key=lambda d: d["nodeCount"])

    def assert_same_tree(self, app):
        fast, reference = self.fullest(self.fast[app]), self.fullest(self.reference[app])
        # Not the name: libatspi's first call to an application fetches its whole cache, and a
        # name asked for after that can time out, leaving the window's class name instead.
        self.assertEqual(fast["app"]["pid"], reference["app"]["pid"])
        fast_nodes, reference_nodes = nodes_by_id(fast), nodes_by_id(reference)
        self.assertIn("0", fast_nodes, "the window was not read")
        if not reference_nodes:
            self.skipTest("the libatspi reader read nothing within its budget")
        for node_id in sorted(set(fast_nodes) & set(reference_nodes)):
            self.assertEqual(fast_nodes[node_id], reference_nodes[node_id], node_id)
        # Neither reader sees anything the other one would not print at the same place.
        for node_id in set(fast_nodes) ^ set(reference_nodes):
            bigger = fast_nodes if node_id in fast_nodes else reference_nodes
            smaller = reference_nodes if bigger is fast_nodes else fast_nodes
            self.assertGreater(len(bigger), len(smaller), node_id)
        return fast_nodes

    def test_widget_factory_reads_the_same(self):
        fast = self.assert_same_tree("factory")
        roles = {n["role"] for n in fast.values()}
        self.assertTrue({"AXWindow", "AXButton", "AXCheckBox", "AXTextField"} <= roles, roles)

    def test_nested_containers_read_the_same(self):
        fast = self.assert_same_tree("nested")
        self.assertIn("Button 0.0", [n.get("name") for n in fast.values()])
        self.assertIn("entry 0.0", [n.get("value") for n in fast.values()])

    def test_wide_container_reads_the_same(self):
        # Its children are read one index at a time: each label sits at its own index. The viewport
        # and the box between the scrolled window and the labels are there for layout only: the
        # labels take their place.
        labels = [(node_id, node.get("name")) for node_id, node in
                  nodes_by_id(self.fullest(self.fast["wide"])).items() if node["role"] == "AXStaticText"]
        self.assertEqual(labels[:1], [("0.0.0", "Item 0")])
        for node_id, name in labels:
            self.assertEqual(name, "Item " + node_id.rsplit(".", 1)[1])
        # libatspi gets nothing of it within its budget on most machines (its whole-cache fetch
        # alone takes longer): the comparison is then skipped.
        self.assert_same_tree("wide")

    def test_text_format_of_both_readers_agrees_line_by_line(self):
        fast = max((run["stdout"].splitlines() for run in self.fast_text), key=len)
        reference = max((run["stdout"].splitlines() for run in self.reference_text), key=len)
        self.assertTrue(fast and fast[0].startswith("[0] AXWindow"), fast[:2])
        if not reference or not reference[0].startswith("[0]"):
            self.skipTest("the libatspi reader read nothing within its budget")
        shorter = min(len(fast), len(reference))
        for index, (fast_line, reference_line) in enumerate(zip(fast, reference)):
            if index == shorter - 1 and len(fast) != len(reference):
                # The shorter run's last node can be the one whose children the budget cut
                # off: a leaf there, a container in the other run, so its "enabled" flag (shown
                # on leaves only) is the one thing that may differ.
                fast_line, reference_line = (re.sub(r" \(enabled\)|enabled, ", "", line)
                                             for line in (fast_line, reference_line))
            self.assertEqual(fast_line, reference_line)

    def test_application_with_its_bridge_off_is_read_through_the_bus_unchanged(self):
        self.assertEqual(len(self.fresh_via_bus), RUNS, "the fresh application was never read")
        self.assertEqual(self.fresh_bridge_after_reading, "off")
        self.assertEqual(self.fresh_bridge_after_libatspi, "on")
        via_bus = nodes_by_id(self.fullest(self.fresh_via_bus))
        direct = nodes_by_id(self.fullest(self.fresh_direct))
        self.assertIn("Button 0.0", [n.get("name") for n in via_bus.values()])
        for node_id in sorted(set(via_bus) & set(direct)):
            self.assertEqual(via_bus[node_id], direct[node_id], node_id)

    def test_changing_application_gives_whole_snapshots(self):
        label = re.compile(r"^(Changing|Renamed) \d+$")
        windows_read = 0
        for run in self.changing:
            document = json.loads(run["stdout"])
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
        self.assertEqual(json.loads(self.stopped["stdout"])["nodeCount"], 0)
        # The other applications are still read while one is stopped, and it is read again
        # once it goes on.
        for runs in (self.others_while_stopped, self.after_continue):
            lines = max((run["stdout"].splitlines() for run in runs), key=len)
            self.assertTrue(lines and lines[0].startswith("[0] AXWindow"), lines[:3])

    def test_no_accessibility_bus_answers_at_once(self):
        self.assertEqual(json.loads(self.without_bus["stdout"])["nodeCount"], 0)


if __name__ == "__main__":
    limit_run_time()
    FAST, REFERENCE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
