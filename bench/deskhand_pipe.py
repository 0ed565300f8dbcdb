"""deskhand as a process: the round trip of `ping` through the real binary over pipes, and the
daemon's resident memory when idle.

Usage: /usr/bin/python3 bench/deskhand_pipe.py build/deskhand/deskhand [round trips]

Runs the daemon twice: on a private Xvfb (as it runs for real: X connections, screen worker)
and with no display at all. Each run: 1000 warm-up pings, then the measured pings one at a
time (write the request, read the whole response line), then VmRSS from /proc after the daemon
has sat idle for a second. The round trip includes this script's own write and read system
calls (a few microseconds of Python).
"""

import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "tests", "e2e"))

from desktop import Desktop  # noqa: E402

PING = b'{"action":"ping"}\n'
PONG = b'{"ok":true,"data":"pong"}\n'


def vm_rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS")


def measure(binary, env, round_trips):
    proc = subprocess.Popen([binary], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, bufsize=0)
    to_daemon, from_daemon = proc.stdin.fileno(), proc.stdout.fileno()

    def ping():
        os.write(to_daemon, PING)
        answer = os.read(from_daemon, 64)
        while not answer.endswith(b"\n"):
            answer += os.read(from_daemon, 64)
        if answer != PONG:
            raise RuntimeError(f"unexpected answer {answer!r}")

    try:
        ping()  # answered once start-up (with its screen warm-up) is over
        time.sleep(1)
        rss_fresh = vm_rss_kib(proc.pid)
        for _ in range(1000):
            ping()
        times = []
        for _ in range(round_trips):
            started = time.perf_counter_ns()
            ping()
            times.append(time.perf_counter_ns() - started)
        time.sleep(1)
        rss_after = vm_rss_kib(proc.pid)
    finally:
        proc.stdin.close()
        proc.wait(timeout=10)
    times.sort()
    micros = [t / 1000 for t in times]
    return {
        "median_us": statistics.median(micros),
        "p90_us": micros[int(len(micros) * 0.9)],
        "p99_us": micros[int(len(micros) * 0.99)],
        "rss_fresh_mib": rss_fresh / 1024,
        "rss_after_mib": rss_after / 1024,
    }


def report(label, figures, round_trips):
    print(f"{label}: ping round trip over pipes, {round_trips} requests: "
          f"median {figures['median_us']:.1f} us, p90 {figures['p90_us']:.1f} us, "
          f"p99 {figures['p99_us']:.1f} us; idle VmRSS {figures['rss_fresh_mib']:.2f} MiB "
          f"after start-up, {figures['rss_after_mib']:.2f} MiB after the pings", flush=True)


def main():
    binary = sys.argv[1]
    round_trips = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    with Desktop(window_manager=False, accessibility=False) as desk:
        report("on Xvfb", measure(binary, desk.env, round_trips), round_trips)
    no_display = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    report("no display", measure(binary, no_display, round_trips), round_trips)


if __name__ == "__main__":
    main()
