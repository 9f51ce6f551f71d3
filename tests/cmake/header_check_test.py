#!/usr/bin/env python3
"""The header check's launcher (cmake/check-header-alone) on a small folder of headers: a header that
does not compile on its own is refused by name, its siblings checked in the same process lend it
nothing, and a header that passed before is checked again once a file it reads changes.

    header_check_test.py LAUNCHER CLANG LIBCLANG RESOURCE_DIR
"""
import os
import subprocess
import sys
import tempfile
import time
import unittest

LAUNCHER, CLANG, LIBCLANG, RESOURCE_DIR = sys.argv[1:5]


class HeaderCheck(unittest.TestCase):
    edits = 0

    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.root = self.work.name
        self.write("shared.cpp", "#include <string>\n")
        self.pch = self.path("shared.pch")
        status, output = self.run_launcher("precompile", "shared.cpp", "shared.o")
        self.assertEqual(status, 0, output)
        self.assertTrue(os.path.exists(self.pch))

        self.write("src/lab/Base.h", "#pragma once\n#include <string>\nstruct Base { std::string name; };\n")
        self.write("src/lab/Good.h", '#pragma once\n#include "lab/Base.h"\nstruct Good { Base base; };\n')
        # Good.h comes first in the group and includes Base.h: compiled together, Uses.h would pass.
        self.write("src/lab/Uses.h", "#pragma once\nstruct Uses { Base base; };\n")
        self.write("lab.cpp", '#include "lab/Good.h"\n#include "lab/Uses.h"\n#include "lab/Base.h"\n')

    def tearDown(self):
        self.work.cleanup()

    def path(self, name):
        return os.path.join(self.root, name)

    def write(self, name, text):
        os.makedirs(os.path.dirname(self.path(name)), exist_ok=True)
        with open(self.path(name), "w", encoding="utf-8") as file:
            file.write(text)
        # Each edit gets a stamp of its own even within the file system's time resolution, and one in
        # the past: the launcher does not trust a file changed while it was checking.
        HeaderCheck.edits += 1
        then = time.time_ns() - 60_000_000_000 + HeaderCheck.edits * 1_000_000
        os.utime(self.path(name), ns=(then, then))

    def run_launcher(self, mode, source, object_name, options=()):
        command = [LAUNCHER, CLANG, LIBCLANG, RESOURCE_DIR, mode, self.pch, "c++",
                   f"-I{self.path('src')}", "-std=c++20", *options, "-MD", "-MT", object_name,
                   "-MF", self.path(object_name + ".d"), "-o", self.path(object_name),
                   "-c", self.path(source)]
        done = subprocess.run(command, capture_output=True, text=True, cwd=self.root)
        return done.returncode, done.stdout + done.stderr

    def check(self, options=()):
        return self.run_launcher("check", "lab.cpp", "lab.o", options)

    def test_a_header_missing_an_include_is_refused_by_name_whatever_its_siblings_include(self):
        status, output = self.check()
        self.assertEqual(status, 1, output)
        self.assertIn("lab/Uses.h does not compile on its own", output)
        self.assertIn("unknown type name 'Base'", output)
        self.assertNotIn("Good.h does not", output)
        self.assertFalse(os.path.exists(self.path("lab.o")))

    def test_a_passing_group_names_every_file_its_headers_read_and_is_checked_again_when_one_changes(self):
        self.write("src/lab/Uses.h", '#pragma once\n#include "lab/Base.h"\nstruct Uses { Base base; };\n')
        status, output = self.check()
        self.assertEqual(status, 0, output)
        self.assertTrue(os.path.exists(self.path("lab.o")))
        with open(self.path("lab.o.d"), encoding="utf-8") as depfile:
            depends = depfile.read()
        self.assertTrue(depends.startswith("lab.o:"), depends)
        for name in ("src/lab/Base.h", "src/lab/Good.h", "src/lab/Uses.h", "lab.cpp", "shared.pch"):
            self.assertIn(self.path(name), depends)

        # Nothing changed: the group passes again.
        status, output = self.check()
        self.assertEqual(status, 0, output)

        # A header that passed is checked again once a file it reads changes, and so is every
        # header that reads it.
        self.write("src/lab/Base.h", "#pragma once\n#include <string>\nstruct Base { Name name; };\n")
        status, output = self.check()
        self.assertEqual(status, 1, output)
        for header in ("lab/Base.h", "lab/Good.h", "lab/Uses.h"):
            self.assertIn(f"{header} does not compile on its own", output)

        # And passes again once mended.
        self.write("src/lab/Base.h", "#pragma once\n#include <string>\nstruct Base { std::string name; };\n")
        status, output = self.check()
        self.assertEqual(status, 0, output)

    def test_a_changed_option_checks_every_header_again(self):
        self.write("src/lab/Uses.h", '#pragma once\n#include "lab/Base.h"\n'
                   "#ifdef REFUSE\n#error refused by its definition\n#endif\nstruct Uses { Base base; };\n")
        status, output = self.check()
        self.assertEqual(status, 0, output)
        status, output = self.check(["-DREFUSE"])
        # The shared header was made without the definition: clang refuses to read it, and the
        # check fails instead of passing on what the last options proved.
        self.assertNotEqual(status, 0, output)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
