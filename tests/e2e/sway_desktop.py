"""A private headless sway desktop for end-to-end tests of the wlroots backends.

    with SwayDesktop() as desk:
        app = desk.start_app(["gtk3-widget-factory"])
        desk.wait_view(app.pid)
        subprocess.run([...], env=desk.env)

sway refuses to run as root, so it runs as user nobody (setpriv) with the headless backend, the
pixman renderer, no input devices and no XWayland, two outputs side by side from its config:
HEADLESS-1 1920x1080 at (0, 0) and HEADLESS-2 1280x720 at (1920, 0). Clients run as the caller
with a runtime directory of their own and reach sway through the absolute path of its socket.
A private session bus and the accessibility bus are started as for the X desktop. Everything
carries desktop.py's marker in its environment and is stopped by pid with the desktop.
"""

import json
import os
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time
import uuid

from desktop import AT_SPI_BUS_LAUNCHER, DEBIAN_PYTHON, MARKER, DesktopError  # noqa: F401
from reaper import marked_pids


def _kill(pid, sig):
    try:
        os.kill(pid, sig)
    except (ProcessLookupError, PermissionError):
        pass


def _terminate_group(pid, sig=signal.SIGTERM):
    try:
        os.killpg(pid, sig)
    except (ProcessLookupError, PermissionError):
        _kill(pid, sig)


def _pids_with_marker(key, value):
    """The processes whose environment carries `key`=`value` (what this desktop started)."""
    return marked_pids(f"{key}={value}".encode())


NOBODY = 65534
OUTPUTS = (("HEADLESS-1", 1920, 1080, 0, 0), ("HEADLESS-2", 1280, 720, 1920, 0))

_CONFIG = """xwayland disable
default_border none
default_floating_border none
focus_follows_mouse no
{outputs}
{extra}
"""


