"""uiprobe's libdbus reader beside the libatspi reader and the pyatspi walker, in one run.

    /usr/bin/python3 bench/uiprobe_fast_figures.py [--rounds N] UIPROBE UIPROBE_ATSPI

Starts one private desktop (tests/e2e/desktop.py) with gtk3-widget-factory and two generated
GTK applications (tests/e2e/apps/generated_gtk_app.py): `nested` (a few thousand widgets in
nested containers) and `wide` (one box with 3,300 labels). In each round, one after the other:
- both binaries on each application with limits that never bind (--max-depth 1000
  --max-elements 1000000), so the 0.5 s budget alone ends the walk: nodes captured and nodes
  per second of the whole process (start-up included);
- the pyatspi walker (bench/pyatspi_walker.py) on the widget factory, whole tree;
- the worst lateness of the wide application's main loop (a 5 ms tick) while each binary
  reads it: how long the reader froze the application's interface;
- each binary on the nested application stopped with SIGSTOP: the run's wall time.
At the end, for each binary, one more wide application is started and read once before any
client has switched its accessibility bridge on (first contact): lateness and nodes.
Before each measurement the applications are given time to finish what an earlier run left
them (see wait_until_answering); the first binary is used to probe them.
Prints Markdown tables of medians (and the range over rounds).
"""

import json
import os
import signal
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from desktop import DEBIAN_PYTHON, Desktop  # noqa: E402
from uiprobe_atspi import take_rounds, timed  # noqa: E402

WALKER = os.path.join(HERE, "pyatspi_walker.py")
GENERATED_APP = os.path.join(HERE, "..", "tests", "e2e", "apps", "generated_gtk_app.py")
UNBOUND = ["--max-depth", "1000", "--max-elements", "1000000"]


def snapshot(desk, binary, pid):
    wall, out = timed(desk, [binary, "--target-pid", str(pid), *UNBOUND], timeout=120)
    return {"nodes": json.loads(out)["nodeCount"], "wall": wall}


def walker(desk, pid):
    wall, out = timed(desk, [DEBIAN_PYTHON, WALKER, str(pid), "--budget", "0"], timeout=120)
    return {"nodes": json.loads(out)["nodes"], "wall": wall}


def freeze(desk, binary, app, latency_file):
    if os.path.exists(latency_file):
        os.remove(latency_file)
    os.kill(app.pid, signal.SIGUSR1)
    time.sleep(0.2)
    result = snapshot(desk, binary, app.pid)
    os.kill(app.pid, signal.SIGUSR2)
    deadline = time.monotonic() + 10
    while not os.path.exists(latency_file) and time.monotonic() < deadline:
        time.sleep(0.05)
    time.sleep(0.05)
    with open(latency_file) as f:
        result["lateness_ms"] = float(f.read())
    return result


def first_contact(desk, binary, latency_file):
    """A new wide application, read once before anything switched its bridge on."""
    app = desk.start_app([DEBIAN_PYTHON, GENERATED_APP, "wide", "--latency-file", latency_file])
    desk.wait_window(app.pid, timeout=60)
    time.sleep(2)  # registered with the accessibility registry by then
    try:
        return freeze(desk, binary, app, latency_file)
    finally:
        os.kill(app.pid, signal.SIGTERM)


def stopped(desk, binary, app):
    os.kill(app.pid, signal.SIGSTOP)
    try:
        return snapshot(desk, binary, app.pid)
    finally:
        os.kill(app.pid, signal.SIGCONT)
        time.sleep(0.5)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_until_answering(desk, binary, apps):
    """libatspi fetches every application's whole cache (Cache.GetItems) when it meets it, on
    each run of the libatspi reader: a large application stays busy for seconds afterwards, on
    one of the machine's cores. Waits until every application is idle again (under 10 ms of
    CPU in 0.3 s) and answers a one-window snapshot, so that no reader is measured against the
    backlog another one left."""
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        before = [cpu_seconds(app.pid) for app in apps]
        time.sleep(0.3)
        if all(cpu_seconds(app.pid) - spent < 0.01 for app, spent in zip(apps, before)):
            break
    for app in apps:
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            r = desk.run([binary, "--target-pid", str(app.pid), "--max-depth", "1"], timeout=60)
            if r.stdout.startswith("{") and json.loads(r.stdout)["nodeCount"] > 0:
                break
            time.sleep(0.5)


