#!/usr/bin/env python3
"""scripts/configure-build on a small project of its own: a new build folder
gets Ninja and no tests, a folder made by Unix Makefiles is switched over
with its exercises kept, and a choice made earlier stays.

Usage: configure_build_test.py CONFIGURE_BUILD
"""
import os
import subprocess
import sys
import tempfile
import unittest

CONFIGURE_BUILD = None

PROJECT = """cmake_minimum_required(VERSION 3.22)
project(probe NONE)
option(TAVUNO_BUILD_TESTS "" ON)
"""


class ConfigureBuildTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.project = self.tmp.name
        with open(os.path.join(self.project, "CMakeLists.txt"), "w") as f:
            f.write(PROJECT)
        self.build = os.path.join(self.project, "build")

    def tearDown(self):
        self.tmp.cleanup()

    def configure(self, *args):
        result = subprocess.run([CONFIGURE_BUILD, "build", *args], cwd=self.project,
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def cached(self, name):
        with open(os.path.join(self.build, "CMakeCache.txt")) as f:
            for line in f:
                if line.startswith(name + "="):
                    return line.rstrip("\n").split("=", 1)[1]
        return None

    def test_tests_are_built_only_when_asked_for(self):
        for first, later, expected in [((), (), "OFF"),
                                       (("-DTAVUNO_BUILD_TESTS=ON",), (), "ON"),
                                       ((), ("-DTAVUNO_BUILD_TESTS=ON",), "ON")]:
            with self.subTest(first=first, later=later):
                subprocess.run(["rm", "-rf", self.build], check=True)
                self.assertEqual(self.configure(*first), "")
                self.configure(*later)
                self.assertEqual(self.cached("TAVUNO_BUILD_TESTS:BOOL"), expected)
                self.assertEqual(self.cached("CMAKE_GENERATOR:INTERNAL"), "Ninja")

    def test_a_folder_of_another_generator_is_switched_to_ninja(self):
        subprocess.run(["cmake", "-S", ".", "-B", "build", "-G", "Unix Makefiles",
                        "-DTAVUNO_BUILD_TESTS=ON"], cwd=self.project, check=True,
                       capture_output=True)
        saved = os.path.join(self.build, "ruvocode", "saved by pupil")
        os.makedirs(os.path.dirname(saved))
        with open(saved, "w") as f:
            f.write("print(1)\n")
        self.assertIn("switching it to Ninja", self.configure())
        self.assertEqual(self.cached("CMAKE_GENERATOR:INTERNAL"), "Ninja")
        with open(saved) as f:
            self.assertEqual(f.read(), "print(1)\n")

    def test_a_failed_configure_shows_cmakes_message(self):
        with open(os.path.join(self.project, "CMakeLists.txt"), "a") as f:
            f.write('message(FATAL_ERROR "no compiler here")\n')
        result = subprocess.run([CONFIGURE_BUILD, "build"], cwd=self.project,
                                capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("no compiler here", result.stderr)


if __name__ == "__main__":
    CONFIGURE_BUILD = os.path.abspath(sys.argv.pop(1))
    unittest.main()
