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


if __name__ == "__main__":
    main(Firefox, Chromium)
