"""A private virtual desktop for end-to-end tests and the demo.

    with Desktop() as desk:
        app = desk.start_app(["gtk3-widget-factory"])
        desk.wait_window(app.pid)
        desk.wait_accessible(app.pid)
        subprocess.run([...], env=desk.env)

Starts Xvfb on a display it picks itself, a private session bus, the accessibility bus, a light
window manager (jwm sets _NET_ACTIVE_WINDOW and does not burn CPU on keymap changes) and
whatever applications the caller starts. HOME and the XDG folders point into the desktop's own
temporary folder, so nothing it runs writes into the real home.

A desktop never outlives its test. Everything started here carries a marker in its
environment, and a reaper process (reaper.py) started with the desktop holds a pipe to the test
process: when the pipe closes, because the desktop stopped or because the test died (ctest's
timeout kills it outright, faulthandler's exit skips every cleanup), the reaper ends every
process of the desktop, by pid and by marker (the ones the buses activated included), and
removes its folder.

Other desktop kinds (a Wayland compositor, real applications) live in modules of their own that
derive from `Session` (or `Desktop`): start processes with `spawn` or with `env=desk.env` (the
marker finds them), and hand anything else to the reaper with `desk.reaper.adopt_pid(pid)` and
`desk.reaper.adopt_dir(path)`. A `Reaper` also works alone, without a desktop.

A test program calls `limit_run_time()` first, so a hang ends with a traceback before ctest's
own timeout.
"""

import faulthandler
import os
import select
import subprocess
import sys
import tempfile
import time
import uuid

DEBIAN_PYTHON = "/usr/bin/python3"
AT_SPI_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
MARKER = "DESKAGENT_DESKTOP_ID"
REAPER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reaper.py")
# Set by tests/e2e/CMakeLists.txt a little below each test's ctest TIMEOUT.
TIME_LIMIT_VARIABLE = "DESKAGENT_E2E_TIME_LIMIT"

_JWM_CONFIG = """<?xml version="1.0"?>
<JWM>
  <Desktops width="1" height="1"/>
  <FocusModel>click</FocusModel>
  <SnapMode distance="0">none</SnapMode>
  <MoveMode>opaque</MoveMode>
  <ResizeMode>opaque</ResizeMode>
</JWM>
"""


def limit_run_time(default=None):
    """Dumps every thread's traceback and ends the process when the test program runs past its
    limit (from the environment that ctest sets, else `default` seconds, else no limit). The
    reaper then clears whatever desktop was running."""
    limit = os.environ.get(TIME_LIMIT_VARIABLE, default)
    if limit:
        faulthandler.dump_traceback_later(float(limit), exit=True)


class DesktopError(RuntimeError):
    pass


class Reaper:
    """The test's side of a reaper process (reaper.py): ends the processes carrying the marker
    `marker_key`=`marker_value`, the adopted processes and the adopted folders once `close()`
    is called or the test process ends, whichever comes first."""

    def __init__(self, marker_key, marker_value, timeout=10):
        self._proc = subprocess.Popen([sys.executable, REAPER, marker_key, marker_value],
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                      stderr=subprocess.DEVNULL, start_new_session=True)
        # The first process forks the reaper off and ends at once.
        self._proc.wait(timeout=timeout)
        self._pipe = self._proc.stdin
        self._answers = self._proc.stdout
        if _read_line(self._answers, timeout) != b"ready\n":
            self._pipe.close()
            raise DesktopError("the reaper did not start")

    def adopt_pid(self, pid):
        """Ends the process group of `pid` (or the process alone) with the desktop, provided the
        pid still names the same process then."""
        started = _start_time(pid)
        if started is not None:
            self._send(f"pid {pid} {started}")

    def adopt_dir(self, path):
        """Removes the folder `path` with the desktop."""
        self._send(f"dir {os.path.abspath(path)}")

    def close(self, timeout=10):
        """Ends everything now and waits until the reaper is done."""
        if self._pipe.closed:
            return
        self._pipe.close()
        _read_line(self._answers, timeout)  # the end of its output: it is done
        self._answers.close()

    def _send(self, line):
        self._pipe.write(line.encode() + b"\n")
        self._pipe.flush()


