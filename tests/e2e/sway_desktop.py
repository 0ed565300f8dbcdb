"""A private headless sway desktop for end-to-end tests of the wlroots backends.

    with SwayDesktop() as desk:
        app = desk.start_app(["gtk3-widget-factory"])
        desk.wait_view(app.pid)
        subprocess.run([...], env=desk.env)

sway refuses to run as root, so it runs as user nobody (setpriv) with the headless backend, the
pixman renderer, no input devices and no XWayland, two outputs side by side from its config:
HEADLESS-1 1920x1080 at (0, 0) and HEADLESS-2 1280x720 at (1920, 0). Clients run as the caller
with the runtime directory of the desktop and reach sway through the absolute path of its
socket. The buses, the temporary folder and the reaper are desktop.Session's.
"""

import json
import os
import socket
import struct
import time

from desktop import MARKER, DesktopError, Session

NOBODY = 65534
OUTPUTS = (("HEADLESS-1", 1920, 1080, 0, 0), ("HEADLESS-2", 1280, 720, 1920, 0))

_CONFIG = """xwayland disable
default_border none
default_floating_border none
focus_follows_mouse no
{outputs}
{extra}
"""


class SwayDesktop(Session):
    """Headless sway with its own buses. `env` is the environment for its clients; `swaysock`
    the path of sway's IPC socket."""

    TEMPORARY_PREFIX = "sway-desktop-"
    ACCESSIBLE_NEEDS_SHOWING = False

    def __init__(self, extra_config=""):
        super().__init__()
        self.extra_config = extra_config
        self.swaysock = None
        self.wayland_display = None

    def _start_display(self):
        # sway runs as nobody: it must reach its own folders inside the desktop's.
        os.chmod(self.tmp, 0o755)
        sway_run = os.path.join(self.tmp, "sway-run")
        sway_home = os.path.join(self.tmp, "sway-home")
        for path in (sway_run, sway_home):
            os.mkdir(path, 0o700)
            os.chown(path, NOBODY, NOBODY)
        config = os.path.join(self.tmp, "sway.conf")
        outputs = "\n".join(f"output {n} mode {w}x{h} position {x} {y}" for n, w, h, x, y in OUTPUTS)
        with open(config, "w") as f:
            f.write(_CONFIG.format(outputs=outputs, extra=self.extra_config))
        os.chmod(config, 0o644)

        sway_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": sway_home,
                    "XDG_RUNTIME_DIR": sway_run, "WLR_BACKENDS": "headless",
                    "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1",
                    "WLR_HEADLESS_OUTPUTS": str(len(OUTPUTS)), MARKER: self.env[MARKER]}
        with open(os.path.join(self.tmp, "sway.log"), "wb") as log:
            proc = self.spawn(["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}",
                               "--clear-groups", "sway", "-c", config],
                              env=sway_env, stdout=log, stderr=log)
        self._wait_for_sway(sway_run, proc)
        self.env.update({"WAYLAND_DISPLAY": self.wayland_display, "SWAYSOCK": self.swaysock,
                         "GDK_BACKEND": "wayland", "QT_QPA_PLATFORM": "wayland",
                         "XDG_SESSION_TYPE": "wayland"})

    def _wait_for_sway(self, sway_run, proc, timeout=15):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if proc.poll() is not None:
                raise DesktopError(f"sway ended at start:\n{self.log()[-2000:]}")
            names = os.listdir(sway_run)
            sockets = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
            ipc = [n for n in names if n.startswith("sway-ipc.")]
            if sockets and ipc:
                self.wayland_display = os.path.join(sway_run, sockets[0])
                self.swaysock = os.path.join(sway_run, ipc[0])
                try:
                    outputs = self.ipc(3)  # GET_OUTPUTS
                    if len([o for o in outputs if o.get("active")]) == len(OUTPUTS):
                        return
                except OSError:
                    pass
            time.sleep(0.05)
        raise DesktopError("sway did not come up")

    def log(self):
        try:
            with open(os.path.join(self.tmp, "sway.log"), "rb") as f:
                return f.read().decode(errors="replace")
        except OSError:
            return ""

    # -- helpers for clients ---------------------------------------------------------------

    def ipc(self, kind, payload=b"", timeout=5):
        """One sway IPC request; returns the decoded reply."""
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.settimeout(timeout)
            s.connect(self.swaysock)
            s.sendall(b"i3-ipc" + struct.pack("=II", len(payload), kind) + payload)
            head = _read_exactly(s, 14)
            length, _ = struct.unpack("=II", head[6:])
            return json.loads(_read_exactly(s, length))

    def command(self, text):
        return self.ipc(0, text.encode())

    def views(self):
        """Every view of the tree: dicts with pid, app_id, rect, focused."""
        found = []

        def walk(node):
            if node.get("pid"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(self.ipc(4))  # GET_TREE
        return found

    def wait_view(self, pid, timeout=20):
        """Waits until `pid` has a mapped view; returns it."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for view in self.views():
                if view["pid"] == pid and view.get("visible", True):
                    return view
            time.sleep(0.1)
        raise DesktopError(f"no view of pid {pid} within {timeout}s")


def _read_exactly(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise OSError("sway closed its IPC socket")
        data += chunk
    return data


if __name__ == "__main__":
    with SwayDesktop() as desk:
        app = desk.start_app(["gtk3-widget-factory"])
        view = desk.wait_view(app.pid)
        desk.wait_accessible(app.pid)
        print("wayland", desk.wayland_display, "view", view["rect"], "outputs",
              [(o["name"], o["rect"]) for o in desk.ipc(3)])
