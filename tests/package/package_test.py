"""The Debian package of this build folder: built with cpack into a temporary folder, its file
list and control fields read with dpkg-deb, unpacked into a scratch root where the programs
start and the manual pages format without warnings, and checked by lintian.

    /usr/bin/python3 package_test.py CPACK CPACK_CONFIG VERSION
"""

import faulthandler
import glob
import json
import os
import subprocess
import sys
import tempfile
import unittest

CPACK = CPACK_CONFIG = VERSION = None
PROGRAMS = ["deskhand", "uiprobe"]
SCHEMAS = ["deskhand-request.schema.json", "deskhand-response.schema.json",
           "uiprobe-snapshot.schema.json"]

# lintian's findings that this package accepts, each with its reason.
ACCEPTED_LINTIAN = {
    # Information only. The project builds with the compiler's defaults; a distribution's own
    # build (dpkg-buildflags) adds -Wl,-z,now and _FORTIFY_SOURCE.
    "hardening-no-bindnow": "I:",
    "hardening-no-fortify-functions": "I:",
    # Information only: cpack strips with plain `strip`, which keeps the compiler's .comment.
    "binary-has-unneeded-section": "I:",
}


def run(argv, **kw):
    return subprocess.run(argv, capture_output=True, text=True, check=True, **kw)


ARCH = run(["dpkg", "--print-architecture"]).stdout.strip()


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="deskagent-package-")
        run([CPACK, "--config", CPACK_CONFIG, "-G", "DEB", "-B", cls.tmp.name], timeout=240)
        debs = glob.glob(os.path.join(cls.tmp.name, "*.deb"))
        assert len(debs) == 1, debs
        cls.deb = debs[0]
        cls.root = os.path.join(cls.tmp.name, "root")
        run(["dpkg-deb", "-x", cls.deb, cls.root])
        listing = run(["dpkg-deb", "-c", cls.deb]).stdout.splitlines()
        cls.files = {line.split(None, 5)[5].lstrip(".") for line in listing}
        if os.path.exists(os.path.join(cls.root, "usr/bin/deskmcp")):
            PROGRAMS.append("deskmcp")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name]).stdout.strip()

    def test_control_fields(self):
        self.assertEqual(os.path.basename(self.deb), f"deskagent_{VERSION}_{ARCH}.deb")
        self.assertEqual(self.field("Package"), "deskagent")
        self.assertEqual(self.field("Version"), VERSION)
        self.assertEqual(self.field("Section"), "utils")
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^@<>]+@[^@<>]+>$")
        depends = self.field("Depends")
        # Computed from the binaries' shared libraries, not written by hand.
        for library in ("libc6", "libstdc++6", "libxcb1", "libdbus-1-3", "libturbojpeg0"):
            self.assertIn(library, depends)
        self.assertNotIn("libatspi", depends, "uiprobe-atspi is not packaged")

    def test_files(self):
        expected = {f"/usr/bin/{p}" for p in PROGRAMS}
        expected |= {f"/usr/share/man/man1/{p}.1.gz" for p in PROGRAMS}
        expected |= {f"/usr/share/deskagent/schemas/{s}" for s in SCHEMAS}
        expected |= {"/usr/share/doc/deskagent/copyright", "/usr/share/doc/deskagent/changelog.gz"}
        regular = {f for f in self.files if not f.endswith("/")}
        self.assertEqual(regular, expected)

    def test_programs_run_from_the_scratch_root(self):
        uiprobe = os.path.join(self.root, "usr/bin/uiprobe")
        usage = subprocess.run([uiprobe, "--help"], capture_output=True, text=True, timeout=10)
        self.assertEqual((usage.returncode, usage.stdout), (0, ""))
        self.assertTrue(usage.stderr.startswith("Usage: uiprobe [options]\n"), usage.stderr)
        deskhand = os.path.join(self.root, "usr/bin/deskhand")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        ping = subprocess.run([deskhand], input='{"action":"ping"}\n', capture_output=True,
                              text=True, timeout=20, env=env)
        self.assertEqual((ping.returncode, ping.stdout), (0, '{"ok":true,"data":"pong"}\n'))
        if "deskmcp" in PROGRAMS:
            version = subprocess.run([os.path.join(self.root, "usr/bin/deskmcp"), "--version"],
                                     capture_output=True, text=True, timeout=10, env=env)
            self.assertEqual(version.returncode, 0)
            self.assertIn(VERSION, version.stdout)

    def test_manual_pages_format_cleanly(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                page = os.path.join(self.root, f"usr/share/man/man1/{program}.1.gz")
                shown = subprocess.run(["man", "--warnings", "-l", page], capture_output=True,
                                       text=True, timeout=30, env={**os.environ, "MANWIDTH": "80"})
                self.assertEqual((shown.returncode, shown.stderr), (0, ""))
                for section in ("SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "ENVIRONMENT", "PERMISSIONS"):
                    self.assertIn(section, shown.stdout)

    def test_schemas_are_json(self):
        for schema in SCHEMAS:
            with open(os.path.join(self.root, "usr/share/deskagent/schemas", schema)) as f:
                self.assertEqual(json.load(f)["$schema"], "https://json-schema.org/draft/2020-12/schema")

    def test_lintian(self):
        report = subprocess.run(["lintian", "--no-cfg", "--display-info", self.deb],
                                capture_output=True, text=True, timeout=240)
        findings = [line for line in report.stdout.splitlines()
                    if line[:2] in ("E:", "W:", "I:")]
        unexpected = [line for line in findings
                      if ACCEPTED_LINTIAN.get(line.split()[2]) != line[:2]]
        self.assertEqual(unexpected, [], report.stdout + report.stderr)


if __name__ == "__main__":
    faulthandler.dump_traceback_later(float(os.environ.get("DESKAGENT_PACKAGE_TIME_LIMIT", 285)),
                                      exit=True)
    CPACK, CPACK_CONFIG, VERSION = sys.argv[1], sys.argv[2], sys.argv[3]
    unittest.main(argv=sys.argv[:1], verbosity=2)