class Session:
    """What every private desktop has: a reaper, a temporary folder holding HOME and the XDG
    folders, a private session bus and the accessibility bus. A kind of desktop derives from it
    and starts its display server in `_start_display` (which sets what the clients need to
    reach it in `env`) and anything else in `_start_extras`."""

    TEMPORARY_PREFIX = "deskagent-desktop-"
    # Whether an application counts as readable through AT-SPI only once a top-level window of
    # it is showing (X, where the window manager maps it), or as soon as it has one.
    ACCESSIBLE_NEEDS_SHOWING = True

    def __init__(self, accessibility=True):
        self.accessibility = accessibility
        self.env = None
        self.reaper = None
        self.tmp = None
        self._id = uuid.uuid4().hex
        self._procs = []

    # -- lifecycle -------------------------------------------------------------------------

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def start(self):
        """Starts the desktop; on failure, whatever was started is gone when it raises."""
        try:
            self.reaper = Reaper(MARKER, self._id)
            self.tmp = tempfile.mkdtemp(prefix=self.TEMPORARY_PREFIX)
            self.reaper.adopt_dir(self.tmp)
            self.env = self._environment()
            self._start_display()
            self._start_session_bus()
            if self.accessibility:
                self._start_accessibility_bus()
            self._start_extras()
        except BaseException:
            self.stop()
            raise

    def stop(self):
        """Ends every process of the desktop and removes its folder (through the reaper)."""
        if self.reaper:
            self.reaper.close()
        for proc in self._procs:
            try:
                proc.wait(timeout=5)  # ended by the reaper; only collected here
            except subprocess.TimeoutExpired:
                pass
        self._procs = []

    def _environment(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                            "WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER", "SWAYSOCK",
                            "PIPEWIRE_REMOTE", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP")}
        env[MARKER] = self._id
        env["NO_AT_BRIDGE"] = "0"
        env["GTK_A11Y"] = "atspi"
        folders = {"HOME": "home", "XDG_RUNTIME_DIR": "runtime", "XDG_CONFIG_HOME": "config",
                   "XDG_DATA_HOME": "data", "XDG_CACHE_HOME": "cache", "XDG_STATE_HOME": "state"}
        for variable, name in folders.items():
            path = os.path.join(self.tmp, name)
            os.mkdir(path, 0o700)
            env[variable] = path
        return env

    def _start_display(self):
        raise NotImplementedError

    def _start_extras(self):
        pass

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
        kw.setdefault("env", self.env)
        proc = subprocess.Popen(argv, start_new_session=True, **kw)
        self._procs.append(proc)
        self.reaper.adopt_pid(proc.pid)
        return proc

    def start_app(self, argv, **kw):
        return self.spawn(argv, **kw)

    def wait_accessible(self, pid, timeout=15):
        """Waits until the application `pid` can be read through AT-SPI: it has a top-level
        window (a showing one where ACCESSIBLE_NEEDS_SHOWING says so)."""
        script = (
            "import sys, time\n"
            "import pyatspi\n"
            "pid, deadline = int(sys.argv[1]), time.monotonic() + float(sys.argv[2])\n"
            "showing = sys.argv[3] == '1'\n"
            "while time.monotonic() < deadline:\n"
            "    try:\n"
            "        for app in pyatspi.Registry.getDesktop(0):\n"
            "            if app is not None and app.get_process_id() == pid:\n"
            "                for w in app:\n"
            "                    if w is not None and (not showing or\n"
            "                                          w.getState().contains(pyatspi.STATE_SHOWING)):\n"
            "                        sys.exit(0)\n"
            "    except Exception:\n"
            "        pass\n"
            "    time.sleep(0.1)\n"
            "sys.exit(1)\n")
        showing = "1" if self.ACCESSIBLE_NEEDS_SHOWING else "0"
        r = self.run([DEBIAN_PYTHON, "-c", script, str(pid), str(timeout), showing],
                     timeout=timeout + 10)
        if r.returncode != 0:
            raise DesktopError(f"pid {pid} not visible through AT-SPI within {timeout}s")

    @property
    def server_pid(self):
        """The display server's pid (for tests that stop and resume it)."""
        return self._procs[0].pid if self._procs else None

    # -- parts ------------------------------------------------------------------------------

    def _start_session_bus(self):
        r = self.run(["dbus-daemon", "--session", "--fork", "--nopidfile",
                      "--print-address=1", "--print-pid=1"], check=True)
        lines = r.stdout.split()
        if len(lines) < 2:
            raise DesktopError("session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = lines[0]
        self.reaper.adopt_pid(int(lines[1]))

    def _start_accessibility_bus(self):
        self.spawn([AT_SPI_BUS_LAUNCHER, "--launch-immediately"])
        self._wait_for_accessibility_bus()

    def _wait_for_accessibility_bus(self, timeout=10):
        """Without X the launcher announces its bus only on the session bus."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            r = self.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                          "/org/a11y/bus", "org.a11y.Bus.GetAddress"], timeout=5)
            if r.returncode == 0 and "unix:" in r.stdout:
                return
            time.sleep(0.05)
        raise DesktopError("accessibility bus did not start")


class Desktop(Session):
    """A virtual X desktop with its own buses. `env` is the environment for its clients."""

    def __init__(self, width=1920, height=1080, monitors=None, window_manager=True,
                 accessibility=True):
        # monitors: optional list of (name, width, height, x, y) defined with xrandr --setmonitor
        super().__init__(accessibility)
        self.width = width
        self.height = height
        self.monitors = monitors or []
        self.window_manager = window_manager
        self.display = None

    def _environment(self):
        env = super()._environment()
        env["GDK_BACKEND"] = "x11"
        return env

    def _start_display(self):
        self._start_xvfb()
        for name, w, h, x, y in self.monitors:
            self.run(["xrandr", "--setmonitor", name, f"{w}/{w}x{h}/{h}+{x}+{y}", "none"],
                     check=True)

    def _start_extras(self):
        if self.window_manager:
            self._start_window_manager()

    # -- helpers for clients ---------------------------------------------------------------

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

    def active_window(self):
        r = self.run(["xdotool", "getactivewindow"])
        return int(r.stdout.strip()) if r.returncode == 0 and r.stdout.strip() else None

    # -- parts ------------------------------------------------------------------------------

    def _start_xvfb(self, timeout=10):
        read_fd, write_fd = os.pipe()
        argv = ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                f"{self.width}x{self.height}x24", "-noreset", "-nolisten", "tcp",
                "+extension", "Composite", "+extension", "RANDR"]
        try:
            self.spawn(argv, pass_fds=(write_fd,))
        finally:
            os.close(write_fd)
        # Xvfb picks a free display itself and writes its number, then a line feed.
        with os.fdopen(read_fd, "rb") as reader:
            number = _read_line(reader, timeout)
        if not number.strip().isdigit():
            raise DesktopError(f"Xvfb did not name its display within {timeout}s")
        self.display = ":" + number.decode().strip()
        self.env["DISPLAY"] = self.display
        deadline = time.monotonic() + timeout
        while self.run(["xdpyinfo"], timeout=5).returncode != 0:
            if time.monotonic() > deadline:
                raise DesktopError("Xvfb does not answer")
            time.sleep(0.05)

    def _wait_for_accessibility_bus(self, timeout=10):
        # On X the launcher publishes the bus address on the root window once its bus is up.
        self._wait_for_root_property("AT_SPI_BUS", "unix:", "accessibility bus", timeout)

    def _start_window_manager(self):
        config = os.path.join(self.tmp, "jwmrc")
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


def unserved_display():
    """A display name that no X server serves now: the first number from a random start whose
    socket and lock file are both missing."""
    start = 1000 + int.from_bytes(os.urandom(2), "little") % 20000
    for number in range(start, start + 1000):
        if not os.path.exists(f"/tmp/.X11-unix/X{number}") and \
                not os.path.exists(f"/tmp/.X{number}-lock"):
            return f":{number}"
    raise DesktopError("no unserved display number found")


def _read_line(stream, timeout):
    """Reads up to a line feed from a pipe, giving up after `timeout` seconds or at its end;
    returns what came (empty when nothing did)."""
    data = b""
    deadline = time.monotonic() + timeout
    fd = stream.fileno()
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            break
        chunk = os.read(fd, 1)
        if not chunk:
            break
        data += chunk
    return data


def _start_time(pid):
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            return int(f.read().rsplit(b")", 1)[1].split()[19])
    except (OSError, IndexError, ValueError):
        return None


if __name__ == "__main__":
    # A quick manual check: start a desktop with the widget factory and report what is up.
    limit_run_time(60)
    with Desktop() as desk:
        app = desk.start_app(["gtk3-widget-factory"])
        win = desk.wait_window(app.pid)
        desk.wait_accessible(app.pid)
        print("display", desk.display, "window", win, "active", desk.active_window())
