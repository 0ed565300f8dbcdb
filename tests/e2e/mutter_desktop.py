"""A private headless GNOME compositor (mutter) for end-to-end tests of the GNOME backend.

    with MutterDesktop() as desk:
        app = desk.start_app(["gtk3-widget-factory"])
        desk.wait_accessible(app.pid)
        subprocess.run([...], env=desk.env)

mutter runs headless on Wayland only (no XWayland) with two virtual monitors side by side (by
default Meta-0 1280x720 at (0, 0) and Meta-1 1024x768 at (1280, 0)), on the desktop's private session
bus, where it offers its remote-desktop, screen-cast and display-configuration services. Its
screen casts need PipeWire: PipeWire and WirePlumber run as plain processes of the desktop (no
systemd). The buses, the temporary folder and the reaper are desktop.Session's; what the bus
starts on its own carries the desktop's marker and ends with it.
"""

import os
import shutil
import time

from desktop import DesktopError, Session

MONITORS = (("Meta-0", 1280, 720, 0, 0), ("Meta-1", 1024, 768, 1280, 0))
WAYLAND_NAME = "wayland-deskagent"


def installed():
    """Whether this machine has what the desktop runs."""
    return all(shutil.which(p) for p in ("mutter", "pipewire", "wireplumber"))


class MutterDesktop(Session):
    """Headless mutter with PipeWire and its own buses. `env` is the environment for its
    clients."""

    TEMPORARY_PREFIX = "mutter-desktop-"
    ACCESSIBLE_NEEDS_SHOWING = False

    def __init__(self, monitors=MONITORS):
        super().__init__()
        self.monitors = monitors
        self._mutter = None

    def _start_display(self):
        # mutter needs the session bus, which comes next: it starts among the extras.
        self.env.update({"WAYLAND_DISPLAY": WAYLAND_NAME, "GDK_BACKEND": "wayland",
                         "QT_QPA_PLATFORM": "wayland", "XDG_SESSION_TYPE": "wayland"})

    def _start_extras(self):
        monitors = []
        for _, w, h, _, _ in self.monitors:
            monitors += ["--virtual-monitor", f"{w}x{h}"]
        with open(os.path.join(self.tmp, "mutter.log"), "wb") as log:
            self._mutter = self.spawn(["mutter", "--headless", "--wayland", "--no-x11",
                                       f"--wayland-display={WAYLAND_NAME}"] + monitors,
                                      stdout=log, stderr=log)
            self._wait(lambda: os.path.exists(self._runtime(WAYLAND_NAME)) and
                       self._has_owner("org.gnome.Mutter.RemoteDesktop"), "mutter", self._mutter)
            pipewire = self.spawn(["pipewire"], stdout=log, stderr=log)
            self._wait(lambda: os.path.exists(self._runtime("pipewire-0")), "PipeWire", pipewire)
            self.spawn(["wireplumber"], stdout=log, stderr=log)

    @property
    def server_pid(self):
        return self._mutter.pid if self._mutter else None

    def log(self):
        try:
            with open(os.path.join(self.tmp, "mutter.log"), "rb") as f:
                return f.read().decode(errors="replace")
        except OSError:
            return ""

    def _runtime(self, name):
        return os.path.join(self.env["XDG_RUNTIME_DIR"], name)

    def _has_owner(self, name):
        r = self.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                      "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                      f"string:{name}"], timeout=5)
        return "boolean true" in r.stdout

    def _wait(self, ready, what, proc, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if proc.poll() is not None:
                raise DesktopError(f"{what} ended at start:\n{self.log()[-2000:]}")
            if ready():
                return
            time.sleep(0.05)
        raise DesktopError(f"{what} did not come up:\n{self.log()[-2000:]}")


if __name__ == "__main__":
    with MutterDesktop() as desk:
        app = desk.start_app(["gtk3-widget-factory"])
        desk.wait_accessible(app.pid)
        print("wayland", desk.env["WAYLAND_DISPLAY"], "mutter", desk.server_pid)
