"""Real applications (a Qt 5 editor, Firefox ESR, LibreOffice Writer, Chromium, the GTK widget
factory) on a private desktop of tests/e2e/desktop.py, with the accessibility switch on.

    with AppDesktop() as desk:
        app = desk.launch("firefox")     # an App: its AT-SPI pid and what was spawned
        probe(desk, "controls", app.pid)

Every application gets its profile and settings in the desktop's own temporary home, so a run
neither reads nor changes the user's. Browsers show up on the accessibility bus only once
org.a11y.Status.IsEnabled is true (what a screen reader or the desktop's accessibility switch
sets); the desktop sets it before any application starts, so every toolkit sees it on.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import DEBIAN_PYTHON, Desktop, DesktopError  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
PROBE = os.path.join(HERE, "atspi_probe.py")

# The text every typing test enters: Latin letters with diacritics, CJK, an emoji outside the
# Basic Multilingual Plane and a letter with a combining accent.
MIXED_TEXT = "Grüße, 世界 👋 e\u0301 done"

FORM_PAGE = """<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Deskagent form</title>
<style>body { font: 16px sans-serif; margin: 16px; } input, textarea, button { margin: 4px; }
input[type=checkbox] { width: 24px; height: 24px; }</style></head>
<body>
<h1>Order form</h1>
<form onsubmit="return false">
<label for="who">Your name</label> <input id="who" type="text" name="who"><br>
<label for="note">Note</label> <textarea id="note" name="note" rows="3" cols="40"></textarea><br>
<input id="agree" type="checkbox" name="agree"> <label for="agree">I agree</label><br>
<button id="send" type="button">Send order</button>
<a href="#items">Jump to the items</a>
</form>
<ul id="items">
%s
</ul>
</body></html>
"""
LONG_LIST_ITEMS = 300

WRITER_DOCUMENT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:body><office:text>
  <text:p>Quarterly notes: the first paragraph of a short document.</text:p>
  <text:p>A second paragraph.</text:p>
 </office:text></office:body>
</office:document>
"""

EDITOR_TEXT = "A line the editor opened with.\n"

FIREFOX_PREFS = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.enabled": False,
    "app.normandy.enabled": False,
    "extensions.update.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.tabs.warnOnClose": False,
    "browser.sessionstore.resume_from_crash": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "browser.newtabpage.enabled": False,
}

CHROMIUM_FLAGS = ["--no-sandbox", "--disable-gpu", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update",
                  "--disable-sync", "--force-renderer-accessibility", "--no-default-browser-check",
                  "--password-store=basic", "--window-position=0,0", "--window-size=1280,900"]


@dataclass
class App:
    kind: str
    pid: int          # the process that owns the application's accessible tree
    proc: object      # what was spawned (for some applications a launcher of that process)


# Names under which each kind's application registers on the accessibility bus.
ACCESSIBLE_NAMES = {
    "featherpad": ("featherpad", "FeatherPad"),
    "firefox": ("Firefox", "firefox", "Firefox ESR", "firefox-esr"),
    "writer": ("soffice", "soffice.bin", "LibreOffice"),
    "chromium": ("Chromium", "chromium"),
    "widget-factory": ("gtk3-widget-factory",),
}


