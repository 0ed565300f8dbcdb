"""uiprobe and deskhand against Firefox ESR and Chromium showing a local page with a form, both
on one private desktop. Usage: /usr/bin/python3 realapps_browsers_test.py UIPROBE DESKHAND
"""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from realapps import centre  # noqa: E402
from realapps_checks import PRESENT, SETTLE_S, RealAppChecks, main  # noqa: E402

FORM_CONTROLS = (
    {"role": "AXTextField", "name": "Your name"},
    {"role": "AXTextArea", "name": "Note"},
    {"role": "AXCheckBox", "name": "I agree"},
    {"role": "AXButton", "name": "Send order"},
    {"role": "AXLink", "name": "Jump to the items"},
)
NAME_FIELD = {"role": "AXTextField", "name": "Your name"}


class FocusScrolledAway:
    """A browser's form holds the focused field while it is scrolled out of view (not showing):
    the path down to the field stays in the snapshot, without boxes where nothing shows."""

    def test_focused_field_scrolled_out_of_view_stays_in_the_snapshot(self):
        wanted = {**NAME_FIELD, "bbox": PRESENT}
        field = self.node(self.snapshot_showing(wanted), wanted)
        self.click(field["bbox"])
        list_box = self.node(self.snapshot(), {"role": "AXList"})["bbox"]
        x, y = centre(list_box)
        try:
            self.hand.ask(f'{{"action":"scroll","x":{x},"y":{min(y, 600)},"direction":"down",'
                          f'"amount":30}}')
            time.sleep(SETTLE_S)
            snapshot = self.snapshot_showing({**NAME_FIELD, "focused": True})
            focused = self.node(snapshot, {**NAME_FIELD, "focused": True})
            self.assertNotIn("bbox", focused, "the field should be out of view by now")
        finally:
            self.hand.ask(f'{{"action":"scroll","x":{x},"y":{min(y, 600)},"direction":"up",'
                          f'"amount":60}}')
            time.sleep(SETTLE_S)


class Firefox(FocusScrolledAway, RealAppChecks, unittest.TestCase):
    KIND = "firefox"
    MAIN_CONTROLS = FORM_CONTROLS
    FIELD = NAME_FIELD
    CHECK_BOX = {"role": "AXCheckBox", "name": "I agree"}
    TYPED_FIELD = NAME_FIELD


class Chromium(FocusScrolledAway, RealAppChecks, unittest.TestCase):
    KIND = "chromium"
    MAIN_CONTROLS = FORM_CONTROLS
    FIELD = NAME_FIELD
    CHECK_BOX = {"role": "AXCheckBox", "name": "I agree"}
    TYPED_FIELD = NAME_FIELD


if __name__ == "__main__":
    main(Firefox, Chromium)
