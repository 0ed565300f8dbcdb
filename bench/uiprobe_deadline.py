"""uiprobe runs that end on the run's deadline: Chromium showing a page of 2,400 links, all on
screen, read with `--max-depth 50 --max-elements 100000` so that only the deadline stops the
walk, on a private Xvfb desktop with the accessibility switch on (tests/e2e/realapps.py).
Prints the wall time of each whole process (start-up and output included), median and range,
and the nodes printed; then the same with Chromium stopped (SIGSTOP).

With `--busy N`, N processes spin on the CPU beside the runs, as a loaded machine would.

Usage: /usr/bin/python3 bench/uiprobe_deadline.py UIPROBE [--runs N] [--busy N]
"""

import argparse
import os
import signal
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import realapps  # noqa: E402
from realapps import AppDesktop, run_uiprobe  # noqa: E402

LINKS = 2400
WHOLE_TREE = ["--max-depth", "50", "--max-elements", "100000"]


def write_grid_page(workdir):
    cells = "".join(f'<a href="#{i}" style="display:inline-block;width:28px;height:14px;'
                    f'font:9px sans-serif">{i}</a>' for i in range(LINKS))
    path = os.path.join(workdir, "grid.html")
    with open(path, "w", encoding="utf-8") as f:
        f.write(f"<!DOCTYPE html><html><head><meta charset=utf-8><title>Grid</title></head>"
                f"<body style='margin:0'>{cells}</body></html>")
    return path


def measure(desk, uiprobe, pid, runs, args):
    walls, nodes = [], []
    for _ in range(runs):
        snapshot, wall, _ = run_uiprobe(desk, uiprobe, pid, *args)
        walls.append(wall)
        nodes.append(snapshot.get("nodeCount", 0) if snapshot else 0)
    return (f"{statistics.median(walls):.3f} s ({min(walls):.3f}-{max(walls):.3f}), "
            f"nodes {statistics.median(nodes):g} ({min(nodes)}-{max(nodes)})")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("uiprobe")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--busy", type=int, default=0)
    args = parser.parse_args()
    uiprobe = os.path.abspath(args.uiprobe)
    realapps.write_form_page = write_grid_page
    realapps.TYPING_TARGETS["chromium"] = ("link", "1")
    with AppDesktop() as desk:
        app = desk.launch("chromium")
        time.sleep(3)
        spinners = [desk.spawn(["sh", "-c", "while :; do :; done"]) for _ in range(args.busy)]
        try:
            print(f"whole tree, {args.busy} busy loops beside: "
                  f"{measure(desk, uiprobe, app.pid, args.runs, WHOLE_TREE)}")
            os.kill(app.pid, signal.SIGSTOP)
            try:
                print(f"stopped application: {measure(desk, uiprobe, app.pid, 3, [])}")
            finally:
                os.kill(app.pid, signal.SIGCONT)
        finally:
            for spinner in spinners:
                spinner.kill()


if __name__ == "__main__":
    main()