class AppDesktop(Desktop):
    """A private desktop whose applications keep their state in a temporary home."""

    def __init__(self, **kw):
        self._home = tempfile.mkdtemp(prefix="apphome-")
        self._saved_env = {}
        super().__init__(**kw)

    def start(self):
        # The desktop copies this process's environment; what applications read at start-up
        # goes there for the time of the start.
        overrides = {
            "HOME": self._home,
            "XDG_CONFIG_HOME": os.path.join(self._home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self._home, ".cache"),
            "XDG_DATA_HOME": os.path.join(self._home, ".local", "share"),
            # The bus launcher stores IsEnabled in GSettings: keep that in memory.
            "GSETTINGS_BACKEND": "memory",
            "GNOME_ACCESSIBILITY": "1",
            "MOZ_CRASHREPORTER_DISABLE": "1",
            "QT_QPA_PLATFORM": "xcb",
            "SAL_USE_VCLPLUGIN": "gtk3",
            "NO_AT_BRIDGE": "0",
        }
        for key, value in overrides.items():
            self._saved_env[key] = os.environ.get(key)
            os.environ[key] = value
        try:
            super().start()
            self.reaper.adopt_dir(self._home)
            if self.accessibility:
                switch_accessibility_on(self)
        finally:
            for key, value in self._saved_env.items():
                if value is None:
                    os.environ.pop(key, None)
                else:
                    os.environ[key] = value

    def stop(self):
        super().stop()
        shutil.rmtree(self._home, ignore_errors=True)

    @property
    def home(self):
        return self._home

    def launch(self, kind, timeout=60):
        """Starts one application of `kind` (a key of ACCESSIBLE_NAMES) with its test content
        and waits until it shows a window through AT-SPI; returns its App."""
        workdir = tempfile.mkdtemp(prefix=kind + "-", dir=self._home)
        argv = LAUNCHERS[kind](workdir)
        proc = self.spawn(argv)
        deadline = time.monotonic() + timeout
        pid = self.wait_accessible_app(ACCESSIBLE_NAMES[kind], timeout)
        # The window shows before its content: a page or a document arrives later.
        role, name = TYPING_TARGETS[kind]
        while not (probe(self, "find", pid, role, *([name] if name else [])) or {}).get("box"):
            if time.monotonic() > deadline:
                raise DesktopError(f"{kind} showed no {role} {name or ''} in {timeout} s")
            time.sleep(0.5)
        app = App(kind, pid, proc)
        self.settle(app, deadline)
        return app

    def settle(self, app, deadline):
        """Gives the application its first pointer input and waits until its typing target
        stays put: Writer lays its window out anew at the first click into it (its menu bar
        appears and everything below moves down), and swallows that click."""
        self.activate(app)
        role, name = TYPING_TARGETS[app.kind]
        where = [role, *([name] if name else [])]
        x, y = centre(probe(self, "find", app.pid, *where)["box"])
        self.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"])
        last = None
        while time.monotonic() < deadline:
            time.sleep(0.5)
            box = (probe(self, "find", app.pid, *where) or {}).get("box")
            if box and box == last:
                return
            last = box
        raise DesktopError(f"{app.kind}: its {role} {name or ''} kept moving")

    def activate(self, app):
        """Raises the application's window and gives it the keyboard focus."""
        r = self.run(["xdotool", "search", "--onlyvisible", "--pid", str(app.pid)])
        windows = r.stdout.split()
        if windows:
            self.run(["xdotool", "windowactivate", "--sync", windows[-1]])

    def wait_accessible_app(self, names, timeout):
        """The pid of the first application of this desktop named one of `names` whose window
        is showing through AT-SPI."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for app in probe(self, "apps"):
                if app["name"] in names and app["showing"]:
                    return app["pid"]
            time.sleep(0.5)
        raise DesktopError(f"none of {names} showed a window through AT-SPI in {timeout} s")


def switch_accessibility_on(desk):
    """Sets org.a11y.Status.IsEnabled on the bus launcher of `desk`'s session bus."""
    desk.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
              "/org/a11y/bus", "--method", "org.freedesktop.DBus.Properties.Set",
              "org.a11y.Status", "IsEnabled", "<true>"], check=True)


def probe(desk, *args, timeout=60):
    """Runs atspi_probe.py on `desk`'s buses; returns its JSON answer."""
    result = desk.run([DEBIAN_PYTHON, PROBE, *map(str, args)], timeout=timeout)
    if result.returncode != 0:
        raise DesktopError(f"atspi_probe {args} failed: {result.stderr.strip()[-500:]}")
    return json.loads(result.stdout)


def write_form_page(workdir):
    items = "\n".join(f"<li>Item number {i}</li>" for i in range(1, LONG_LIST_ITEMS + 1))
    path = os.path.join(workdir, "form.html")
    with open(path, "w", encoding="utf-8") as f:
        f.write(FORM_PAGE % items)
    return path


def _featherpad(workdir):
    path = os.path.join(workdir, "notes.txt")
    with open(path, "w", encoding="utf-8") as f:
        f.write(EDITOR_TEXT)
    return ["featherpad", "--standalone", path]


def _firefox(workdir):
    profile = os.path.join(workdir, "profile")
    os.makedirs(profile)
    with open(os.path.join(profile, "user.js"), "w") as f:
        for key, value in FIREFOX_PREFS.items():
            f.write(f"user_pref({json.dumps(key)}, {json.dumps(value)});\n")
    page = write_form_page(workdir)
    return ["firefox-esr", "--no-remote", "--profile", profile, "--width", "1280",
            "--height", "900", "file://" + page]


