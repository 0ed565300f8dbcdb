"""deskmcp driven by real MCP clients from npm on a private desktop with gtk3-widget-factory.

    /usr/bin/python3 deskmcp_mcp_test.py PATH_TO_DESKMCP

Installs the pinned clients (mcp/package-lock.json) with `npm ci` when they are missing, starts
the desktop, and runs node's test runner on mcp/*.test.mjs. The desktop's DISPLAY and session
bus reach the tests under other names (E2E_*), so deskmcp gets them only through the `env` each
client passes explicitly, as in a user's client configuration. Exits with node's status.
"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
CLIENTS = os.path.join(HERE, "mcp")


def install_clients():
    stamp = os.path.join(CLIENTS, "node_modules", ".package-lock.json")
    lock = os.path.join(CLIENTS, "package-lock.json")
    if os.path.exists(stamp) and os.path.getmtime(stamp) >= os.path.getmtime(lock):
        return
    subprocess.run(["npm", "ci", "--no-audit", "--no-fund", "--loglevel=error"], cwd=CLIENTS, check=True,
                   timeout=600)


def main():
    deskmcp = os.path.abspath(sys.argv[1])
    if not shutil.which("node") or not shutil.which("npm"):
        print("node and npm are needed (scripts/setup.sh installs them)", file=sys.stderr)
        return 1
    install_clients()
    with Desktop() as desk:
        app = desk.start_app(["gtk3-widget-factory"])
        desk.wait_window(app.pid)
        desk.wait_accessible(app.pid)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY")}
        env.update(DESKMCP=deskmcp, E2E_DISPLAY=desk.env["DISPLAY"],
                   E2E_DBUS_SESSION_BUS_ADDRESS=desk.env["DBUS_SESSION_BUS_ADDRESS"])
        tests = sorted(os.path.join(CLIENTS, f) for f in os.listdir(CLIENTS) if f.endswith(".test.mjs"))
        run = subprocess.run(["node", "--test", "--test-concurrency=1", "--test-timeout=120000", *tests],
                             cwd=CLIENTS, env=env, timeout=900)
        return run.returncode


if __name__ == "__main__":
    sys.exit(main())