class SwayDesktop:
    """Headless sway with its own buses. `env` is the environment for its clients; `swaysock`
    the path of sway's IPC socket."""

    def __init__(self, extra_config=""):
        self.extra_config = extra_config
        self.env = None
        self.swaysock = None
        self._id = uuid.uuid4().hex
        self._procs = []
        self._bus_pid = None
        self._tmp = tempfile.mkdtemp(prefix="sway-desktop-")
        os.chmod(self._tmp, 0o755)

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def start(self):
        sway_run = os.path.join(self._tmp, "sway-run")
        sway_home = os.path.join(self._tmp, "sway-home")
        client_run = os.path.join(self._tmp, "run")
        for path in (sway_run, sway_home):
            os.mkdir(path, 0o700)
            os.chown(path, NOBODY, NOBODY)
        os.mkdir(client_run, 0o700)
        config = os.path.join(self._tmp, "sway.conf")
        outputs = "\n".join(f"output {n} mode {w}x{h} position {x} {y}" for n, w, h, x, y in OUTPUTS)
        with open(config, "w") as f:
            f.write(_CONFIG.format(outputs=outputs, extra=self.extra_config))
        os.chmod(config, 0o644)

        sway_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": sway_home,
                    "XDG_RUNTIME_DIR": sway_run, "WLR_BACKENDS": "headless",
                    "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1",
                    "WLR_HEADLESS_OUTPUTS": str(len(OUTPUTS)), MARKER: self._id}
        log = open(os.path.join(self._tmp, "sway.log"), "wb")
        proc = subprocess.Popen(
            ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
             "sway", "-c", config],
            env=sway_env, stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
        log.close()
        self._procs.append(proc)
        self._wait_for_sway(sway_run, proc)

        base = {k: v for k, v in os.environ.items()
                if k not in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                             "WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER", "SWAYSOCK")}
        base.update({MARKER: self._id, "XDG_RUNTIME_DIR": client_run, "HOME": client_run,
                     "WAYLAND_DISPLAY": self.wayland_display, "SWAYSOCK": self.swaysock,
                     "GDK_BACKEND": "wayland", "QT_QPA_PLATFORM": "wayland",
                     "NO_AT_BRIDGE": "0", "GTK_A11Y": "atspi", "XDG_SESSION_TYPE": "wayland"})
        self.env = base
        self._start_session_bus()
        self._start_accessibility_bus()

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
            with open(os.path.join(self._tmp, "sway.log"), "rb") as f:
                return f.read().decode(errors="replace")
        except OSError:
            return ""

    def stop(self):
        for proc in reversed(self._procs):
            _terminate_group(proc.pid)
        if self._bus_pid:
            _kill(self._bus_pid, signal.SIGTERM)
        for pid in _pids_with_marker(MARKER, self._id):
            _kill(pid, signal.SIGTERM)
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            alive = [p for p in self._procs if p.poll() is None] + \
                _pids_with_marker(MARKER, self._id)
            if not alive:
                break
            time.sleep(0.05)
        for proc in self._procs:
            if proc.poll() is None:
                _terminate_group(proc.pid, signal.SIGKILL)
                proc.wait()
        for pid in _pids_with_marker(MARKER, self._id):
            _kill(pid, signal.SIGKILL)
        self._procs = []
        shutil.rmtree(self._tmp, ignore_errors=True)

    # -- helpers for clients ---------------------------------------------------------------

    def run(self, argv, check=False, timeout=20, **kw):
        return subprocess.run(argv, env=self.env, capture_output=True, text=True,
                              timeout=timeout, check=check, **kw)

    def spawn(self, argv, **kw):
        kw.setdefault("stdin", subprocess.DEVNULL)
        kw.setdefault("stdout", subprocess.DEVNULL)
        kw.setdefault("stderr", subprocess.DEVNULL)
        proc = subprocess.Popen(argv, env=self.env, start_new_session=True, **kw)
        self._procs.append(proc)
        return proc

    def start_app(self, argv, **kw):
        return self.spawn(argv, **kw)

    @property
    def server_pid(self):
        return self._procs[0].pid if self._procs else None

    def sway_pids(self):
        """sway's own pid (setpriv executes it in place)."""
        return [self._procs[0].pid] if self._procs else []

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

    def wait_accessible(self, pid, timeout=20):
        script = (
            "import sys, time\n"
            "import pyatspi\n"
            "pid, deadline = int(sys.argv[1]), time.monotonic() + float(sys.argv[2])\n"
            "while time.monotonic() < deadline:\n"
            "    try:\n"
            "        for app in pyatspi.Registry.getDesktop(0):\n"
            "            if app is not None and app.get_process_id() == pid and app.childCount:\n"
            "                sys.exit(0)\n"
            "    except Exception:\n"
            "        pass\n"
            "    time.sleep(0.1)\n"
            "sys.exit(1)\n")
        r = self.run([DEBIAN_PYTHON, "-c", script, str(pid), str(timeout)], timeout=timeout + 10)
        if r.returncode != 0:
            raise DesktopError(f"pid {pid} not visible through AT-SPI within {timeout}s")

    # -- parts ------------------------------------------------------------------------------

    def _start_session_bus(self):
        r = self.run(["dbus-daemon", "--session", "--fork", "--nopidfile",
                      "--print-address=1", "--print-pid=1"], check=True)
        lines = r.stdout.split()
        if len(lines) < 2:
            raise DesktopError("session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = lines[0]
        self._bus_pid = int(lines[1])

    def _start_accessibility_bus(self, timeout=10):
        self.spawn([AT_SPI_BUS_LAUNCHER, "--launch-immediately"])
        # Without X the launcher announces itself only on the session bus.
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            r = self.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                          "/org/a11y/bus", "org.a11y.Bus.GetAddress"], timeout=5)
            if r.returncode == 0 and "unix:" in r.stdout:
                return
            time.sleep(0.05)
        raise DesktopError("accessibility bus did not start")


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
