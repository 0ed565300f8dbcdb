"""uiprobe and deskhand against LibreOffice Writer with a document, on a private desktop.
Usage: /usr/bin/python3 realapps_writer_test.py PATH_TO_UIPROBE PATH_TO_DESKHAND
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from realapps_checks import PRESENT, RealAppChecks, main  # noqa: E402


class Writer(RealAppChecks, unittest.TestCase):
    KIND = "writer"
    MAIN_CONTROLS = (
        {"role": "AXButton", "name": "Save"},
        {"role": "AXButton", "name": "Undo"},
        {"role": "AXCheckBox", "name": "Bold"},
        {"role": "AXCheckBox", "name": "Italic"},
        {"role": "AXTextField", "value": PRESENT},  # the paragraph style and font boxes
    )
    FIELD = {"role": "AXTextField", "value": PRESENT}
    CHECK_BOX = {"role": "AXCheckBox", "name": "Bold"}


if __name__ == "__main__":
    main(Writer)
