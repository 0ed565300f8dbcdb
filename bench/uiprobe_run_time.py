"""Whole runs of uiprobe with default options against applications on a private desktop.

    /usr/bin/python3 bench/uiprobe_run_time.py [--runs N] UIPROBE [APP_COMMAND ...]

Starts one private desktop (tests/e2e/desktop.py) with accessibility switched on (the
org.a11y.Status IsEnabled property, which browsers wait for), starts each application command
(default: featherpad and gtk3-widget-factory), waits until each is registered on the
accessibility bus, and runs UIPROBE --target-pid <its pid> N times with default options. For
each application: the process's wall time (start-up, application lookup and output included),
the nodes in the snapshot, the interactive controls among them, and the deepest level; medians
and ranges over the runs. Also checks that the application is still alive afterwards.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from desktop import DEBIAN_PYTHON, Desktop  # noqa: E402

INTERACTIVE = {"AXButton", "AXTextField", "AXTextArea", "AXCheckBox", "AXRadioButton", "AXComboBox", "AXSlider",
               "AXPopUpButton", "AXMenuButton", "AXTabGroup", "AXMenuItem", "AXLink", "AXIncrementor", "AXColorWell"}
REGISTERED = ("import sys, pyatspi\n"
              "pids = {a.get_process_id() for a in pyatspi.Registry.getDesktop(0) if a is not None}\n"
              "sys.exit(0 if int(sys.argv[1]) in pids else 1)\n")


def switch_accessibility_on(desk):
    desk.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
              "--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "IsEnabled", "<true>"])


def wait_registered(desk, pid, timeout=60):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if desk.run([DEBIAN_PYTHON, "-c", REGISTERED, str(pid)], timeout=30).returncode == 0:
            return True
        time.sleep(1)
    return False


def one_run(desk, binary, pid):
    start = time.monotonic()
    result = subprocess.run([binary, "--target-pid", str(pid), "--format", "json"], env=desk.env,
                            capture_output=True, text=True, timeout=20)
    wall = time.monotonic() - start
    document = json.loads(result.stdout)
    levels = []

    def walk(node, depth):
        levels.append((depth, node["role"]))
        for child in node.get("children", []):
            walk(child, depth + 1)

    for root in document["tree"]:
        walk(root, 0)
    controls = sum(1 for _, role in levels if role in INTERACTIVE)
    return wall, document["nodeCount"], controls, max([d for d, _ in levels] or [0])


def median_range(values, fmt):
    return (fmt % statistics.median(values)) + " (" + (fmt % min(values)) + "–" + (fmt % max(values)) + ")"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("uiprobe")
    parser.add_argument("apps", nargs="*", default=["featherpad", "gtk3-widget-factory"])
    args = parser.parse_args()
    print("| application | wall s | nodes | controls | deepest level | alive after |")
    print("|---|---|---|---|---|---|")
    with Desktop() as desk:
        switch_accessibility_on(desk)
        started = [(command, desk.start_app(command.split())) for command in args.apps]
        for command, proc in started:
            if not wait_registered(desk, proc.pid):
                print(f"| {command} | not registered | | | | |")
                continue
            time.sleep(2)  # let it finish laying out
            runs = []
            for _ in range(args.runs):
                runs.append(one_run(desk, os.path.abspath(args.uiprobe), proc.pid))
                time.sleep(0.2)
            walls, nodes, controls, depths = zip(*runs)
            print(f"| {command} | {median_range(walls, '%.3f')} | {median_range(nodes, '%d')} | "
                  f"{median_range(controls, '%d')} | {max(depths)} | {'yes' if proc.poll() is None else 'no'} |")


if __name__ == "__main__":
    main()
