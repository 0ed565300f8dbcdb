"""uiprobe and deskhand against real applications: per application, on a private Xvfb desktop
of its own with the accessibility switch on (tests/e2e/realapps.py):

- the on-screen interactive controls, read through pyatspi one element at a time (the
  reference: tests/e2e/atspi_probe.py `controls`);
- typing: deskhand clicks into the application's text field, replaces its content with the
  mixed text and the field is read back through AT-SPI (exact tries out of all tries);
- uiprobe with default options, `--runs` times: nodes in the snapshot, reference controls
  that it shows (same box and name), wall time of the whole process;
- whether the application still runs and answers on the accessibility bus afterwards.

Typing comes before the uiprobe runs, so that a reader that kills the application does not
hide deskhand's figure.

Usage: /usr/bin/python3 bench/realapps_figures.py UIPROBE DESKHAND [--runs N] [--tries N]
       [--apps featherpad,firefox,writer,chromium,widget-factory]
"""

import argparse
import os
import statistics
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from deskhand_input_support import Deskhand  # noqa: E402
from realapps import (INVISIBLE_FORMAT, MIXED_TEXT, AppDesktop, alive, probe,  # noqa: E402
                      reached, run_uiprobe, type_and_read_back)

ALL_APPS = ["featherpad", "firefox", "writer", "chromium", "widget-factory"]
LABELS = {
    "featherpad": "FeatherPad (Qt 5)",
    "firefox": "Firefox ESR, form page",
    "writer": "LibreOffice Writer, document",
    "chromium": "Chromium, form page",
    "widget-factory": "gtk3-widget-factory",
}
# After its window shows, an application keeps building its tree for a while.
SETTLE_S = 3


def measure(kind, uiprobe, deskhand, runs, tries):
    figures = {"kind": kind}
    with AppDesktop() as desk:
        app = desk.launch(kind)
        time.sleep(SETTLE_S)
        hand = Deskhand(deskhand, desk.env)
        try:
            typed = [type_and_read_back(desk, hand, app) for _ in range(tries)]
        finally:
            hand.kill()
        figures["typed"] = typed
        reference = probe(desk, "controls", app.pid, desk.width, desk.height)
        figures["reference"] = reference
        figures["runs"] = []
        for _ in range(runs):
            snapshot, wall, status = run_uiprobe(desk, uiprobe, app.pid)
            shown = reached(reference["controls"], snapshot) if snapshot else []
            figures["runs"].append({
                "wall": wall, "status": status,
                "nodes": snapshot.get("nodeCount", 0) if snapshot else 0,
                "reached": len(shown)})
        figures["alive"] = alive(desk, app)
    return figures


def spread(values, fmt="{}"):
    values = sorted(values)
    median = statistics.median(values)
    if fmt == "{}" and median == int(median):
        median = int(median)
    shown = fmt.format(median)
    if values[0] != values[-1]:
        shown += " (" + fmt.format(values[0]) + "-" + fmt.format(values[-1]) + ")"
    return shown


def typing_cell(typed):
    exact = sum(t == MIXED_TEXT for t in typed)
    cell = f"{exact} of {len(typed)} exact"
    clean = sum(t.translate(INVISIBLE_FORMAT) == MIXED_TEXT for t in typed)
    if clean > exact:
        cell += f", {clean} once U+FEFF is dropped"
    wrong = [t for t in typed if t.translate(INVISIBLE_FORMAT) != MIXED_TEXT]
    if wrong:
        cell += f"; read back {wrong[0]!r}"
    return cell


def row(f):
    runs = f["runs"]
    controls = len(f["reference"]["controls"])
    return "| {} | {} | {} of {} | {} | {} | {} |".format(
        LABELS[f["kind"]],
        spread([r["nodes"] for r in runs]),
        spread([r["reached"] for r in runs]), controls,
        spread([r["wall"] for r in runs], "{:.3f}"),
        typing_cell(f["typed"]),
        "yes" if f["alive"] else "no (gone after the runs)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("uiprobe")
    parser.add_argument("deskhand")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--tries", type=int, default=3)
    parser.add_argument("--apps", default=",".join(ALL_APPS))
    args = parser.parse_args()
    print("| application | nodes in the default snapshot | on-screen controls shown "
          "| uiprobe wall time, s | typing | alive after the runs |")
    print("|---|---|---|---|---|---|")
    for kind in args.apps.split(","):
        try:
            figures = measure(kind, os.path.abspath(args.uiprobe),
                              os.path.abspath(args.deskhand), args.runs, args.tries)
        except Exception as error:  # one application failing to start spoils only its row
            print(f"| {LABELS[kind]} | failed: {error} |||||", flush=True)
            continue
        print(row(figures), flush=True)
        ref = figures["reference"]
        print(f"<!-- {kind}: {ref['elements']} elements, {ref['on_screen']} on screen, "
              f"uiprobe exit statuses {sorted({r['status'] for r in figures['runs']})} -->",
              flush=True)


if __name__ == "__main__":
    main()
