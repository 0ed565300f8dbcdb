"""A private virtual desktop for end-to-end tests and the demo.

    with Desktop() as desk:
        app = desk.start_app(["gtk3-widget-factory"])
        desk.wait_window(app.pid)
        desk.wait_accessible(app.pid)
        subprocess.run([...], env=desk.env)

Starts Xvfb on a free display, a private session bus, the accessibility bus, a light window
manager (jwm sets _NET_ACTIVE_WINDOW and does not burn CPU on keymap changes) and whatever
applications the caller starts. Everything started here carries a marker in its environment,
so teardown finds and ends every process of this desktop by pid, including the ones that the
buses activated on their own.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import uuid

DEBIAN_PYTHON = "/usr/bin/python3"
AT_SPI_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
MARKER = "DESKAGENT_DESKTOP_ID"

_JWM_CONFIG = """<?xml version="1.0"?>
<JWM>
  <Desktops width="1" height="1"/>
  <FocusModel>click</FocusModel>
  <SnapMode distance="0">none</SnapMode>
  <MoveMode>opaque</MoveMode>
  <ResizeMode>opaque</ResizeMode>
</JWM>
"""


class DesktopError(RuntimeError):
    pass


class Desktop:
    """A virtual X desktop with its own buses. `env` is the environment for its clients."""

    def __init__(self, width=1920, height=1080, monitors=None, window_manager=True,
                 accessibility=True):
        # monitors: optional list of (name, width, height, x, y) defined with xrandr --setmonitor
        self.width = width
        self.height = height
        self.monitors = monitors or []
        self.window_manager = window_manager
        self.accessibility = accessibility
        self.env = None
        self.display = None
        self._id = uuid.uuid4().hex
        self._procs = []
        self._bus_pid = None
        self._tmp = tempfile.mkdtemp(prefix="desktop-")

    # -- lifecycle -------------------------------------------------------------------------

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
        base = {k: v for k, v in os.environ.items()
                if k not in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                             "WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER")}
        base[MARKER] = self._id
        base["NO_AT_BRIDGE"] = "0"
        base["GTK_A11Y"] = "atspi"
        base["XDG_RUNTIME_DIR"] = self._tmp
        base["HOME"] = base.get("HOME", self._tmp)
        base["GDK_BACKEND"] = "x11"
        base["NO_AT_BRIDGE"] = "0"
        self.env = base
        self._start_xvfb()
        if self.monitors:
            for name, w, h, x, y in self.monitors:
                self.run(["xrandr", "--setmonitor", name, f"{w}/{w}x{h}/{h}+{x}+{y}", "none"],
                         check=True)
        self._start_session_bus()
        if self.accessibility:
            self._start_accessibility_bus()
        if self.window_manager:
            self._start_window_manager()

    def stop(self):
        for proc in reversed(self._procs):
            _terminate_group(proc.pid)
        if self._bus_pid:
            _kill(self._bus_pid, signal.SIGTERM)
        # Whatever the buses activated (registry, bus daemons) carries our marker.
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
        """Runs a command on this desktop and returns its CompletedProcess (text mode)."""
        return subprocess.run(argv, env=self.env, capture_output=True, text=True,
                              timeout=timeout, check=check, **kw)

    def spawn(self, argv, **kw):
        """Starts a long-running process on this desktop; it is ended with the desktop."""
        kw.setdefault("stdin", subprocess.DEVNULL)
        kw.setdefault("stdout", subprocess.DEVNULL)
        kw.setdefault("stderr", subprocess.DEVNULL)
        proc = subprocess.Popen(argv, env=self.env, start_new_session=True, **kw)
        self._procs.append(proc)
        return proc

    def start_app(self, argv, **kw):
        return self.spawn(argv, **kw)

    def wait_window(self, pid, timeout=15):
        """Waits until a visible top-level window of `pid` is mapped; returns its X id."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            r = self.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], timeout=5)
            ids = [int(line) for line in r.stdout.split() if line.strip().isdigit()]
            if ids:
                return ids[-1]
            time.sleep(0.1)
        raise DesktopError(f"no visible window of pid {pid} within {timeout}s")

    def wait_accessible(self, pid, timeout=15):
        """Waits until the application `pid` shows a showing top-level window through AT-SPI."""
        script = (
            "import sys, time\n"
            "import pyatspi\n"
            "pid, deadline = int(sys.argv[1]), time.monotonic() + float(sys.argv[2])\n"
            "while time.monotonic() < deadline:\n"
            "    try:\n"
            "        for app in pyatspi.Registry.getDesktop(0):\n"
            "            if app is not None and app.get_process_id() == pid:\n"
            "                for w in app:\n"
            "                    if w is not None and w.getState().contains(pyatspi.STATE_SHOWING):\n"
            "                        sys.exit(0)\n"
            "    except Exception:\n"
            "        pass\n"
            "    time.sleep(0.1)\n"
            "sys.exit(1)\n")
        r = self.run([DEBIAN_PYTHON, "-c", script, str(pid), str(timeout)], timeout=timeout + 10)
        if r.returncode != 0:
            raise DesktopError(f"pid {pid} not visible through AT-SPI within {timeout}s")

    def active_window(self):
        r = self.run(["xdotool", "getactivewindow"])
        return int(r.stdout.strip()) if r.returncode == 0 and r.stdout.strip() else None

    @property
    def server_pid(self):
        """The X server's pid (for tests that stop and resume it)."""
        return self._procs[0].pid if self._procs else None

    # -- parts ------------------------------------------------------------------------------

    def _start_xvfb(self):
        read_fd, write_fd = os.pipe()
        argv = ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                f"{self.width}x{self.height}x24", "-noreset", "-nolisten", "tcp",
                "+extension", "Composite", "+extension", "RANDR"]
        proc = subprocess.Popen(argv, env=self.env, pass_fds=(write_fd,),
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        self._procs.append(proc)
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + 10
        with os.fdopen(read_fd, "rb") as reader:
            while time.monotonic() < deadline and not number.endswith(b"\n"):
                chunk = reader.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip().isdigit():
            raise DesktopError("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        self.env["DISPLAY"] = self.display
        deadline = time.monotonic() + 10
        while self.run(["xdpyinfo"], timeout=5).returncode != 0:
            if time.monotonic() > deadline:
                raise DesktopError("Xvfb does not answer")
            time.sleep(0.05)

    def _start_session_bus(self):
        r = self.run(["dbus-daemon", "--session", "--fork", "--nopidfile",
                      "--print-address=1", "--print-pid=1"], check=True)
        lines = r.stdout.split()
        if len(lines) < 2:
            raise DesktopError("session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = lines[0]
        self._bus_pid = int(lines[1])

    def _start_accessibility_bus(self):
        self.spawn([AT_SPI_BUS_LAUNCHER, "--launch-immediately"])
        # The launcher publishes the bus address on the root window once its bus is up.
        self._wait_for_root_property("AT_SPI_BUS", "unix:", "accessibility bus")

    def _start_window_manager(self):
        config = os.path.join(self._tmp, "jwmrc")
        with open(config, "w") as f:
            f.write(_JWM_CONFIG)
        self.spawn(["jwm", "-f", config])
        self._wait_for_root_property("_NET_SUPPORTING_WM_CHECK", "window id", "window manager")

    def _wait_for_root_property(self, name, marker, what, timeout=10):
        """Waits until the root window's property `name` shows `marker`: how the parts
        started here announce that they are up."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if marker in self.run(["xprop", "-root", name], timeout=5).stdout:
                return
            time.sleep(0.05)
        raise DesktopError(f"{what} did not start")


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
    needle = f"{key}={value}".encode()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                if needle in f.read().split(b"\0"):
                    found.append(int(entry))
        except OSError:
            pass
    return found


if __name__ == "__main__":
    # A quick manual check: start a desktop with the widget factory and report what is up.
    with Desktop() as desk:
        app = desk.start_app(["gtk3-widget-factory"])
        win = desk.wait_window(app.pid)
        desk.wait_accessible(app.pid)
        print("display", desk.display, "window", win, "active", desk.active_window())
