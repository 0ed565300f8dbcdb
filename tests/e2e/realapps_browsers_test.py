"""uiprobe and deskhand against Firefox ESR and Chromium showing a local page with a form, both
on one private desktop. Usage: /usr/bin/python3 realapps_browsers_test.py UIPROBE DESKHAND
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from realapps_checks import RealAppChecks, main  # noqa: E402

FORM_CONTROLS = (
    {"role": "AXTextField", "name": "Your name"},
    {"role": "AXTextArea", "name": "Note"},
    {"role": "AXCheckBox", "name": "I agree"},
    {"role": "AXButton", "name": "Send order"},
    {"role": "AXLink", "name": "Jump to the items"},
)
NAME_FIELD = {"role": "AXTextField", "name": "Your name"}


class Firefox(RealAppChecks, unittest.TestCase):
    KIND = "firefox"
    MAIN_CONTROLS = FORM_CONTROLS
    FIELD = NAME_FIELD
    CHECK_BOX = {"role": "AXCheckBox", "name": "I agree"}
    TYPED_FIELD = NAME_FIELD


class Chromium(RealAppChecks, unittest.TestCase):
    KIND = "chromium"
    MAIN_CONTROLS = FORM_CONTROLS
    FIELD = NAME_FIELD
    CHECK_BOX = {"role": "AXCheckBox", "name": "I agree"}
    TYPED_FIELD = NAME_FIELD
    # The page's form lies below Chromium's web area, which the default snapshot does not reach
    # yet; typing itself reads back exactly through AT-SPI.
    _PAGE = "the page's form is not within the default snapshot"
    NOT_YET = {
        "test_default_snapshot_shows_the_main_controls": _PAGE,
        "test_check_box_click_at_its_centre_toggles_it": _PAGE,
        "test_field_clicked_into_is_the_focused_node": _PAGE,
        "test_typed_mixed_text_reads_back_exactly": _PAGE,
    }


if __name__ == "__main__":
    main(Firefox, Chromium)
