"""uiprobe and deskhand against a Qt 5 application, FeatherPad, with a file open, on a private
desktop. Usage: /usr/bin/python3 realapps_qt_test.py PATH_TO_UIPROBE PATH_TO_DESKHAND
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from realapps_checks import PRESENT, RealAppChecks, main  # noqa: E402


class FeatherPad(RealAppChecks, unittest.TestCase):
    KIND = "featherpad"
    MAIN_CONTROLS = (
        {"role": "AXTextArea", "value": PRESENT},  # the editor, which holds the file's text
        {"role": "AXButton", "name": "Save"},
        {"role": "AXMenuItem", "name": "File"},
    )
    FIELD = {"role": "AXTextArea", "value": PRESENT}
    CHECK_BOX = {"role": "AXCheckBox", "name": "Match Case (F5)"}


if __name__ == "__main__":
    main(FeatherPad)
