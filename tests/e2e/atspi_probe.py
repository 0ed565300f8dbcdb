"""Reads an application through pyatspi, the way a screen reader does, and prints one JSON
answer. Runs with Debian's Python on a desktop's buses (tests/e2e/realapps.py `probe`).

    atspi_probe.py apps                       applications: name, pid, whether a window shows
    atspi_probe.py controls PID [W H]         on-screen interactive controls, and element counts
    atspi_probe.py find PID ROLE [NAME]       the first showing element of that AT-SPI role name
    atspi_probe.py atbox PID X Y W H          the showing control with exactly that box
    atspi_probe.py focused PID                the focused element
    atspi_probe.py texts PID                  every showing editable text's text

This is the reference the tests and the bench hold uiprobe against, so it reads every element
one property at a time (libatspi's own calls, which every toolkit answers) and never asks for
anything uiprobe might get wrong in the same way.
"""

import json
import sys
import time

import pyatspi

# AT-SPI roles of the controls an agent acts on.
INTERACTIVE_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_PUSH_BUTTON_MENU, pyatspi.ROLE_TOGGLE_BUTTON,
    pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SLIDER, pyatspi.ROLE_SPIN_BUTTON,
    pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM,
    pyatspi.ROLE_LINK,
}
TEXT_ROLES = {pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT}
MAX_ELEMENTS = 40000
MAX_SECONDS = 150


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    raise SystemExit(f"no application with pid {pid} on the accessibility bus")


def walk(root, showing_only):
    """Every element under `root`, parents first; with `showing_only`, subtrees whose root is
    not showing are left out."""
    deadline = time.monotonic() + MAX_SECONDS
    stack, seen = [root], 0
    while stack and seen < MAX_ELEMENTS and time.monotonic() < deadline:
        node = stack.pop()
        seen += 1
        yield node
        try:
            if showing_only and node is not root and not showing(node):
                continue
            children = [node.getChildAtIndex(i) for i in range(node.childCount)]
        except Exception:
            continue
        stack.extend(reversed([c for c in children if c is not None]))


def showing(node):
    try:
        state = node.getState()
        return state.contains(pyatspi.STATE_SHOWING) and state.contains(pyatspi.STATE_VISIBLE)
    except Exception:
        return False


def box(node):
    try:
        e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return [e.x, e.y, e.width, e.height]
    except Exception:
        return None


def text_of(node):
    try:
        return node.queryText().getText(0, -1)
    except Exception:
        return None


def describe(node):
    state = node.getState()
    return {
        "role": node.getRoleName(),
        "name": node.name or "",
        "description": node.description or "",
        "box": box(node),
        "focused": state.contains(pyatspi.STATE_FOCUSED),
        "checked": state.contains(pyatspi.STATE_CHECKED) or state.contains(pyatspi.STATE_PRESSED),
        "editable": state.contains(pyatspi.STATE_EDITABLE),
        "text": text_of(node),
    }


def on_screen(node, width, height):
    if not showing(node):
        return False
    b = box(node)
    if b is None or b[2] <= 0 or b[3] <= 0:
        return False
    x, y, w, h = b
    return x + w > 0 and y + h > 0 and x < width and y < height


def is_control(node):
    role = node.getRole()
    if role in INTERACTIVE_ROLES:
        return True
    return role in TEXT_ROLES and node.getState().contains(pyatspi.STATE_EDITABLE)


def cmd_apps():
    apps = []
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is None:
                continue
            shows = any(w is not None and showing(w) for w in app)
            apps.append({"name": app.name, "pid": app.get_process_id(), "showing": shows})
        except Exception:
            continue
    return apps


def cmd_controls(pid, width=1920, height=1080):
    total = visible = 0
    controls = []
    for node in walk(application(pid), showing_only=False):
        total += 1
        try:
            if not on_screen(node, width, height):
                continue
            visible += 1
            if is_control(node):
                controls.append(describe(node))
        except Exception:
            continue
    return {"elements": total, "on_screen": visible, "controls": controls}


def cmd_find(pid, role, name=None):
    for node in walk(application(pid), showing_only=True):
        try:
            if node.getRoleName() == role and (name is None or node.name == name) \
                    and showing(node):
                return describe(node)
        except Exception:
            continue
    return None


def cmd_atbox(pid, *wanted):
    for node in walk(application(pid), showing_only=True):
        try:
            if showing(node) and is_control(node) and box(node) == list(wanted):
                return describe(node)
        except Exception:
            continue
    return None


def cmd_focused(pid):
    for node in walk(application(pid), showing_only=True):
        try:
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                return describe(node)
        except Exception:
            continue
    return None


def cmd_texts(pid):
    found = []
    for node in walk(application(pid), showing_only=True):
        try:
            if node.getState().contains(pyatspi.STATE_EDITABLE) and showing(node):
                text = text_of(node)
                if text is not None:
                    found.append({"role": node.getRoleName(), "text": text, "box": box(node)})
        except Exception:
            continue
    return found


def main(argv):
    command, args = argv[0], argv[1:]
    if command == "apps":
        answer = cmd_apps()
    elif command == "controls":
        answer = cmd_controls(int(args[0]), *map(int, args[1:3]))
    elif command == "find":
        answer = cmd_find(int(args[0]), *args[1:3])
    elif command == "atbox":
        answer = cmd_atbox(*map(int, args[:5]))
    elif command == "focused":
        answer = cmd_focused(int(args[0]))
    elif command == "texts":
        answer = cmd_texts(int(args[0]))
    else:
        raise SystemExit(f"unknown command {command}")
    print(json.dumps(answer, ensure_ascii=False))


if __name__ == "__main__":
    main(sys.argv[1:])
