"""deskhand under a long stream of mixed requests: throughput, order, and resident memory.

Usage: /usr/bin/python3 bench/deskhand_soak.py build/deskhand/deskhand [requests]

Runs the real binary on a private Xvfb (800 x 600, no window manager) and pipes it REQUESTS
(default 1,000,000) request lines as fast as it takes them, from a writer thread, while the
main thread reads the answers. The mix, repeated in this order: ping, cursor_position,
list_displays, an unknown action carrying the request's number (so every answer's place in the
order is checked), a line that is not JSON, a click without coordinates (refused), a blank line
(no answer), a region outside the display (refused), and every 1000th request a 64 x 48
screenshot_region (a capture and an encode). After the 2,000th and after the last answer,
VmRSS and VmHWM are read from /proc. Prints requests per second and the memory figures.
"""

import os
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "tests", "e2e"))

from desktop import Desktop  # noqa: E402
import subprocess  # noqa: E402

CYCLE = [
    (b'{"action":"ping"}', b'{"ok":true,"data":"pong"}'),
    (b'{"action":"cursor_position"}', None),
    (b'{"action":"list_displays"}', None),
    (None, None),  # the numbered unknown action
    (b'{"action":', b'{"ok":false,"error":"invalid JSON"}'),
    (b'{"action":"click"}', b'{"ok":false,"error":"click requires x, y"}'),
    (b'   ', False),  # blank: no answer
    (b'{"action":"screenshot_region","regionX":900,"regionY":0,"regionW":10,"regionH":10}',
     b'{"ok":false,"error":"region outside display bounds"}'),
]
CAPTURE = b'{"action":"screenshot_region","regionX":100,"regionY":100,"regionW":64,"regionH":48}'


def request(n):
    if n % 1000 == 999:
        return CAPTURE, "capture"
    line, answer = CYCLE[n % len(CYCLE)]
    if line is None:
        return b'{"action":"n%d"}' % n, b'{"ok":false,"error":"unknown action: n%d"}' % n
    return line, answer


def memory_kib(pid):
    figures = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                figures[key] = int(value.split()[0])
    return figures


def main():
    binary = sys.argv[1]
    total = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    with Desktop(width=800, height=600, window_manager=False, accessibility=False) as desk:
        proc = subprocess.Popen([binary], env=desk.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL)
        try:
            def write_all():
                batch = []
                for n in range(total):
                    batch.append(request(n)[0])
                    if len(batch) == 512:
                        proc.stdin.write(b"\n".join(batch) + b"\n")
                        batch = []
                if batch:
                    proc.stdin.write(b"\n".join(batch) + b"\n")
                proc.stdin.close()

            writer = threading.Thread(target=write_all, daemon=True)
            start = time.monotonic()
            writer.start()
            answered = 0
            at_start = None
            for n in range(total):
                line, expected = request(n)
                if expected is False:
                    continue
                answer = proc.stdout.readline().rstrip(b"\n")
                answered += 1
                if expected == "capture":
                    if not answer.startswith(b'{"ok":true,"data":"\\/9j\\/'):
                        raise RuntimeError(f"request {n}: {answer[:80]!r}")
                elif expected is None:
                    if not answer.startswith(b'{"ok":true,"data":'):
                        raise RuntimeError(f"request {n}: {answer[:80]!r}")
                elif answer != expected:
                    raise RuntimeError(f"request {n}: expected {expected!r}, got {answer[:80]!r}")
                if n == 2000:
                    at_start = memory_kib(proc.pid)
            elapsed = time.monotonic() - start
            at_end = memory_kib(proc.pid)
            writer.join()
            if proc.stdout.read() != b"":
                raise RuntimeError("answers beyond the requests")
            proc.wait(timeout=10)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
    print(f"requests: {total:,} ({answered:,} answered, every answer in order)")
    print(f"wall time: {elapsed:.1f} s, throughput: {total / elapsed:,.0f} requests/s")
    print(f"VmRSS after 2,000: {at_start['VmRSS'] / 1024:.2f} MiB, at the end: {at_end['VmRSS'] / 1024:.2f} MiB, "
          f"peak (VmHWM): {at_end['VmHWM'] / 1024:.2f} MiB")


if __name__ == "__main__":
    main()
