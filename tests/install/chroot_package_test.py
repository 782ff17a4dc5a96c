#!/usr/bin/env python3
"""The Debian package installed with apt into a minimal system of a Debian
release (tests/install/debian_chroot.py), so that every dependency comes from
that release and nothing from this machine: the libraries the program links
are there, so are the fonts its design names, the launcher answers --help,
and the window shows under Xvfb.

Usage: chroot_package_test.py BUILD_DIR SUITE
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from built_package import build_deb
from debian_chroot import DebianChroot

BUILD = SUITE = None

# The window's client area in the design.
DESIGN_SIZE = (1204, 606)

# The launcher starts the window for a new pupil; its id and geometry are
# printed, then the screen is written to /tmp/screen.xwd and the program is
# asked to end, as the desktop asks at a logout.
SHOW_WINDOW = r"""
export HOME=/tmp/pupil NO_AT_BRIDGE=1
mkdir -p "$HOME"
xvfb-run -a -s '-screen 0 1600x1000x24 -nolisten tcp' sh -ec '
  tavuno 2>/tmp/tavuno.err &
  program=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$program" --name "^Tavuno\$" \
    | head -n 1)
  echo "window $window"
  [ -n "$window" ]
  xwininfo -id "$window"
  xwd -root -silent >/tmp/screen.xwd
  kill -TERM "$program"
  wait "$program" || true
'
"""


class ChrootPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        deb = build_deb(BUILD, cls.tmp.name)
        cls.chroot = DebianChroot(SUITE)
        try:
            shutil.copy(deb, os.path.join(cls.chroot.root, "tmp"))
            # Not the recommended Python editors: the dependencies are what
            # must come from the release.
            cls.chroot.apt_install(["/tmp/" + os.path.basename(deb)])
            listed = cls.chroot.run_checked("dpkg-query -W -f '${Package} ${Status}\\n'").stdout
            cls.installed = {l.split()[0] for l in listed.splitlines() if l.endswith(" installed")}
        except BaseException:
            cls.chroot.close()
            cls.tmp.cleanup()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.chroot.close()
        cls.tmp.cleanup()

    def test_the_program_links_gtk_3_and_gtksourceview_4_from_the_release(self):
        self.assertIn("tavuno", self.installed)
        # The release may give a library under a new name (trixie's t64).
        for library in ("libgtk-3-0", "libgtksourceview-4-0"):
            self.assertTrue(any(re.fullmatch(library + "(t64)?", p) for p in self.installed),
                            library)
        self.assertFalse([p for p in self.installed if p.startswith("libgtk2.0")])
        linked = self.chroot.run_checked("ldd /usr/lib/tavuno/tavuno").stdout
        self.assertNotIn("not found", linked)
        for library in ("libgtk-3.so.0", "libgtksourceview-4.so.0"):
            self.assertIn(library, linked)
        self.assertNotIn("libgtk-x11-2.0", linked)

    def test_the_designs_fonts_are_there(self):
        found = self.chroot.run_checked(
            "fc-match -f '%{family}\\n' 'DejaVu Sans Mono'\n"
            "fc-list :lang=zh-cn family").stdout.splitlines()
        self.assertEqual(found[0], "DejaVu Sans Mono")
        self.assertTrue([f for f in found[1:] if "CJK" in f], found)

    def test_help_needs_no_display(self):
        done = self.chroot.run("tavuno --help", timeout=60)
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        self.assertIn("tavuno --help", done.stdout)

    def test_the_window_shows_at_the_designs_size(self):
        done = self.chroot.run_checked(SHOW_WINDOW, timeout=180)
        size = tuple(int(re.search(r"^\s*%s:\s*(\d+)" % key, done.stdout, re.M).group(1))
                     for key in ("Width", "Height"))
        self.assertEqual(size, DESIGN_SIZE)
        with open(os.path.join(self.chroot.root, "tmp/tavuno.err")) as f:
            self.assertEqual(f.read(), "")
        # The screen is kept beside the test's other output for a person to
        # look at; a window drawn at all has many more colours than a few.
        screen = os.path.join(BUILD, "Testing", "package-%s-window.png" % SUITE)
        os.makedirs(os.path.dirname(screen), exist_ok=True)
        subprocess.run(["convert", "xwd:" + os.path.join(self.chroot.root, "tmp/screen.xwd"),
                        screen], check=True)
        left, top = (int(re.search(r"Absolute upper-left %s:\s*(-?\d+)" % axis,
                                   done.stdout).group(1)) for axis in "XY")
        colours = subprocess.run(["convert", screen, "-crop", "%dx%d+%d+%d" % (size + (left, top)),
                                  "-format", "%k", "info:"], check=True, capture_output=True,
                                 text=True).stdout
        self.assertGreater(int(colours), 20)


if __name__ == "__main__":
    BUILD, SUITE = os.path.abspath(sys.argv[1]), sys.argv[2]
    del sys.argv[1:3]
    unittest.main()
