"""The walker a user would otherwise write: pyatspi (Debian's python3-pyatspi) reading the same
attributes, in the same order and under the same rules as uiprobe's walk, for comparison.

    /usr/bin/python3 bench/pyatspi_walker.py PID [--budget SECONDS] [--max-depth N]

Per element: role (scroll bars and separators are skipped with their subtree), states, screen
extents when showing, name, description when the name is empty, accessible id, value (Value
interface, toggle state, or the text of content text), children. Leaves without name, value
or children are dropped. With a budget (default 0.5 s, counted from this script's first line),
the walk stops where uiprobe's would. Prints one JSON line: nodes kept, elements read, the
walk's seconds, and seconds since the script's first line.
"""

import time

STARTED = time.monotonic()

import json  # noqa: E402
import sys  # noqa: E402

import pyatspi  # noqa: E402

SKIPPED = {pyatspi.ROLE_SCROLL_BAR, pyatspi.ROLE_SEPARATOR}
TOGGLES = {pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_RADIO_BUTTON}
CONTENT_TEXT = {pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT,
                pyatspi.ROLE_TERMINAL, pyatspi.ROLE_DOCUMENT_TEXT}
NAME_IS_TEXT = {pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC, pyatspi.ROLE_PUSH_BUTTON,
                pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_LINK, pyatspi.ROLE_HEADING}


class Walk:
    def __init__(self, budget, max_depth):
        self.deadline = STARTED + budget if budget > 0 else float("inf")
        self.max_depth = max_depth
        self.elements = 0

    def timed_out(self):
        return time.monotonic() > self.deadline

    def value(self, element, role, states):
        interfaces = element.get_interfaces()
        if "Value" in interfaces:
            return str(element.queryValue().currentValue)
        if role in TOGGLES:
            if states.contains(pyatspi.STATE_INDETERMINATE):
                return "2"
            return "1" if states.contains(pyatspi.STATE_CHECKED) else "0"
        editable = states.contains(pyatspi.STATE_EDITABLE) and role not in NAME_IS_TEXT
        if "Text" in interfaces and (role in CONTENT_TEXT or editable):
            text = element.queryText()
            return text.getText(0, min(text.characterCount, 4096)) or None
        return None

    def node(self, element, depth):
        """The element's kept node as a dict, or None."""
        if depth > self.max_depth or self.timed_out():
            return None
        self.elements += 1
        try:
            role = element.getRole()
            if role in SKIPPED:
                return None
            states = element.getState()
            box = None
            if states.contains(pyatspi.STATE_SHOWING) and "Component" in element.get_interfaces():
                e = element.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                box = (e.x, e.y, e.width, e.height)
            name = element.name or element.description or None
            identifier = element.get_accessible_id() or None
            value = self.value(element, role, states)
            node = {"role": role, "name": name, "id": identifier, "box": box, "value": value,
                    "enabled": states.contains(pyatspi.STATE_ENABLED)
                    and states.contains(pyatspi.STATE_SENSITIVE),
                    "focused": states.contains(pyatspi.STATE_FOCUSED), "children": []}
            count = element.childCount
        except Exception:
            return None
        if depth < self.max_depth:
            for i in range(max(count, 0)):
                if self.timed_out():
                    break
                try:
                    child = element.getChildAtIndex(i)
                except Exception:
                    continue
                if child is not None:
                    kept = self.node(child, depth + 1)
                    if kept:
                        node["children"].append(kept)
        if not (node["name"] or node["value"] or node["children"]):
            return None
        return node


def count(node):
    return 1 + sum(count(child) for child in node["children"])


def main():
    args = sys.argv[1:]
    pid = int(args[0])
    budget = float(args[args.index("--budget") + 1]) if "--budget" in args else 0.5
    max_depth = int(args[args.index("--max-depth") + 1]) if "--max-depth" in args else 1000
    walk = Walk(budget, max_depth)
    walk_started = time.monotonic()
    roots = []
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.get_process_id() == pid:
            for window in application:
                if window is not None and not walk.timed_out():
                    node = walk.node(window, 0)
                    if node:
                        roots.append(node)
            break
    finished = time.monotonic()
    print(json.dumps({"nodes": sum(count(r) for r in roots), "elements": walk.elements,
                      "walkSeconds": finished - walk_started, "sinceStart": finished - STARTED}))


if __name__ == "__main__":
    main()
