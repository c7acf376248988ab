#!/usr/bin/python3
"""The documentation's links lead somewhere: every page in docs/ is linked from README.md, and
every relative link of README.md and docs/*.md names a file of the repository and, with
#anchor, a heading of that page (anchors made as GitHub makes them from headings). Paths of the
repository written as code (`engine/portable_trig.cpp`, `tests/docs/`) name files and folders
that exist, so that a rename leaves no stale name behind.

Usage: check_links.py SOURCE_DIR
"""
import glob
import os
import re
import sys

LINK = re.compile(r"\]\(([^)\s]+)\)")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")


def prose_lines(path):
    """The page's lines outside fenced blocks, with their numbers."""
    fenced = None  # the fence character of the open block
    with open(path, encoding="utf-8") as file:
        for number, line in enumerate(file, 1):
            fence = FENCE.match(line)
            if fence:
                character = fence.group(1)[0]
                if fenced is None:
                    fenced = character
                elif fenced == character:
                    fenced = None
            elif fenced is None:
                yield number, line


def anchors(path):
    """The anchors of a page's headings: lower case, punctuation dropped, spaces as hyphens."""
    found = set()
    counts = {}
    for _, line in prose_lines(path):
        heading = HEADING.match(line)
        if not heading:
            continue
        slug = re.sub(r"[^\w\- ]", "", heading.group(1).lower()).replace(" ", "-")
        number = counts.get(slug, 0)
        counts[slug] = number + 1
        found.add(slug if number == 0 else f"{slug}-{number}")
    return found


def links(path):
    for number, line in prose_lines(path):
        for target in LINK.findall(re.sub(r"`[^`]*`", "", line)):
            yield number, target


def source_folders(source):
    """The repository's own top-level folders; build/ and out/ are made, not kept."""
    return {name for name in os.listdir(source)
            if os.path.isdir(os.path.join(source, name)) and name not in ("build", "out")
            and (not name.startswith(".") or name == ".ci")}


def code_paths(path, folders):
    """Code spans that are paths into the repository: they start with one of its folders."""
    for number, line in prose_lines(path):
        for span in re.findall(r"`([^`\s]+)`", line):
            if "/" in span and span.split("/")[0] in folders and not re.search(r"[<>*]", span):
                yield number, span


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    source = argv[1]
    readme = os.path.join(source, "README.md")
    pages = sorted(glob.glob(os.path.join(source, "docs", "*.md")))
    failures = []
    linked = set()
    for page in [readme] + pages:
        name = os.path.relpath(page, source)
        for line, target in links(page):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                continue  # another site, or mailto:
            file_part, _, anchor = target.partition("#")
            resolved = page
            if file_part:
                resolved = os.path.normpath(os.path.join(os.path.dirname(page), file_part))
            if page == readme:
                linked.add(resolved)
            if not os.path.exists(resolved):
                failures.append(f"{name}:{line}: {target}: no such file")
            elif anchor and resolved.endswith(".md") and anchor not in anchors(resolved):
                failures.append(f"{name}:{line}: {target}: no heading makes #{anchor}")
    folders = source_folders(source)
    for page in [readme] + pages:
        for line, span in code_paths(page, folders):
            if not os.path.exists(os.path.join(source, span)):
                failures.append(f"{os.path.relpath(page, source)}:{line}: `{span}`: no such file "
                                "or folder in the repository")
    for page in pages:
        if os.path.normpath(page) not in linked:
            failures.append(f"{os.path.relpath(page, source)}: not linked from README.md")
    for failure in failures:
        print(failure)
    if not failures:
        print(f"the links and paths of README.md and {len(pages)} pages in docs/ lead somewhere")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
