"""A short demo of deskhand on a private virtual desktop: start the GTK widget factory, find an
empty text field through the accessibility bus, have deskhand click into it and type, and read
the field back. Prints every request and response; leaves nothing running.

Usage: /usr/bin/python3 scripts/demo.py build   (the build directory holding the binaries)
"""

import json
import os
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from desktop import DEBIAN_PYTHON  # noqa: E402
from realapps import AppDesktop  # noqa: E402

TEXT = "Hello from deskhand! héllo wörld 👋 日本語"

# Runs on the desktop's buses: prints the screen box of the application's first empty,
# editable, one-line text field as JSON, or its text when given a box to read back.
FIELD_HELPER = r"""
import json, sys
import pyatspi

def fields(node):
    try:
        state = node.getState()
        if (node.getRole() == pyatspi.ROLE_TEXT and state.contains(pyatspi.STATE_EDITABLE)
                and state.contains(pyatspi.STATE_SHOWING)
                and state.contains(pyatspi.STATE_SINGLE_LINE)):
            yield node
        for child in node:
            if child is not None:
                yield from fields(child)
    except Exception:
        return

pid, wanted = int(sys.argv[1]), json.loads(sys.argv[2])
for app in pyatspi.Registry.getDesktop(0):
    if app is None or app.get_process_id() != pid:
        continue
    for field in fields(app):
        box = field.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        box = [box.x, box.y, box.width, box.height]
        text = field.queryText().getText(0, -1)
        if wanted is None and text == "":
            print(json.dumps({"box": box}))
            sys.exit(0)
        if wanted == box:
            print(json.dumps({"text": text}, ensure_ascii=False))
            sys.exit(0)
sys.exit(1)
"""


def field_query(desk, pid, wanted):
    result = desk.run([DEBIAN_PYTHON, "-c", FIELD_HELPER, str(pid), json.dumps(wanted)], timeout=20)
    if result.returncode != 0:
        raise SystemExit("demo: no text field found through the accessibility bus")
    return json.loads(result.stdout)


class Daemon:
    def __init__(self, binary, env):
        self.proc = subprocess.Popen([binary], env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)

    def ask(self, **request):
        line = json.dumps(request, ensure_ascii=False)
        self.proc.stdin.write(line.encode() + b"\n")
        self.proc.stdin.flush()
        response = self.proc.stdout.readline().decode().rstrip("\n")
        shown = response if len(response) < 120 else response[:100] + f"... ({len(response)} bytes)"
        print(f"  -> {line}\n  <- {shown}", flush=True)
        return json.loads(response)

    def close(self):
        self.proc.stdin.close()
        return self.proc.wait(timeout=10)


def run_mcp_client(build, desk):
    """deskmcp driven by a real MCP client (tests/e2e/mcp/demo.mjs, from the npm SDK)."""
    clients = os.path.join(ROOT, "tests", "e2e", "mcp")
    deskmcp = os.path.abspath(os.path.join(build, "deskmcp", "deskmcp"))
    if not os.path.exists(deskmcp) or not shutil.which("node"):
        print("deskmcp: skipped (no deskmcp build or no node)")
        return 0
    if not os.path.isdir(os.path.join(clients, "node_modules")):
        subprocess.run(["npm", "ci", "--no-audit", "--no-fund", "--loglevel=error"], cwd=clients, check=True,
                       timeout=600)
    print("deskmcp, through an MCP client:")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
    run = subprocess.run(["node", "demo.mjs", deskmcp, desk.env["DISPLAY"], desk.env["DBUS_SESSION_BUS_ADDRESS"]],
                         cwd=clients, env=env, timeout=120)
    return run.returncode


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    deskhand = os.path.join(build, "deskhand", "deskhand")
    uiprobe = os.path.join(build, "uiprobe", "uiprobe")
    started = time.monotonic()
    # The desktop switches accessibility on for its own buses (org.a11y.Status.IsEnabled, as a
    # screen reader would), so browsers and Qt applications started on it show their trees too.
    with AppDesktop() as desk:
        print(f"virtual desktop on {desk.display}: Xvfb, jwm, session and accessibility buses; "
              "accessibility switched on (org.a11y.Status.IsEnabled)")
        app = desk.start_app(["gtk3-widget-factory"])
        desk.wait_window(app.pid)
        desk.wait_accessible(app.pid)
        x, y, w, h = field_query(desk, app.pid, None)["box"]
        print(f"gtk3-widget-factory is up; an empty text field lies at x={x} y={y} {w}x{h}")

        print("deskhand:")
        daemon = Daemon(deskhand, desk.env)
        daemon.ask(action="ping")
        daemon.ask(action="click", x=x + w // 2, y=y + h // 2)
        daemon.ask(action="type", text=TEXT)
        daemon.ask(action="cursor_position")
        shot = daemon.ask(action="screenshot", width=960, height=540, quality=70)
        daemon.ask(action="ping")  # answered once the typing has been cleaned up
        status = daemon.close()

        if shot.get("ok") and shot.get("data"):
            import base64
            out = os.path.join(ROOT, "out")
            os.makedirs(out, exist_ok=True)
            path = os.path.join(out, "demo.jpg")
            with open(path, "wb") as f:
                f.write(base64.b64decode(shot["data"]))
            print(f"screenshot saved to {os.path.relpath(path, ROOT)}")

        if os.path.exists(uiprobe):
            try:
                snapshot = desk.run([uiprobe, "--target-pid", str(app.pid), "--format", "llm-text"])
                seen = [line.strip() for line in snapshot.stdout.splitlines() if "deskhand" in line]
            except subprocess.TimeoutExpired:
                seen = ["(no snapshot in time)"]
            print("uiprobe sees:", *(seen or ["(the field is not among its elements)"]), sep="\n  ")

        typed = field_query(desk, app.pid, [x, y, w, h])["text"]
        print(f"the field now holds: {typed!r} (read back through AT-SPI)")

        mcp_status = run_mcp_client(build, desk)
    print(f"done in {time.monotonic() - started:.1f}s; deskhand exit status {status}; desktop stopped")
    return 0 if typed == TEXT and status == 0 and mcp_status == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
