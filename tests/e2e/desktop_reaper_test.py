"""The desktop harness never leaves a desktop behind: a test program that is killed outright
(as ctest's timeout does), that runs past its own time limit (faulthandler ends it without any
cleanup) or that dies of an exception while its desktop runs, leaves no process of that
desktop (Xvfb, the buses, the window manager, an application) and no temporary folder.

    /usr/bin/python3 desktop_reaper_test.py
"""

import os
import signal
import subprocess
import sys
import textwrap
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from desktop import DEBIAN_PYTHON, MARKER, limit_run_time  # noqa: E402

# The doomed test program: starts a whole desktop with an application, reports, then meets
# its end as the argument says.
DOOMED = textwrap.dedent("""
    import faulthandler, sys, time
    sys.path.insert(0, {here!r})
    from desktop import Desktop
    desk = Desktop()
    desk.start()
    app = desk.start_app(["gtk3-widget-factory"])
    desk.wait_window(app.pid)
    print(desk.tmp, desk.env["{marker}"], flush=True)
    how = sys.argv[1]
    if how == "raise":
        raise RuntimeError("the test failed outside any try")
    if how == "time limit":
        faulthandler.dump_traceback_later(0.5, exit=True)  # as limit_run_time does
    time.sleep(600)
""")


def marked_processes(desktop_id):
    needle = f"{MARKER}={desktop_id}".encode()
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                if entry.isdigit() and needle in f.read().split(b"\0"):
                    with open(f"/proc/{entry}/cmdline", "rb") as c:
                        found.append(c.read().split(b"\0")[0].decode(errors="replace"))
        except OSError:
            pass
    return found


class ReaperClearsTheDesktop(unittest.TestCase):
    def test_whatever_ends_the_test(self):
        for how in ("SIGKILL", "time limit", "raise"):
            with self.subTest(how=how):
                doomed = subprocess.Popen([DEBIAN_PYTHON, "-c", DOOMED.format(here=HERE, marker=MARKER), how],
                                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                line = doomed.stdout.readline().decode().split()
                self.assertEqual(len(line), 2, doomed.stderr.read() if not line else line)
                folder, desktop_id = line
                self.assertIn("Xvfb", marked_processes(desktop_id))
                if how == "SIGKILL":
                    doomed.send_signal(signal.SIGKILL)
                status = doomed.wait(timeout=40)
                doomed.stdout.close()
                doomed.stderr.close()
                self.assertNotEqual(status, 0)
                deadline = time.monotonic() + 10
                while (marked_processes(desktop_id) or os.path.exists(folder)) and \
                        time.monotonic() < deadline:
                    time.sleep(0.1)
                self.assertEqual(marked_processes(desktop_id), [])
                self.assertFalse(os.path.exists(folder), folder)


if __name__ == "__main__":
    limit_run_time()
    unittest.main(argv=sys.argv[:1], verbosity=2)
