"""deskmcp's figures on a private 1920x1080 desktop with gtk3-widget-factory: the first tool
call's latency (from starting deskmcp to the answer, deskhand's start-up included), the
screenshot tool end to end (1920x1080 fitted to 1456x819), the snapshot tool end to end, and the
base64 size of a default screenshot. Raw JSON-RPC lines over deskmcp's pipes, so the figures are
deskmcp's, not a client library's.

    /usr/bin/python3 bench/deskmcp_figures.py build [--rounds N]
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from desktop import Desktop  # noqa: E402


class Session:
    def __init__(self, deskmcp, env):
        self.proc = subprocess.Popen([deskmcp], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        self.next_id = 1

    def call(self, name, **arguments):
        request = {"jsonrpc": "2.0", "id": self.next_id, "method": "tools/call",
                   "params": {"name": name, "arguments": arguments}}
        self.next_id += 1
        started = time.perf_counter()
        self.proc.stdin.write(json.dumps(request).encode() + b"\n")
        self.proc.stdin.flush()
        answer = json.loads(self.proc.stdout.readline())
        took = time.perf_counter() - started
        result = answer["result"]
        if result.get("isError"):
            raise SystemExit(f"{name}: {result['content'][0]['text']}")
        return took, result

    def close(self):
        self.proc.stdin.close()
        return self.proc.wait(timeout=10)


def ms(values):
    return f"median {statistics.median(values) * 1000:.1f} ms (min {min(values) * 1000:.1f}, max {max(values) * 1000:.1f})"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--rounds", type=int, default=20)
    args = parser.parse_args()
    deskmcp = os.path.abspath(os.path.join(args.build, "deskmcp", "deskmcp"))
    with Desktop() as desk:
        app = desk.start_app(["gtk3-widget-factory"])
        desk.wait_window(app.pid)
        desk.wait_accessible(app.pid)
        time.sleep(1)
        env = dict(desk.env)

        first = []
        for _ in range(5):
            started = time.perf_counter()
            session = Session(deskmcp, env)
            session.call("list_displays")
            first.append(time.perf_counter() - started)
            session.close()

        session = Session(deskmcp, env)
        session.call("list_displays")
        shots, sizes, snaps = [], [], []
        for _ in range(args.rounds):
            took, result = session.call("screenshot")
            shots.append(took)
            image = next(item for item in result["content"] if item["type"] == "image")
            sizes.append(len(image["data"]))
            frame = result["content"][0]["text"].split(";")[1].strip()
        for _ in range(args.rounds):
            took, _ = session.call("snapshot")
            snaps.append(took)
        session.close()

    print(f"first call (start deskmcp, list_displays answered): {ms(first)}")
    print(f"screenshot tool, 1920x1080 display, {frame}: {ms(shots)}")
    print(f"snapshot tool (text, 150 elements): {ms(snaps)}")
    print(f"default screenshot base64: median {statistics.median(sizes) / 1000:.1f} KB "
          f"(min {min(sizes) / 1000:.1f}, max {max(sizes) / 1000:.1f})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
