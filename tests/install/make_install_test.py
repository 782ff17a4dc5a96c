#!/usr/bin/env python3
"""Installing from the build folder into a prefix of one's own, as
`make install` does, and removing it again with scripts/uninstall, as
`make uninstall` does.

Usage: make_install_test.py BUILD_DIR SOURCE_DIR
"""
import os
import subprocess
import sys
import tempfile
import unittest

BUILD = SOURCE = None


def install(prefix):
    subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix, "--strip"], check=True,
                   capture_output=True)


def uninstall(prefix):
    subprocess.run([os.path.join(SOURCE, "scripts", "uninstall"), BUILD, prefix], check=True,
                   capture_output=True)


def files(root):
    found = set()
    for folder, dirs, names in os.walk(root):
        # os.walk counts a link to a folder among the folders.
        for name in names + [d for d in dirs if os.path.islink(os.path.join(folder, d))]:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


class MakeInstallTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.tmp.cleanup()

    def test_menu_entry_names_the_launcher_by_its_absolute_path(self):
        for prefix, exec_line in [("home/pupil/.local", 'Exec={}/bin/tavuno'),
                                  ("home/王 小明/.local", 'Exec="{}/bin/tavuno"')]:
            with self.subTest(prefix):
                prefix = os.path.join(self.tmp.name, prefix)
                install(prefix)
                entry = os.path.join(prefix, "share/applications/tavuno.desktop")
                with open(entry) as f:
                    self.assertIn(exec_line.format(prefix), f.read().splitlines())
                result = subprocess.run(["desktop-file-validate", entry], capture_output=True,
                                        text=True)
                self.assertEqual((result.returncode, result.stdout), (0, ""))
                self.assertEqual(os.readlink(os.path.join(prefix, "lib/tavuno/ruvocode")),
                                 "/proc/self/cwd/ruvocode")
                self.assertTrue(os.access(os.path.join(prefix, "bin/tavuno"), os.X_OK))
                self.assertTrue(os.path.isfile(os.path.join(prefix, "share/tavuno/starters/猜数字")))
                # The editor's colours, found from lib/tavuno.
                for colours in ("styles/tavuno.xml", "language-specs/tavuno-python.lang"):
                    self.assertTrue(os.path.isfile(os.path.join(prefix, "share/tavuno", colours)))

    def test_uninstall_removes_what_was_installed_and_nothing_else(self):
        prefix = os.path.join(self.tmp.name, "home", ".local")
        others = ["bin/other", "share/applications/other.desktop",
                  "share/icons/hicolor/48x48/apps/other.png",
                  # a teacher's own starter, and a pupil's folder, which for
                  # an install into ~/.local shares share/tavuno
                  "share/tavuno/starters/teacher's exercise",
                  "share/tavuno/ruvocode/saved by pupil", "share/tavuno/.starters-copied"]
        for name in others:
            os.makedirs(os.path.dirname(os.path.join(prefix, name)), exist_ok=True)
            open(os.path.join(prefix, name), "w").close()
        before = files(prefix)
        install(prefix)
        self.assertGreater(files(prefix), before)
        uninstall(prefix)
        self.assertEqual(files(prefix), before)

        # With nothing of anyone else's there, Tavuno's own folders go too;
        # shared ones such as bin/ stay, as other programs may want them.
        bare = os.path.join(self.tmp.name, "bare")
        install(bare)
        uninstall(bare)
        for folder in ("lib/tavuno", "share/tavuno", "share/doc/tavuno"):
            self.assertFalse(os.path.exists(os.path.join(bare, folder)), folder)


if __name__ == "__main__":
    BUILD, SOURCE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    del sys.argv[1:3]
    unittest.main()
