#!/usr/bin/env python3
"""The launcher, run from an installed tree whose program is a stand-in that
reports its working directory and the exercises it sees.

Usage: launcher_test.py LAUNCHER
"""
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

LAUNCHER = None

# Prints where it runs, its arguments, the XDG_DATA_HOME it was given and
# then one exercise name per NUL, as the real program would see them through
# ./ruvocode.
#
# Asked for the class folder, it answers as the real program would with only
# TAVUNO_CLASS_FOLDER set; TEST_CLASS_FOLDER_DELAY stands for a server that
# does not answer.
STAND_IN = """#!/bin/bash
if [ "${1-}" = --class-folder ]; then
  sleep "${TEST_CLASS_FOLDER_DELAY:-0}"
  [ -z "${TAVUNO_CLASS_FOLDER-}" ] || printf '%s\\n' "$TAVUNO_CLASS_FOLDER"
  exit 0
fi
pwd
printf 'argv:%d\\n' "$#"
printf '%s\\n' "${XDG_DATA_HOME-(unset)}"
cd ruvocode && find . -mindepth 1 -maxdepth 1 -printf '%f\\0'
"""

# Names a pupil's folder must take as they are: spaces, Chinese, a leading
# dash or dot, glob and array characters, a line feed.
AWKWARD_NAMES = ["-n", "--help", "画 正方形", "a b", "*", "@", "]", "$(date)", ".hidden", "new\nline"]


class Installed:
    """A prefix holding the launcher, the stand-in program and starters."""

    def __init__(self, root, starters):
        self.prefix = os.path.join(root, "pre fix")
        for folder in ("bin", "lib/tavuno", "share/tavuno/starters"):
            os.makedirs(os.path.join(self.prefix, folder))
        self.launcher = os.path.join(self.prefix, "bin", "tavuno")
        shutil.copy(LAUNCHER, self.launcher)
        program = os.path.join(self.prefix, "lib", "tavuno", "tavuno")
        with open(program, "w") as f:
            f.write(STAND_IN)
        os.chmod(program, 0o755)
        self.starters = os.path.join(self.prefix, "share", "tavuno", "starters")
        for name, text in starters.items():
            self.put_starter(name, text)

    def put_starter(self, name, text):
        with open(os.path.join(self.starters, name), "w") as f:
            f.write(text)


