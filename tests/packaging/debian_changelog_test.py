#!/usr/bin/env python3
"""debian/changelog from CHANGELOG.md: the newest entry must be the project's version (a
release without its notes is refused), items wrapped over lines become one item each, and
every entry keeps its own version and day, newest first."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "packaging" / "debian_changelog.py"
CONTROL = "Source: tesselon\nMaintainer: Someone <someone@example.org>\n"


def convert(version, changelog):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        (root / "debian").mkdir()
        (root / "debian/control").write_text(CONTROL)
        (root / "CMakeLists.txt").write_text("project(Tesselon VERSION %s LANGUAGES CXX)\n" % version)
        (root / "CHANGELOG.md").write_text(changelog)
        run = subprocess.run([sys.executable, str(SCRIPT), folder, str(root / "out")], capture_output=True, text=True)
        return run.returncode, (root / "out").read_text() if run.returncode == 0 else run.stderr


TWO_VERSIONS = """# Changelog

## 2.3.0 (2027-02-01)

- A `new` option, described over
  two lines.
- A fix.

## 2.2.0 (2026-12-31)

- First release.
"""


class DebianChangelogTest(unittest.TestCase):
    def test_refuses_a_release_without_its_notes(self):
        for version, changelog in (("2.4.0", TWO_VERSIONS), ("2.2.0", TWO_VERSIONS),
                                   ("2.3.0", "# Changelog\n"), ("2.3.0", "## 2.3.0 (2027-02-01)\n\n")):
            with self.subTest(version=version, changelog=changelog[:30]):
                status, _ = convert(version, changelog)
                self.assertNotEqual(status, 0)

    def test_every_entry_with_its_items_newest_first(self):
        status, text = convert("2.3.0", TWO_VERSIONS)
        self.assertEqual(status, 0, text)
        self.assertEqual(text, """tesselon (2.3.0) unstable; urgency=medium

  * A new option, described over two lines.
  * A fix.

 -- Someone <someone@example.org>  Mon, 01 Feb 2027 12:00:00 +0000

tesselon (2.2.0) unstable; urgency=medium

  * First release.

 -- Someone <someone@example.org>  Thu, 31 Dec 2026 12:00:00 +0000
""")


if __name__ == "__main__":
    unittest.main()