def median_range(values, fmt):
    return f"{fmt(statistics.median(values))} ({fmt(min(values))}-{fmt(max(values))})"


def main():
    args = sys.argv[1:]
    rounds = take_rounds(args, 5)
    binaries = [os.path.abspath(a) for a in args]
    with Desktop() as desk:
        latency_file = os.path.join(desk.env["XDG_RUNTIME_DIR"], "wide-latency")
        apps = {
            "gtk3-widget-factory": desk.start_app(["gtk3-widget-factory"]),
            "nested": desk.start_app([DEBIAN_PYTHON, GENERATED_APP, "nested"]),
            "wide": desk.start_app([DEBIAN_PYTHON, GENERATED_APP, "wide",
                                    "--latency-file", latency_file]),
        }
        for app in apps.values():
            desk.wait_window(app.pid, timeout=60)
            desk.wait_accessible(app.pid, timeout=60)
        runs = {}

        def record(key, result):
            runs.setdefault(key, []).append(result)

        for round_number in range(rounds + 1):  # the first round warms up and is not kept
            keep = record if round_number else (lambda key, result: None)
            for binary in binaries:
                reader = os.path.basename(binary)
                wait_until_answering(desk, binaries[0], list(apps.values()))
                keep((reader, "freeze"), freeze(desk, binary, apps["wide"], latency_file))
                for name, app in apps.items():
                    wait_until_answering(desk, binaries[0], list(apps.values()))
                    keep((reader, name), snapshot(desk, binary, app.pid))
                keep((reader, "stopped"), stopped(desk, binary, apps["nested"]))
            wait_until_answering(desk, binaries[0], list(apps.values()))
            keep(("pyatspi walker (whole tree)", "gtk3-widget-factory"),
                 walker(desk, apps["gtk3-widget-factory"].pid))
        # Every element of the nested application, read once without a budget.
        whole = walker(desk, apps["nested"].pid)
        for binary in binaries:
            record((os.path.basename(binary), "first contact"), first_contact(desk, binary, latency_file))

    load = os.getloadavg()[0]
    print(f"{rounds} rounds after one warm-up, load average {load:.1f} at the end, "
          f"{os.cpu_count()} cores; the nested application keeps {whole['nodes']} nodes\n")
    print("| reader | application | nodes (median, range) | process wall s | nodes per second |")
    print("|---|---|---|---|---|")
    for (reader, app), results in runs.items():
        if app in ("freeze", "stopped", "first contact"):
            continue
        rate = statistics.median(r["nodes"] / r["wall"] for r in results)
        print(f"| {reader} | {app} | {median_range([r['nodes'] for r in results], lambda v: f'{v:g}')} "
              f"| {median_range([r['wall'] for r in results], lambda v: f'{v:.3f}')} | {rate:.0f} |")
    print("\n| reader | wide application: worst main-loop lateness while read, ms | nodes |")
    print("|---|---|---|")
    for (reader, app), results in runs.items():
        if app in ("freeze", "first contact"):
            print(f"| {reader}{' (first contact)' if app == 'first contact' else ''} "
                  f"| {median_range([r['lateness_ms'] for r in results], lambda v: f'{v:.0f}')} "
                  f"| {median_range([r['nodes'] for r in results], lambda v: f'{v:g}')} |")
    print("\n| reader | stopped application (SIGSTOP): process wall s |")
    print("|---|---|")
    for (reader, app), results in runs.items():
        if app == "stopped":
            print(f"| {reader} | {median_range([r['wall'] for r in results], lambda v: f'{v:.3f}')} |")


if __name__ == "__main__":
    main()
