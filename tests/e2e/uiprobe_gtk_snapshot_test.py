"""uiprobe against a real GTK application on a private desktop (Xvfb, AT-SPI, jwm).

    /usr/bin/python3 uiprobe_gtk_snapshot_test.py PATH_TO_UIPROBE

The widget factory is the frontmost application throughout; the tests that change its state
(a click, a stop signal) restore it before they end.
"""

import json
import os
import re
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import MARKER, Desktop, limit_run_time  # noqa: E402

UIPROBE = None
APP_NAME = "gtk3-widget-factory"
APP_ID = "org.gtk.WidgetFactory"
# A pid no process can have: above the kernel's pid_max limit.
PID_WITHOUT_PROCESS = 2147483647
# Not a speed goal (bench/ measures that): a bound that only a hang or a budget ignored
# would break, loose enough for a loaded CI machine.
HANG_BOUND_S = 3.0

NODE_KEYS = ("id", "role", "name", "identifier", "bbox", "enabled", "focused", "value",
             "children")
TEXT_LINE = re.compile(r'^(?P<indent>(  )*)\[(?P<id>\d+(\.\d+)*)\] (?P<role>AX\w+)')


def walk(nodes):
    """Every node of a forest, parents before children."""
    for node in nodes:
        yield node
        yield from walk(node.get("children", []))


def find(tree, role, name):
    return [n for n in walk(tree) if n["role"] == role and n.get("name") == name]


def marked_pids(desk):
    """The processes of this desktop, the ones its buses started included."""
    needle = f"{MARKER}={desk.env[MARKER]}".encode()
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                if entry.isdigit() and needle in f.read().split(b"\0"):
                    found.append(int(entry))
        except OSError:
            pass
    return found


def cmdline(pid):
    with open(f"/proc/{pid}/cmdline", "rb") as f:
        return f.read()


