"""uiprobe binaries on gtk3-widget-factory, beside the pyatspi walker, in one run.

    /usr/bin/python3 bench/uiprobe_atspi.py [--rounds N] BINARY...

for example build/uiprobe/platform/linux/uiprobe-atspi (the libatspi reader). Starts a private
desktop (tests/e2e/desktop.py) with the widget factory, then in each round runs, one after the
other on the same application:
- each binary with its defaults (depth 6, 150 elements) and with limits that never bind
  (--max-depth 1000 --max-elements 1000000), so its 0.5 s budget alone ends the walk;
- bench/pyatspi_walker.py with the same 0.5 s budget, and without a budget (the whole tree).
Nodes are the elements kept by the same rules (skipped roles and empty leaves left out).
Nodes per second are nodes over the wall time of the whole process, start-up included.
Prints a Markdown table of medians (and the range over rounds).
"""

import json
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from desktop import DEBIAN_PYTHON, Desktop  # noqa: E402

WALKER = os.path.join(HERE, "pyatspi_walker.py")


def timed(desk, argv, timeout=60):
    """Runs `argv` on the desktop; returns its wall time and standard output. Any status but 0,
    or anything on standard error, spoils a measurement."""
    started = time.monotonic()
    r = desk.run(argv, timeout=timeout)
    wall = time.monotonic() - started
    if r.returncode != 0 or r.stderr:
        raise RuntimeError(f"{argv}: status {r.returncode}, stderr {r.stderr!r}")
    return wall, r.stdout


def count_nodes(tree):
    return sum(1 + count_nodes(node.get("children", [])) for node in tree)


def uiprobe_run(desk, uiprobe, pid, *limits):
    wall, out = timed(desk, [uiprobe, "--target-pid", str(pid), *limits])
    doc = json.loads(out)
    assert doc["nodeCount"] == count_nodes(doc["tree"])
    return {"nodes": doc["nodeCount"], "wall": wall}


def walker_run(desk, pid, budget):
    wall, out = timed(desk, [DEBIAN_PYTHON, WALKER, str(pid), "--budget", str(budget)])
    result = json.loads(out)
    return {"nodes": result["nodes"], "wall": wall}


def summary(runs, key):
    values = [r[key] for r in runs]
    return statistics.median(values), min(values), max(values)


def take_rounds(args, default):
    """Removes `--rounds N` from `args`; N, or `default` without it."""
    if "--rounds" not in args:
        return default
    at = args.index("--rounds")
    rounds = int(args[at + 1])
    del args[at:at + 2]
    return rounds


def main():
    args = sys.argv[1:]
    rounds = take_rounds(args, 10)
    kinds = {}
    for binary in (os.path.abspath(a) for a in args):
        label = os.path.basename(binary)
        kinds[f"{label}, defaults (depth 6, 150 elements)"] = \
            lambda d, p, b=binary: uiprobe_run(d, b, p)
        kinds[f"{label}, only the 0.5 s budget binds"] = \
            lambda d, p, b=binary: uiprobe_run(d, b, p, "--max-depth", "1000",
                                               "--max-elements", "1000000")
    kinds["pyatspi walker, 0.5 s budget"] = lambda d, p: walker_run(d, p, 0.5)
    kinds["pyatspi walker, whole tree"] = lambda d, p: walker_run(d, p, 0)
    results = {name: [] for name in kinds}
    with Desktop() as desk:
        app = desk.start_app(["gtk3-widget-factory"])
        desk.wait_window(app.pid)
        desk.wait_accessible(app.pid)
        for run in kinds.values():  # warm-up: caches, page cache, the application's own
            run(desk, app.pid)
        for _ in range(rounds):
            for name, run in kinds.items():
                results[name].append(run(desk, app.pid))
    load = os.getloadavg()[0]
    print(f"{rounds} rounds, load average {load:.1f} at the end, {os.cpu_count()} cores\n")
    print("| run | nodes (median, range) | process wall s (median, range) | nodes per second |")
    print("|---|---|---|---|")
    for name, runs in results.items():
        nodes = summary(runs, "nodes")
        wall = summary(runs, "wall")
        rate = statistics.median(r["nodes"] / r["wall"] for r in runs)
        print(f"| {name} | {nodes[0]:g} ({nodes[1]}-{nodes[2]}) "
              f"| {wall[0]:.3f} ({wall[1]:.3f}-{wall[2]:.3f}) | {rate:.0f} |")


if __name__ == "__main__":
    main()
