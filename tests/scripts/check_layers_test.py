#!/usr/bin/env python3
"""scripts/check-layers on a small tree of its own, whose layers and links a
small CMake project of cmake/Layers.cmake declares: an include of a layer
not linked fails however its path is written, and includes within a layer or
of a linked one pass, also one linked through a target that is no layer.

Usage: check_layers_test.py CHECK_LAYERS
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK_LAYERS = None

# (including file, include line, whether the check passes)
ROWS = [
    ("window/a.cpp", '#include "base/errors.h"', True),
    ("base/a.cpp", '#include "base/errors.h"', True),
    ("base/a.cpp", '#include "errors.h"', True),
    ("editor/model/a.cpp", '#include "../../base/errors.h"', True),
    ("base/a.cpp", '#include "window/unit1.h"', False),
    ("base/a.cpp", '#include "../window/unit1.h"', False),
    ("base/a.cpp", '#include "./../window/unit1.h"', False),
    ("check/a.cpp", '#include "../base/../window/unit1.h"', False),
    ("editor/model/a.cpp", '#include "../syn_edit.h"', False),
    ("library/a.cpp", '  #  include "../blanks/digit_letter_blanks.h"', False),
    ("window/a.cpp", '#include "editor/model/lexer.h"', True),
    ("editor/a.cpp", '#include "blanks/digit_letter_blanks.h"', False),
]

# The layers as the real project declares them, a few of them.
PROJECT = """cmake_minimum_required(VERSION 3.22)
project(layers NONE)
include(cmake/Layers.cmake)
foreach(layer base blanks library check editor_model editor window)
  add_library(tavuno_${layer} INTERFACE)
endforeach()
foreach(layer base blanks library check editor window)
  tavuno_layer(tavuno_${layer} ${layer})
endforeach()
tavuno_layer(tavuno_editor_model editor/model)
target_link_libraries(tavuno_blanks INTERFACE tavuno_base)
target_link_libraries(tavuno_check INTERFACE tavuno_base)
target_link_libraries(tavuno_library INTERFACE tavuno_base %s)
target_link_libraries(tavuno_editor_model INTERFACE tavuno_base)
target_link_libraries(tavuno_editor INTERFACE tavuno_editor_model)
add_library(core INTERFACE)
target_link_libraries(core INTERFACE tavuno_library tavuno_blanks tavuno_check)
target_link_libraries(tavuno_window INTERFACE tavuno_editor core)
tavuno_write_layer_table()
"""


def check(root, including, line, library_links=""):
    """Runs check-layers on a tree that holds `including` with `line`."""
    os.makedirs(os.path.join(root, "scripts"))
    shutil.copy(CHECK_LAYERS, os.path.join(root, "scripts"))
    os.makedirs(os.path.join(root, "cmake"))
    shutil.copy(os.path.join(os.path.dirname(CHECK_LAYERS), "..", "cmake", "Layers.cmake"),
                os.path.join(root, "cmake"))
    with open(os.path.join(root, "CMakeLists.txt"), "w") as f:
        f.write(PROJECT % library_links)
    for header in ("base/errors.h", "window/unit1.h", "editor/syn_edit.h",
                   "blanks/digit_letter_blanks.h"):
        os.makedirs(os.path.join(root, os.path.dirname(header)), exist_ok=True)
        open(os.path.join(root, header), "w").close()
    path = os.path.join(root, including)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(line + "\n")
    return subprocess.run([os.path.join(root, "scripts", "check-layers")],
                          capture_output=True, text=True)


class CheckLayersTest(unittest.TestCase):
    def test_higher_layers_fail_however_the_path_is_written(self):
        for including, line, passes in ROWS:
            with self.subTest(file=including, line=line), tempfile.TemporaryDirectory() as root:
                result = check(root, including, line)
                self.assertEqual(result.returncode == 0, passes, result.stderr)
                if not passes:
                    self.assertIn(including, result.stderr)

    def test_a_new_link_is_followed_without_a_list_of_its_own(self):
        with tempfile.TemporaryDirectory() as root:
            result = check(root, "library/a.cpp", '#include "blanks/digit_letter_blanks.h"',
                           library_links="tavuno_blanks")
            self.assertEqual(result.returncode, 0, result.stderr)

    def test_a_tree_cmake_cannot_configure_fails(self):
        with tempfile.TemporaryDirectory() as root:
            check(root, "base/a.cpp", '#include "base/errors.h"')
            with open(os.path.join(root, "CMakeLists.txt"), "a") as f:
                f.write("no_such_command()\n")
            result = subprocess.run([os.path.join(root, "scripts", "check-layers")],
                                    capture_output=True, text=True)
            self.assertEqual(result.returncode, 2, result.stderr)

if __name__ == "__main__":
    CHECK_LAYERS = sys.argv.pop(1)
    unittest.main()
