"""uiprobe and deskhand against the GTK 3 widget factory, on a private desktop, with the checks
the other real applications get (uiprobe_gtk_snapshot_test.py covers uiprobe's own behaviour).
Usage: /usr/bin/python3 realapps_gtk_test.py PATH_TO_UIPROBE PATH_TO_DESKHAND
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from realapps_checks import RealAppChecks, main  # noqa: E402


class WidgetFactory(RealAppChecks, unittest.TestCase):
    KIND = "widget-factory"
    MAIN_CONTROLS = (
        {"role": "AXCheckBox", "name": "checkbutton"},
        {"role": "AXRadioButton", "name": "radiobutton"},
        {"role": "AXButton", "name": "Sans Regular"},
        {"role": "AXRadioButton", "name": "Page 2"},
    )
    FIELD = {"role": "AXTextField"}
    CHECK_BOX = {"role": "AXCheckBox", "name": "checkbutton"}


if __name__ == "__main__":
    main(WidgetFactory)
