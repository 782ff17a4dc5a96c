#!/usr/bin/env python3
"""The Debian package, built from the build folder by CPack and unpacked into
a scratch root: its fields, its files, its menu entry, lintian's verdict, and
the installed window run through its launcher under the X server of
tests/support/with-xvfb.

Usage: package_test.py BUILD_DIR SOURCE_DIR VERSION
"""
import gzip
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
import unittest

from built_package import build_deb

BUILD = SOURCE = VERSION = None


def run(*command, **options):
    return subprocess.run(command, check=True, capture_output=True, text=True, **options).stdout


def wait_for(what, probe, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


class Package:
    """The package, built once for every test of this file."""

    def __init__(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.path = build_deb(BUILD, os.path.join(self.tmp.name, "out"))
        self.file_name = os.path.basename(self.path)
        self.root = os.path.join(self.tmp.name, "root")
        run("dpkg-deb", "-x", self.path, self.root)
        fsys = subprocess.run(["dpkg-deb", "--fsys-tarfile", self.path], check=True,
                              capture_output=True).stdout
        tar_path = os.path.join(self.tmp.name, "data.tar")
        with open(tar_path, "wb") as f:
            f.write(fsys)
        with tarfile.open(tar_path) as tar:
            self.members = {m.name.removeprefix("./").rstrip("/"): m for m in tar.getmembers()}
        self.members.pop("", None)


PACKAGE = None

STARTERS = []
ICONS = ["usr/share/icons/hicolor/%dx%d/apps/tavuno.png" % (s, s) for s in (48, 128, 256)]


class PackageContentsTest(unittest.TestCase):
    def field(self, name):
        return run("dpkg-deb", "-f", PACKAGE.path, name).strip()

    def test_name_version_and_relations(self):
        arch = run("dpkg", "--print-architecture").strip()
        self.assertEqual(PACKAGE.file_name, "tavuno_%s_%s.deb" % (VERSION, arch))
        self.assertEqual(self.field("Version"), VERSION)
        depends = [d.split()[0] for d in self.field("Depends").split(", ")]
        for needed in ("python3", "curl", "libgtk-3-0", "libgtksourceview-4-0", "libc6",
                       "bubblewrap", "xvfb", "python3-tk", "libsqlite3-0", "libseccomp2",
                       "fonts-noto-cjk", "fonts-dejavu-core"):
            self.assertIn(needed, depends)
        for unwanted in ("bash", "libgtk2.0-0"):
            self.assertNotIn(unwanted, depends)
        self.assertEqual(self.field("Recommends"), "idle | thonny | pyzo")

    def test_files_owners_and_modes(self):
        expected = {"usr/bin/tavuno", "usr/lib/tavuno/tavuno", "usr/lib/tavuno/ruvocode",
                    "usr/share/applications/tavuno.desktop",
                    "usr/share/applications/tavuno-class-report.desktop",
                    "usr/share/man/man1/tavuno.1.gz",
                    "usr/share/doc/tavuno/copyright", "usr/share/doc/tavuno/changelog.gz",
                    "usr/share/tavuno/styles/tavuno.xml",
                    "usr/share/tavuno/language-specs/tavuno-python.lang"}
        expected.update(ICONS)
        expected.update("usr/share/tavuno/starters/" + name for name in STARTERS)
        files = {name for name, m in PACKAGE.members.items() if not m.isdir()}
        self.assertEqual(files, expected)

        link = PACKAGE.members["usr/lib/tavuno/ruvocode"]
        self.assertTrue(link.issym())
        self.assertEqual(link.linkname, "/proc/self/cwd/ruvocode")
        executables = {"usr/bin/tavuno", "usr/lib/tavuno/tavuno"}
        for name, member in PACKAGE.members.items():
            with self.subTest(name):
                self.assertEqual((member.uname, member.gname, member.uid, member.gid),
                                 ("root", "root", 0, 0))
                if member.isdir() or name in executables:
                    self.assertEqual(member.mode & 0o7777, 0o755)
                elif not member.issym():
                    self.assertEqual(member.mode & 0o7777, 0o644)

        for name in STARTERS:
            with open(os.path.join(SOURCE, "ruvocode", name), "rb") as f:
                source = f.read()
            with open(os.path.join(PACKAGE.root, "usr/share/tavuno/starters", name), "rb") as f:
                self.assertEqual(f.read(), source, name)

    def test_program_is_stripped_and_documents_are_compressed_without_a_time_stamp(self):
        sections = run("readelf", "-S", "-W", os.path.join(PACKAGE.root, "usr/lib/tavuno/tavuno"))
        self.assertNotIn(".symtab", sections)
        self.assertNotIn(".debug_info", sections)
        for name in ("usr/share/doc/tavuno/changelog.gz", "usr/share/man/man1/tavuno.1.gz"):
            with open(os.path.join(PACKAGE.root, name), "rb") as f:
                header = f.read(10)
            # gzip -n: no modification time and no original file name.
            self.assertEqual(header[4:8], b"\0\0\0\0", name)
            self.assertFalse(header[3] & 0x08, name)
        with gzip.open(os.path.join(PACKAGE.root, "usr/share/doc/tavuno/changelog.gz"), "rt") as f:
            self.assertTrue(f.readline().startswith("tavuno (%s) " % VERSION))

    def test_menu_entries(self):
        for name, exec_line in [("tavuno", "Exec=/usr/bin/tavuno"),
                                ("tavuno-class-report",
                                 "Exec=/usr/bin/tavuno --class-report --open")]:
            with self.subTest(name):
                entry = os.path.join(PACKAGE.root, "usr/share/applications/%s.desktop" % name)
                result = subprocess.run(["desktop-file-validate", entry], capture_output=True,
                                        text=True)
                self.assertEqual((result.returncode, result.stdout), (0, ""))
                with open(entry) as f:
                    lines = f.read().splitlines()
                for line in (exec_line, "Icon=tavuno", "Categories=Education;ComputerScience;"):
                    self.assertIn(line, lines)
                for key in ("Name", "GenericName", "Comment"):
                    self.assertTrue(any(l.startswith(key + "=") for l in lines), key)
                    self.assertTrue(any(l.startswith(key + "[zh_CN]=") for l in lines), key)
        self.assertIn("Name[zh_CN]=Tavuno 班级报告",
                      open(os.path.join(PACKAGE.root,
                                        "usr/share/applications/tavuno-class-report.desktop"))
                      .read().splitlines())

    def test_copyright_says_gpl_3_or_later_in_debians_machine_readable_form(self):
        with open(os.path.join(PACKAGE.root, "usr/share/doc/tavuno/copyright")) as f:
            text = f.read()
        # Paragraphs of "Field: value" lines; a line that begins with a space
        # goes on the field above.
        paragraphs = [dict(re.findall(r"^([A-Za-z-]+): ?(.*(?:\n[ \t].*)*)", p, re.M))
                      for p in text.strip().split("\n\n")]
        self.assertEqual(paragraphs[0].get("Format"),
                         "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
        files = [p for p in paragraphs if "Files" in p]
        self.assertEqual([p["License"] for p in files if p["Files"] == "*"], ["GPL-3+"])
        licences = {p["License"].split("\n")[0]: p["License"] for p in paragraphs
                    if "License" in p and "Files" not in p}
        for paragraph in files:
            with self.subTest(paragraph["Files"]):
                self.assertTrue(paragraph.get("Copyright"))
                name = paragraph["License"].split("\n")[0]
                # A licence's text is given with the files or in a paragraph of its own.
                self.assertTrue("\n" in paragraph["License"] or name in licences, name)
        self.assertIn("either version 3 of the License, or", licences["GPL-3+"])
        self.assertIn('"/usr/share/common-licenses/GPL-3"', licences["GPL-3+"])
        with open(os.path.join(SOURCE, "LICENSE"), "rb") as ours, \
                open("/usr/share/common-licenses/GPL-3", "rb") as debians:
            self.assertEqual(ours.read(), debians.read())

    def test_lintian_finds_no_error_or_warning(self):
        result = subprocess.run(["lintian", "--tag-display-limit", "0", PACKAGE.path],
                                capture_output=True, text=True)
        found = [l for l in result.stdout.splitlines() if l.startswith(("E:", "W:"))]
        self.assertEqual(found, [], result.stdout)


class Window:
    """The installed program's window, driven by pointer and keyboard.

    The list's rows are read back through the title box: a click on a row
    puts its name there, and a triple click selects it into the X primary
    selection, where xclip reads it.
    """

    LIST_X, FIRST_ROW_Y, ROW_HEIGHT = 100, 94, 40  # row centres below the list's top at 72
    TITLE = (150, 36)
    SAVE = (1135, 194)
    DELETE = (1135, 243)

    def __init__(self, launcher, env, cwd):
        self.process = subprocess.Popen([launcher], env=env, cwd=cwd)
        self.id = wait_for("the window", lambda: self.windows()[:1])[0]

    def windows(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                str(self.process.pid)], capture_output=True, text=True)
        return found.stdout.split()

    def click(self, at, repeat=1):
        run("xdotool", "mousemove", "--window", self.id, str(at[0]), str(at[1]),
            "click", "--repeat", str(repeat), "--delay", "80", "1")

    def title(self):
        # An empty primary selection first, so that a stale one is never read.
        # xclip serves it until the title box takes the selection over; it must
        # not hold the test's output open meanwhile.
        subprocess.run(["xclip", "-selection", "primary", "-i", "/dev/null"], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.click(self.TITLE, repeat=3)
        return wait_for("the title box's selection", lambda: run(
            "xclip", "-o", "-selection", "primary"))

    def click_row(self, index):
        self.click((self.LIST_X, self.FIRST_ROW_Y + index * self.ROW_HEIGHT))

    def rows(self, at_most):
        """The names in the list. A click below the last row leaves the last
        name in the title box, which is where the list ends."""
        names = []
        for index in range(at_most + 1):
            self.click_row(index)
            name = self.title()
            if names and name == names[-1]:
                return names
            names.append(name)
        raise AssertionError("more rows than %d: %r" % (at_most, names))

    def answer_box(self):
        box = wait_for("a message box", lambda: [w for w in self.windows() if w != self.id])[0]
        run("xdotool", "windowfocus", "--sync", box, "key", "Return")
        wait_for("the message box to close", lambda: box not in self.windows())

    def save_as(self, title):
        self.click(self.TITLE, repeat=3)
        run("xdotool", "type", "--delay", "40", title)
        wait_for("the typed title", lambda: self.title() == title)
        self.click(self.SAVE)
        self.answer_box()

    def delete(self, index):
        self.click_row(index)
        self.title()
        self.click(self.DELETE)
        self.answer_box()

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class InstalledWindowTest(unittest.TestCase):
    """A pupil's first start, a save and a delete, a package upgrade and a
    second start, all through the unpacked launcher."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.home = os.path.join(self.tmp.name, "home")
        os.makedirs(self.home)
        # Started from a folder with exercises of its own, which the pupil
        # must never see.
        self.start_dir = os.path.join(self.tmp.name, "desktop")
        os.makedirs(os.path.join(self.start_dir, "ruvocode"))
        with open(os.path.join(self.start_dir, "ruvocode", "not mine"), "w") as f:
            f.write("print('not mine')\n")
        self.env = {"PATH": os.environ["PATH"], "HOME": self.home,
                    "DISPLAY": os.environ["DISPLAY"], "NO_AT_BRIDGE": "1", "LANG": "C.UTF-8"}
        self.root = os.path.join(self.tmp.name, "root")
        shutil.copytree(PACKAGE.root, self.root, symlinks=True)
        # A few starters with awkward names, so that every row fits the list.
        self.starters = os.path.join(self.root, "usr/share/tavuno/starters")
        shutil.rmtree(self.starters)
        os.makedirs(self.starters)
        for name in ("-r 画正方形", "九九 乘法表", "hello"):
            self.put_starter(name, "print(%r)\n" % name)
        self.folder = os.path.join(self.home, ".local/share/tavuno/ruvocode")
        self.window = None

    def tearDown(self):
        if self.window:
            self.window.close()
        self.tmp.cleanup()

    def put_starter(self, name, text):
        with open(os.path.join(self.starters, name), "w") as f:
            f.write(text)

    def read(self, name):
        with open(os.path.join(self.folder, name)) as f:
            return f.read()

    def start(self):
        self.window = Window(os.path.join(self.root, "usr/bin/tavuno"), self.env, self.start_dir)
        return self.window

    def stop(self):
        self.window.close()
        self.window = None

    def test_exercises_survive_an_upgrade(self):
        window = self.start()
        first = window.rows(at_most=8)
        self.assertEqual(sorted(first), ["-r 画正方形", "hello", "九九 乘法表"])

        # The last row clicked is loaded; saving it under a new title must
        # land in the folder the list shows.
        window.save_as("my loop")
        self.assertEqual(self.read("my loop"), "print(%r)\n" % first[-1])
        after_save = window.rows(at_most=8)
        self.assertEqual(sorted(after_save), sorted(first + ["my loop"]))
        window.delete(after_save.index("九九 乘法表"))
        self.assertFalse(os.path.exists(os.path.join(self.folder, "九九 乘法表")))
        with open(os.path.join(self.folder, "-r 画正方形"), "w") as f:
            f.write("print('changed by the pupil')\n")
        self.stop()

        # The upgrade changes one starter and brings a new one; the deleted
        # one is still among the starters.
        self.put_starter("-r 画正方形", "print('upgraded')\n")
        self.put_starter("新 习题", "print('new')\n")
        window = self.start()
        self.assertEqual(sorted(window.rows(at_most=8)),
                         ["-r 画正方形", "hello", "my loop", "新 习题"])
        self.assertEqual(self.read("-r 画正方形"), "print('changed by the pupil')\n")
        self.assertEqual(self.read("my loop"), "print(%r)\n" % first[-1])
        self.assertEqual(self.read("新 习题"), "print('new')\n")


if __name__ == "__main__":
    BUILD, SOURCE, VERSION = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    del sys.argv[1:4]
    STARTERS = sorted(os.listdir(os.path.join(SOURCE, "ruvocode")))
    PACKAGE = Package()
    try:
        unittest.main()
    finally:
        PACKAGE.tmp.cleanup()