class UiprobeOnGtk(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desk = Desktop()
        cls.desk.start()
        try:
            cls.app = cls.desk.start_app([APP_NAME])
            cls.desk.wait_window(cls.app.pid)
            cls.desk.wait_accessible(cls.app.pid)
        except BaseException:
            cls.desk.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.desk.stop()

    def uiprobe(self, *args, env=None):
        """Runs uiprobe; returns (exit status, stdout) after checking stderr is empty."""
        started = time.monotonic()
        r = subprocess.run([UIPROBE, *args], env=env or self.desk.env, capture_output=True,
                           timeout=30)
        took = time.monotonic() - started
        self.assertEqual(r.stderr, b"", f"stderr of uiprobe {args}")
        self.assertLess(took, HANG_BOUND_S, f"uiprobe {args} took {took:.2f}s")
        return r.returncode, r.stdout.decode("utf-8")

    def snapshot(self, *args):
        status, out = self.uiprobe(*args)
        self.assertEqual(status, 0)
        self.assertTrue(out.endswith("\n") and out.count("\n") == 1, "one line of JSON")
        return json.loads(out)

    def assert_valid_snapshot(self, doc):
        self.assertEqual(list(doc), ["app", "timestamp", "nodeCount", "tree"])
        self.assertEqual(doc["app"], {"name": APP_NAME, "pid": self.app.pid, "bundleId": APP_ID})
        self.assertAlmostEqual(doc["timestamp"], time.time(), delta=60)
        tree = doc["tree"]
        self.assertEqual(doc["nodeCount"], sum(1 for _ in walk(tree)))
        self.assertLessEqual(doc["nodeCount"], 150)
        self.assertEqual(tree[0]["id"], "0")
        self.assertEqual(tree[0]["role"], "AXWindow")
        width, height = self.desk.width, self.desk.height
        for root in tree:
            self.assertRegex(root["id"], r"^\d+$")
        for node in walk(tree):
            self.assertEqual([k for k in NODE_KEYS if k in node], list(node), node["id"])
            self.assertRegex(node["role"], r"^AX[A-Za-z]+$")
            self.assertNotIn(node["role"], ("AXUnknown", "AXScrollBar", "AXSplitter"))
            self.assertTrue({"name", "value", "children"} & set(node), node["id"])
            for i, child in enumerate(node.get("children", [])):
                self.assertEqual(child["id"], f"{node['id']}.{i}")
            if "bbox" in node:
                x, y, w, h = node["bbox"]
                self.assertTrue(0 <= x and 0 <= y and x + w <= width and y + h <= height,
                                f"{node['id']} box {node['bbox']} off the screen")

    def snapshot_with_known_controls(self, *args):
        """A valid snapshot that reached the header bar's controls. Every run is checked; on a
        loaded machine the 0.5 s budget may end a run before them, so a few runs are allowed."""
        wanted = (("AXButton", "Close"), ("AXButton", "Minimize"), ("AXRadioButton", "Page 1"),
                  ("AXCheckBox", "Menu"))
        for _ in range(5):
            doc = self.snapshot(*args)
            self.assert_valid_snapshot(doc)
            found = [find(doc["tree"], role, name) for role, name in wanted]
            if all(found):
                for nodes in found:
                    self.assertIn("bbox", nodes[0])
                return doc
        self.fail(f"no run reached {wanted}")

    def test_json_snapshot_of_the_frontmost_application(self):
        self.snapshot_with_known_controls()

    def test_json_snapshot_by_pid(self):
        self.snapshot_with_known_controls("--target-pid", str(self.app.pid), "--exclude-apps",
                                          APP_NAME)

    def test_element_budget_prunes_to_the_limit(self):
        doc = self.snapshot("--max-elements", "12", "--max-depth", "20")
        self.assertEqual(doc["nodeCount"], sum(1 for _ in walk(doc["tree"])))
        self.assertLessEqual(doc["nodeCount"], 12)

    def test_text_format(self):
        status, out = self.uiprobe("--format", "llm-text")
        self.assertEqual(status, 0)
        lines = out.splitlines()
        self.assertTrue(out.endswith("\n"))
        self.assertTrue(lines[0].startswith("[0] AXWindow"), lines[0])
        in_value = False  # a line break inside a value continues it on the next line, unindented
        for line in lines:
            m = TEXT_LINE.match(line)
            if m is None and in_value:
                in_value = not line.endswith('")')
                continue
            self.assertTrue(m, line)
            self.assertEqual(len(m["indent"]) // 2, m["id"].count("."), line)
            in_value = 'val="' in line and not line.endswith('")')
        self.assertTrue(any(re.search(r'\] AXButton "Close" \(enabled, \d+x\d+ @\d+,\d+\)$', line)
                            for line in lines), out)

    def test_excluded_frontmost_application_is_no_target(self):
        status, out = self.uiprobe("--exclude-apps", f"Tavik,{APP_NAME}")
        self.assertEqual((status, out), (1, '{"error":"No target app found"}\n'))
        status, out = self.uiprobe("--exclude-apps", APP_NAME, "--format", "llm-text")
        self.assertEqual((status, out), (1, "[No target app found]\n"))

    def test_pid_without_process_gives_the_empty_snapshot(self):
        pid = str(PID_WITHOUT_PROCESS)
        status, out = self.uiprobe("--target-pid", pid)
        self.assertEqual(status, 0)
        self.assertRegex(out, r'^\{"app":\{"name":"PID-' + pid + r'","pid":' + pid +
                         r',"bundleId":""\},"timestamp":\d+\.\d+,"nodeCount":0,"tree":\[\]\}\n$')
        status, out = self.uiprobe("--target-pid", pid, "--format", "llm-text")
        self.assertEqual((status, out), (0, f"[No windows for PID-{pid}]\n"))

    def test_without_accessibility_bus_or_display(self):
        env = dict(self.desk.env, AT_SPI_BUS_ADDRESS="unix:path=/nonexistent/at-spi-bus")
        status, out = self.uiprobe(env=env)
        doc = json.loads(out)
        self.assertEqual(status, 0)
        # The workspace still comes from X: the window's class names the application.
        self.assertEqual(doc["app"], {"name": "Gtk3-widget-factory", "pid": self.app.pid,
                                      "bundleId": APP_ID})
        self.assertEqual((doc["nodeCount"], doc["tree"]), (0, []))

        bare = {k: v for k, v in self.desk.env.items()
                if k not in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        self.assertEqual(self.uiprobe(env=bare), (1, '{"error":"No target app found"}\n'))
        status, out = self.uiprobe("--target-pid", str(self.app.pid), "--format", "llm-text",
                                   env=bare)
        self.assertEqual((status, out), (0, f"[No windows for PID-{self.app.pid}]\n"))

    def test_click_at_a_reported_box_selects_that_control(self):
        # An independent observer of the boxes: the X server's pointer, through xdotool. The
        # header bar's page switcher shows a click as a radio button's value.
        def click(node):
            x, y, w, h = node["bbox"]
            self.desk.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2),
                           "click", "1"], check=True)

        def selected(name):
            return lambda doc: [n for n in find(doc["tree"], "AXRadioButton", name)
                                if n.get("value") == "1"]

        tree = self.snapshot_with_known_controls()["tree"]
        page1, page2 = find(tree, "AXRadioButton", "Page 1")[0], find(tree, "AXRadioButton", "Page 2")[0]
        self.assertEqual((page1["value"], page2["value"]), ("1", "0"))
        click(page2)
        try:
            after = self.poll(selected("Page 2"))
            self.assertTrue(after, "the radio button under the click was not selected")
            self.assertEqual(after[0]["bbox"], page2["bbox"])
        finally:
            click(page1)
            self.assertTrue(self.poll(selected("Page 1")))

    def test_stopped_application_cannot_hold_the_run(self):
        os.kill(self.app.pid, signal.SIGSTOP)
        try:
            status, out = self.uiprobe("--target-pid", str(self.app.pid))
        finally:
            os.kill(self.app.pid, signal.SIGCONT)
        self.assertEqual(status, 0)
        doc = json.loads(out)
        self.assertEqual(doc["app"]["pid"], self.app.pid)
        self.assertEqual(doc["nodeCount"], sum(1 for _ in walk(doc["tree"])))
        # The application answers again afterwards.
        self.assertTrue(self.poll(lambda d: d["nodeCount"] > 0))

    def test_stopped_servers_cannot_hold_the_run(self):
        # Xlib and libatspi's own registration wait without end on a server that is stopped.
        accessibility_bus = [pid for pid in marked_pids(self.desk)
                             if b"accessibility.conf" in cmdline(pid)]
        self.assertEqual(len(accessibility_bus), 1)
        cases = (
            (accessibility_bus[0], (), 0),  # the window still names the frontmost application
            (self.desk.server_pid, (), 1),  # no display: no frontmost application
            (self.desk.server_pid, ("--target-pid", str(self.app.pid)), 0),
        )
        for pid, args, expected_status in cases:
            with self.subTest(stopped=cmdline(pid).split(b"\0")[0], args=args):
                os.kill(pid, signal.SIGSTOP)
                try:
                    status, out = self.uiprobe(*args)
                finally:
                    os.kill(pid, signal.SIGCONT)
                self.assertEqual(status, expected_status, out)
                doc = json.loads(out)
                if status == 0:
                    self.assertEqual((doc["app"]["pid"], doc["nodeCount"], doc["tree"]),
                                     (self.app.pid, 0, []))
        self.assertTrue(self.poll(lambda d: d["nodeCount"] > 0))

    def poll(self, found, timeout=5):
        """Snapshots by pid until `found(doc)` is truthy; returns its last result."""
        deadline = time.monotonic() + timeout
        while True:
            result = found(self.snapshot("--target-pid", str(self.app.pid)))
            if result or time.monotonic() > deadline:
                return result
            time.sleep(0.1)


class UiprobeWithoutWindowManager(unittest.TestCase):
    """No _NET_ACTIVE_WINDOW: the frontmost application is found from the input focus or
    from the AT-SPI window that is active."""

    def test_frontmost_application_without_window_manager(self):
        with Desktop(window_manager=False) as desk:
            app = desk.start_app([APP_NAME])
            desk.wait_window(app.pid)
            desk.wait_accessible(app.pid)
            r = subprocess.run([UIPROBE, "--max-elements", "5"], env=desk.env,
                               capture_output=True, timeout=30)
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        doc = json.loads(r.stdout)
        self.assertEqual(doc["app"], {"name": APP_NAME, "pid": app.pid, "bundleId": APP_ID})
        self.assertEqual((doc["tree"][0]["id"], doc["tree"][0]["role"]), ("0", "AXWindow"))


if __name__ == "__main__":
    limit_run_time()
    UIPROBE = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
