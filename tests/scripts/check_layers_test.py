#!/usr/bin/env python3
"""scripts/check-layers on a small tree of its own: an include of a higher
layer fails however its path is written, and includes within a layer or of
a lower one pass.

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
]


class CheckLayersTest(unittest.TestCase):
    def test_higher_layers_fail_however_the_path_is_written(self):
        for including, line, passes in ROWS:
            with self.subTest(file=including, line=line), tempfile.TemporaryDirectory() as root:
                os.makedirs(os.path.join(root, "scripts"))
                shutil.copy(CHECK_LAYERS, os.path.join(root, "scripts"))
                for header in ("base/errors.h", "window/unit1.h", "editor/syn_edit.h",
                               "blanks/digit_letter_blanks.h"):
                    os.makedirs(os.path.join(root, os.path.dirname(header)), exist_ok=True)
                    open(os.path.join(root, header), "w").close()
                path = os.path.join(root, including)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as f:
                    f.write(line + "\n")
                result = subprocess.run([os.path.join(root, "scripts", "check-layers")],
                                        capture_output=True, text=True)
                self.assertEqual(result.returncode == 0, passes, result.stderr)
                if not passes:
                    self.assertIn(including, result.stderr)


if __name__ == "__main__":
    CHECK_LAYERS = sys.argv.pop(1)
    unittest.main()
