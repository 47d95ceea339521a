#!/usr/bin/env python3
"""The build's layer check refuses an upward include and lets the rest through.

Usage: check_layers_test.py CHECK_SCRIPT LAYER_TABLE (the table the build wrote)."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK, TABLE = sys.argv[1], sys.argv[2]


class LayerCheckTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name
        self.stamp = os.path.join(self.root, "checked")

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, path, *includes):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write("".join(f'#include "{name}"\n' for name in includes))

    def check(self):
        return subprocess.run([sys.executable, CHECK, TABLE, self.root, self.stamp],
                              capture_output=True, text=True)

    def test_a_tree_that_keeps_the_rule_passes_and_leaves_the_stamp(self):
        self.write("platform/foundation/Files.h", "platform/sysinfo/Memory.h")
        self.write("output/Writer.cpp", "output/Writer.h", "log/Log.h", "product/Paths.h")
        self.write("ui/Cell.cpp", "output/Writer.h", "platform/ui/View.h")
        self.write("app/AppDelegate.cpp", "ui/Cell.h", "twain/Session.h")
        self.write("frontends/cli/main.cpp", "app/AppDelegate.h")
        self.write("sources/virtual/Feeder.cpp", "l10n/LanguageCatalogue.h")
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(os.path.exists(self.stamp))

    def test_upward_includes_are_refused_with_file_line_and_rule(self):
        cases = [
            # (file, include it tries, the layer that refuses it)
            ("output/Writer.cpp", "app/AppDelegate.h", 'output/ may not include app/'),
            ("log/Log.h", "twain/Session.h", 'log/ may not include twain/'),
            ("twain/Session.cpp", "ui/Cell.h", 'twain/ may not include ui/'),
            ("product/Paths.h", "log/Log.h", 'product/ may not include log/'),
            ("platform/image/Codec.h", "output/Writer.h", 'platform/ may not include output/'),
            ("sources/sane/Bridge.cpp", "app/Paths.h", 'sources/ may not include app/'),
            ("app/AppDelegate.cpp", "frontends/cli/Runner.h", 'app/ may not include frontends/'),
        ]
        for path, include, rule in cases:
            with self.subTest(path=path, include=include):
                self.write(path, "platform/foundation/Files.h", include)
                result = self.check()
                os.remove(os.path.join(self.root, path))
                self.assertEqual(result.returncode, 1)
                self.assertIn(f'{path}:2: "{include}": {rule}', result.stderr)
                self.assertFalse(os.path.exists(self.stamp))

    def test_glue_belongs_to_the_application_layer_wherever_it_sits(self):
        self.write("output/AppDelegate+SaveAlerts.cpp", "app/AppDelegate.h", "twain/Session.h")
        self.assertEqual(self.check().returncode, 0)
        # A header of the same folder that is not glue keeps the folder's rule.
        self.write("output/SaveAlerts.h", "app/AppDelegate.h")
        result = self.check()
        self.assertEqual(result.returncode, 1)
        self.assertIn('output/SaveAlerts.h:1: "app/AppDelegate.h"', result.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