class LauncherCase(unittest.TestCase):
    """A pupil's home and a folder to start from, and the helpers that start the launcher."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name
        self.home = os.path.join(self.root, "home of pupil")
        os.makedirs(self.home)
        # The folder the launcher is started from has exercises of its own,
        # which the pupil must not see.
        self.start_dir = os.path.join(self.root, "desktop")
        os.makedirs(os.path.join(self.start_dir, "ruvocode"))
        open(os.path.join(self.start_dir, "ruvocode", "not mine"), "w").close()

    def tearDown(self):
        self.tmp.cleanup()

    def env(self, **extra):
        env = {"PATH": os.environ["PATH"], "HOME": self.home}
        env.update(extra)
        return env

    def launch(self, launcher, env=None, file_size_limit=None):
        """Runs the launcher; file_size_limit (bytes) stands for a nearly full disk."""
        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))
        result = subprocess.run([launcher], cwd=self.start_dir, env=env or self.env(),
                                capture_output=True, timeout=30,
                                preexec_fn=limit if file_size_limit else None)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        lines = result.stdout.split(b"\n", 3)
        self.program_data_home = lines[2].decode()
        names = [n.decode() for n in lines[3].split(b"\0") if n]
        return lines[0].decode(), lines[1].decode(), sorted(names)

    def folder(self, data_home=None):
        return os.path.join(data_home or os.path.join(self.home, ".local", "share"), "tavuno")

    def exercise(self, name):
        return os.path.join(self.folder(), "ruvocode", name)

    def read(self, name):
        with open(self.exercise(name)) as f:
            return f.read()


class LauncherTest(LauncherCase):
    def test_a_new_account_gets_every_starter_and_the_program_runs_in_its_folder(self):
        starters = {name: "print(%r)\n" % name for name in AWKWARD_NAMES}
        installed = Installed(self.root, starters)
        os.makedirs(os.path.join(installed.starters, "a folder"))
        cwd, argv, names = self.launch(installed.launcher)
        self.assertEqual(cwd, self.folder())
        self.assertEqual(argv, "argv:0")
        self.assertEqual(names, sorted(AWKWARD_NAMES))
        for name, text in starters.items():
            self.assertEqual(self.read(name), text, name)

    def test_a_later_start_brings_new_starters_only(self):
        installed = Installed(self.root, {"changed by pupil": "print(1)\n", "deleted by pupil": "",
                                          "kept": "print(2)\n", "-x": "print(3)\n"})
        self.launch(installed.launcher)
        with open(self.exercise("changed by pupil"), "w") as f:
            f.write("print('mine')\n")
        os.remove(self.exercise("deleted by pupil"))
        os.remove(self.exercise("-x"))
        with open(self.exercise("saved by pupil"), "w") as f:
            f.write("print('saved')\n")
        # An upgrade: one starter changes, one is new, the deleted ones stay.
        installed.put_starter("changed by pupil", "print('upgraded')\n")
        installed.put_starter("新 习题", "print('new')\n")

        _, _, names = self.launch(installed.launcher)
        self.assertEqual(names, sorted(["changed by pupil", "kept", "saved by pupil", "新 习题"]))
        self.assertEqual(self.read("changed by pupil"), "print('mine')\n")
        self.assertEqual(self.read("新 习题"), "print('new')\n")

        # And the starts after that change nothing more.
        _, _, again = self.launch(installed.launcher)
        self.assertEqual(again, names)

    def test_a_pupils_own_exercise_of_a_starters_name_is_kept(self):
        installed = Installed(self.root, {"猜数字": "print('starter')\n"})
        os.makedirs(os.path.dirname(self.exercise("x")))
        with open(self.exercise("猜数字"), "w") as f:
            f.write("print('own')\n")
        self.launch(installed.launcher)
        self.assertEqual(self.read("猜数字"), "print('own')\n")
        # Once offered, it does not come back after the pupil deletes it.
        os.remove(self.exercise("猜数字"))
        _, _, names = self.launch(installed.launcher)
        self.assertEqual(names, [])

    def test_the_account_folder_follows_xdg_data_home_when_it_is_absolute(self):
        installed = Installed(self.root, {"one": "print(1)\n"})
        elsewhere = os.path.join(self.root, "data home")
        # One the launcher ignores is not passed on: GLib would put its trash
        # into the current folder.
        for value, expected, passed_on in [(elsewhere, self.folder(elsewhere), elsewhere),
                                           ("relative/path", self.folder(), "(unset)"),
                                           ("", self.folder(), "(unset)")]:
            with self.subTest(XDG_DATA_HOME=value):
                cwd, _, names = self.launch(installed.launcher, self.env(XDG_DATA_HOME=value))
                self.assertEqual(cwd, expected)
                self.assertEqual(names, ["one"])
                self.assertEqual(self.program_data_home, passed_on)

    def test_a_starter_that_did_not_fit_comes_whole_at_the_next_start(self):
        big = "print('%s')\n" % ("x" * 4000)
        installed = Installed(self.root, {"big": big, "small": "print(1)\n"})
        _, _, names = self.launch(installed.launcher, file_size_limit=1000)
        # Nothing cut off and no copy in progress shows in the list.
        self.assertEqual(names, ["small"])
        _, _, names = self.launch(installed.launcher)
        self.assertEqual(names, ["big", "small"])
        self.assertEqual(self.read("big"), big)

    def test_a_record_that_does_not_fit_does_not_keep_the_program_from_starting(self):
        installed = Installed(self.root, {"a starter with a long name": "1"})
        _, _, names = self.launch(installed.launcher, file_size_limit=8)
        self.assertEqual(names, ["a starter with a long name"])
        # Recorded at the next start, so that once deleted it stays away.
        self.launch(installed.launcher)
        os.remove(self.exercise("a starter with a long name"))
        _, _, names = self.launch(installed.launcher)
        self.assertEqual(names, [])

    def test_an_empty_file_of_a_name_never_offered_gets_the_starter(self):
        # What cp left on a full disk before copies were made whole first.
        installed = Installed(self.root, {"left empty": "print(1)\n",
                                          "emptied by pupil": "print(2)\n"})
        os.makedirs(os.path.dirname(self.exercise("x")))
        open(self.exercise("left empty"), "w").close()
        self.launch(installed.launcher)
        self.assertEqual(self.read("left empty"), "print(1)\n")
        # Once offered, an exercise the pupil emptied stays empty.
        with open(self.exercise("emptied by pupil"), "w"):
            pass
        self.launch(installed.launcher)
        self.assertEqual(self.read("emptied by pupil"), "")

    def test_a_link_to_the_launcher_finds_the_installed_program(self):
        installed = Installed(self.root, {"one": "print(1)\n"})
        link = os.path.join(self.root, "bin", "tavuno")
        os.makedirs(os.path.dirname(link))
        os.symlink(installed.launcher, link)
        cwd, _, names = self.launch(link)
        self.assertEqual((cwd, names), (self.folder(), ["one"]))

    def test_the_commands_that_open_no_window_run_where_they_were_started(self):
        installed = Installed(self.root, {"one": "print(1)\n"})
        for arguments in (["--class-report", "--output", "a b.html"],
                          ["--setup-class", "7b", "--group", "teachers"], ["--help"], ["-h"]):
            with self.subTest(arguments[0]):
                result = subprocess.run([installed.launcher] + arguments, cwd=self.start_dir,
                                        env=self.env(), capture_output=True, timeout=30)
                self.assertEqual(result.stdout.split(b"\n")[:2],
                                 [self.start_dir.encode(), b"argv:%d" % len(arguments)])
                # Nothing is handed out for them.
                self.assertFalse(os.path.exists(self.folder()))

    def test_a_missing_program_is_reported(self):
        installed = Installed(self.root, {})
        os.remove(os.path.join(installed.prefix, "lib", "tavuno", "tavuno"))
        result = subprocess.run([installed.launcher], cwd=self.start_dir, env=self.env(),
                                capture_output=True, timeout=30)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn(b"cannot find the program", result.stderr)


class ClassHandOutTest(LauncherCase):
    """The teacher's exercises from the class folder."""

    def setUp(self):
        super().setUp()
        self.installed = Installed(self.root, {"starter": "print(0)\n"})
        self.class_folder = os.path.join(self.root, "七年级 二班")
        os.makedirs(os.path.join(self.class_folder, "exercises"))

    def hand_out(self, name, text):
        with open(os.path.join(self.class_folder, "exercises", name), "w") as f:
            f.write(text)

    def start(self, **extra):
        settings = {"TAVUNO_CLASS_FOLDER": self.class_folder}
        settings.update(extra)
        _, _, names = self.launch(self.installed.launcher, self.env(**settings))
        return names

    def test_new_deleted_and_changed_exercises(self):
        self.hand_out("第一周.py", "print(1)\n")
        self.hand_out("-n", "print('dash')\n")
        os.makedirs(os.path.join(self.class_folder, "exercises", "a folder"))
        with open(os.path.join(self.class_folder, "exercises", "video.mp4"), "wb") as f:
            f.truncate(8 * 1024 * 1024 + 1)
        self.assertEqual(self.start(), sorted(["starter", "第一周.py", "-n"]))
        self.assertEqual(self.read("第一周.py"), "print(1)\n")

        # Deleted by the pupil: it stays away, also when nothing else changes.
        os.remove(self.exercise("-n"))
        with open(self.exercise("第一周.py"), "w") as f:
            f.write("print('mine')\n")
        self.hand_out("第二周.py", "print(2)\n")
        self.assertEqual(self.start(), sorted(["starter", "第一周.py", "第二周.py"]))
        self.assertEqual(self.read("第一周.py"), "print('mine')\n")

        # The teacher changes an exercise twice: each version comes once,
        # beside the pupil's work, under a name of its own.
        self.hand_out("第一周.py", "print(1.5)\n")
        self.assertEqual(self.start(), sorted(["starter", "第一周.py", "第一周 (2).py", "第二周.py"]))
        self.assertEqual(self.read("第一周 (2).py"), "print(1.5)\n")
        self.assertEqual(self.start(), sorted(["starter", "第一周.py", "第一周 (2).py", "第二周.py"]))
        os.remove(self.exercise("第一周 (2).py"))
        self.hand_out("第一周.py", "print(1.75)\n")
        self.assertEqual(self.start(), sorted(["starter", "第一周.py", "第一周 (3).py", "第二周.py"]))
        self.assertEqual(self.read("第一周 (3).py"), "print(1.75)\n")
        self.assertEqual(self.read("第一周.py"), "print('mine')\n")

    def test_a_pupils_own_exercise_of_that_name_is_kept(self):
        os.makedirs(os.path.dirname(self.exercise("x")))
        with open(self.exercise("猜数字.py"), "w") as f:
            f.write("print('own')\n")
        self.hand_out("猜数字.py", "print('teacher')\n")
        self.assertEqual(self.start(), ["starter", "猜数字.py"])
        self.assertEqual(self.read("猜数字.py"), "print('own')\n")

    def test_no_class_folder_or_one_that_is_missing_changes_nothing(self):
        self.hand_out("第一周.py", "print(1)\n")
        _, _, names = self.launch(self.installed.launcher)
        self.assertEqual(names, ["starter"])
        self.assertEqual(self.start(TAVUNO_CLASS_FOLDER="/nonexistent/class"), ["starter"])
        shutil.rmtree(self.class_folder)
        self.assertEqual(self.start(), ["starter"])

    def test_a_folder_that_does_not_answer_delays_the_start_by_a_second_at_most(self):
        self.hand_out("第一周.py", "print(1)\n")
        began = time.monotonic()
        names = self.start(TEST_CLASS_FOLDER_DELAY="5")
        self.assertLess(time.monotonic() - began, 3)
        self.assertEqual(names, ["starter"])
        # Once it answers, the exercise arrives at the next start; the late
        # hand-out and this one never hand it out twice.
        time.sleep(4.5)
        self.assertEqual(self.start(), ["starter", "第一周.py"])
        self.assertEqual(self.start(), ["starter", "第一周.py"])
        leftovers = [n for n in os.listdir(self.folder()) if n.startswith(".class-copy")]
        self.assertEqual(leftovers, [])


if __name__ == "__main__":
    LAUNCHER = os.path.abspath(sys.argv.pop(1))
    unittest.main()
