#!/usr/bin/env python3
"""Writes debian/changelog from CHANGELOG.md, so that the release notes are kept in one place.

  debian_changelog.py SOURCE_DIR OUTPUT

Each "## VERSION (YYYY-MM-DD)" entry of CHANGELOG.md becomes one Debian changelog entry, its
"- " items the entry's items, dated at noon UTC of its day. The newest entry must be the version
of project(VERSION) in CMakeLists.txt: a release without its notes is refused. The maintainer
is debian/control's.
"""

import datetime
import pathlib
import re
import sys
import textwrap


def project_version(source):
    text = (source / "CMakeLists.txt").read_text()
    found = re.search(r"project\(\s*\w+\s+VERSION\s+([0-9.]+)", text)
    if not found:
        raise SystemExit("CMakeLists.txt: no project(... VERSION ...)")
    return found.group(1)


def maintainer(source):
    found = re.search(r"^Maintainer:\s*(.+)$", (source / "debian/control").read_text(), re.M)
    if not found:
        raise SystemExit("debian/control: no Maintainer")
    return found.group(1).strip()


def entries(changelog):
    """(version, date, [item text]) for each entry, newest first."""
    result = []
    heading = re.compile(r"^## (\S+) \((\d{4}-\d{2}-\d{2})\)$")
    for line in changelog.splitlines():
        match = heading.match(line)
        if match:
            result.append((match.group(1), datetime.date.fromisoformat(match.group(2)), []))
        elif result and line.startswith("- "):
            result[-1][2].append(line[2:].strip())
        elif result and line.startswith("  ") and result[-1][2]:
            result[-1][2][-1] += " " + line.strip()
    return result


def debian_entry(version, date, items, by):
    noon = datetime.datetime(date.year, date.month, date.day, 12, tzinfo=datetime.timezone.utc)
    lines = ["tesselon (%s) unstable; urgency=medium" % version, ""]
    for item in items:
        plain = item.replace("`", "")
        lines += textwrap.wrap(plain, width=78, initial_indent="  * ", subsequent_indent="    ")
    lines += ["", " -- %s  %s" % (by, noon.strftime("%a, %d %b %Y %H:%M:%S +0000")), ""]
    return "\n".join(lines)


def main(argv):
    if len(argv) != 3:
        raise SystemExit(__doc__)
    source, output = pathlib.Path(argv[1]), pathlib.Path(argv[2])
    found = entries((source / "CHANGELOG.md").read_text())
    version = project_version(source)
    if not found or found[0][0] != version:
        raise SystemExit("CHANGELOG.md: the newest entry is %s, not the project's version %s"
                         % (found[0][0] if found else "missing", version))
    for _, _, items in found:
        if not items:
            raise SystemExit("CHANGELOG.md: an entry without items")
    by = maintainer(source)
    output.write_text("\n".join(debian_entry(v, d, items, by) for v, d, items in found))


if __name__ == "__main__":
    main(sys.argv)