def _writer(workdir):
    path = os.path.join(workdir, "notes.fodt")
    with open(path, "w", encoding="utf-8") as f:
        f.write(WRITER_DOCUMENT)
    return ["lowriter", "--norestore", "--nologo", "--nodefault", "--nolockcheck",
            "-env:UserInstallation=file://" + os.path.join(workdir, "profile"), path]


def _chromium(workdir):
    page = write_form_page(workdir)
    return ["chromium", *CHROMIUM_FLAGS, "--user-data-dir=" + os.path.join(workdir, "profile"),
            "file://" + page]


def _widget_factory(_workdir):
    return ["gtk3-widget-factory"]


LAUNCHERS = {
    "featherpad": _featherpad,
    "firefox": _firefox,
    "writer": _writer,
    "chromium": _chromium,
    "widget-factory": _widget_factory,
}


# -- what the tests and the bench share -------------------------------------------------------

# Where each kind of application takes typed text: an AT-SPI role name and, where the role is
# not enough, the element's name.
TYPING_TARGETS = {
    "featherpad": ("text", None),
    "firefox": ("entry", "Your name"),
    "writer": ("paragraph", None),
    "chromium": ("entry", "Your name"),
    "widget-factory": ("text", None),
}

# Toolkits put invisible format characters into their texts (Firefox a U+FEFF after each emoji).
INVISIBLE_FORMAT = dict.fromkeys(map(ord, "\ufeff"))


def run_uiprobe(desk, binary, pid, *args, timeout=30):
    """One uiprobe run against `pid`: (the parsed snapshot or None, wall seconds, exit status)."""
    start = time.monotonic()
    result = subprocess.run([binary, "--target-pid", str(pid), *args], env=desk.env,
                            capture_output=True, timeout=timeout)
    wall = time.monotonic() - start
    try:
        snapshot = json.loads(result.stdout.decode())
    except ValueError:
        snapshot = None
    return snapshot, wall, result.returncode


def nodes(tree):
    """Every node of a snapshot forest, parents first."""
    for node in tree:
        yield node
        yield from nodes(node.get("children", []))


def reached(controls, snapshot):
    """The reference controls (atspi_probe `controls`) that the snapshot shows: a node with the
    same box and, where the control has a name, the same name."""
    shown = {}
    for node in nodes(snapshot.get("tree", [])):
        if "bbox" in node:
            shown.setdefault(tuple(node["bbox"]), set()).add(node.get("name", ""))
    return [c for c in controls
            if c["box"] and tuple(c["box"]) in shown
            and (not c["name"] or c["name"] in shown[tuple(c["box"])])]


def alive(desk, app):
    """Whether the application's process still runs and answers on the accessibility bus: it
    still shows the element it takes typed text in."""
    try:
        os.kill(app.pid, 0)
    except ProcessLookupError:
        return False
    role, name = TYPING_TARGETS[app.kind]
    try:
        return probe(desk, "find", app.pid, role, *([name] if name else []), timeout=60) \
            is not None
    except (DesktopError, subprocess.TimeoutExpired):
        return False


def centre(box):
    x, y, w, h = box
    return x + w // 2, y + h // 2


def type_and_read_back(desk, hand, app, text=MIXED_TEXT, settle=5.0):
    """Clicks into the application's typing target, replaces its content with `text` through
    deskhand and returns what AT-SPI then reads from the application's editable texts: the
    text equal to `text` (but for invisible format characters) when there is one, else the one
    that shares most of it."""
    role, name = TYPING_TARGETS[app.kind]
    target = probe(desk, "find", app.pid, role, *([name] if name else []))
    if target is None or not target["box"]:
        raise DesktopError(f"{app.kind}: no showing {role} {name or ''} to type into")
    x, y = centre(target["box"])
    for request in ({"action": "click", "x": x, "y": y},
                    {"action": "key_press", "keys": ["ctrl", "a"]},
                    {"action": "key_press", "keys": ["backspace"]},
                    {"action": "type", "text": text}):
        hand.ask(json.dumps(request, ensure_ascii=False), timeout=30)
    # The application tells the bus about its text a little after the keys arrive: read until
    # the text is there or a few seconds have passed.
    deadline = time.monotonic() + settle
    while True:
        texts = [t["text"] for t in probe(desk, "texts", app.pid)]
        for candidate in texts:
            if candidate.translate(INVISIBLE_FORMAT) == text:
                return candidate
        if time.monotonic() > deadline:
            return max(texts, default="",
                       key=lambda t: sum(ch in t for ch in text) - abs(len(t) - len(text)))
        time.sleep(0.3)
