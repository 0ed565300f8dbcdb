"""deskhand's memory around oversized request lines: idle before, peak, and idle after.

Usage: /usr/bin/python3 bench/deskhand_big_lines.py build/deskhand/deskhand

Runs the real binary with no display (its screen and input fail; the protocol works). Reads
VmRSS after start-up, then sends, one at a time, waiting for each answer: a 20 MB action name
(echoed back in "unknown action: "), a 60 MB ping (its padding in a member nobody reads), and
a 70 MB line (over the 64 MiB limit: skipped, "invalid JSON"). After each it reads VmRSS once
the daemon has sat idle for half a second, and VmHWM (the peak so far). Figures in MiB.
"""

import os
import subprocess
import sys
import threading
import time

MIB = 1 << 20


def memory(pid):
    figures = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                figures[key] = int(value.split()[0]) / 1024
    return figures


def main():
    binary = sys.argv[1]
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    proc = subprocess.Popen([binary], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)

    def ask(line):
        writer = threading.Thread(target=lambda: (proc.stdin.write(line + b"\n"), proc.stdin.flush()))
        writer.start()
        answer = proc.stdout.readline()
        writer.join()
        return answer

    try:
        assert ask(b'{"action":"ping"}') == b'{"ok":true,"data":"pong"}\n'
        time.sleep(0.5)
        print(f"idle after start-up: VmRSS {memory(proc.pid)['VmRSS']:.1f}")
        cases = [
            ("20 MB action name", b'{"action":"' + b"a" * (20 * MIB) + b'"}', None),
            ("60 MB ping", b'{"action":"ping","pad":"' + b"p" * (60 * MIB) + b'"}', b'{"ok":true,"data":"pong"}\n'),
            ("70 MB line (too long)", b'{"action":"ping","pad":"' + b"p" * (70 * MIB) + b'"}',
             b'{"ok":false,"error":"invalid JSON"}\n'),
        ]
        for what, line, expected in cases:
            answer = ask(line)
            if expected is not None and answer != expected:
                raise RuntimeError(f"{what}: {answer[:80]!r}")
            if expected is None and not answer.startswith(b'{"ok":false,"error":"unknown action: aaa'):
                raise RuntimeError(f"{what}: {answer[:80]!r}")
            del line, answer
            time.sleep(0.5)
            figures = memory(proc.pid)
            print(f"after {what}: VmRSS {figures['VmRSS']:.1f}, peak so far (VmHWM) {figures['VmHWM']:.1f}")
    finally:
        proc.stdin.close()
        proc.wait(timeout=10)


if __name__ == "__main__":
    main()
