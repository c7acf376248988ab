#!/usr/bin/env python3
"""Checks the #include lines of the C++ sources against the layers of the code.

Each folder of the table below is one part; a part may include its own headers and those of the
parts it lists, nothing else. The build enforces the same borders (each library puts only its own
folder on the include path of what links it); this check also covers headers that a build
configuration never compiles, and it names the file and line.

Includes are written from the repository's root ("engine/tile_geometry.h") or, for a header
beside the includer, by its bare name. A path that climbs out of its folder ("../x.h") is refused
everywhere.

Usage: check_include_layers.py SOURCE_DIR
Exit status 0 when every include is allowed; 1 with one line per forbidden include.
"""
import os
import re
import sys

# Part -> the parts it may include. The host-free engine includes nothing of the host's
# interface; the plug-in nothing of the headless host; the headless host's records come first,
# then its callbacks, then its driver.
LAYERS = {
    "engine": [],
    "host_interface": [],
    "plugin": ["engine", "host_interface"],
    "plugin/property_list": ["plugin"],
    "host_pixel_services": ["engine", "host_interface"],
    "headless_host/state": ["engine", "host_interface"],
    "headless_host/callbacks": ["headless_host/state", "host_pixel_services", "engine", "host_interface"],
    "headless_host/driver": ["headless_host/callbacks", "headless_host/state", "host_pixel_services", "engine",
                             "host_interface"],
    "harness": ["headless_host/driver", "headless_host/state", "plugin", "engine", "host_interface"],
    "image_io": ["host_interface"],
    "renderer": ["image_io", "headless_host/driver", "headless_host/state", "engine", "host_interface"],
    "frame_renderer": ["host_pixel_services", "engine", "host_interface"],
    "frei0r": ["frame_renderer", "plugin", "engine", "host_interface"],
    "obs": ["frame_renderer", "engine", "host_interface"],
    "web": ["frei0r", "frame_renderer", "image_io", "engine", "host_interface"],
    "tools/contact_sheet": ["image_io"],
    "tools/plugin_digest": ["harness", "headless_host/driver", "headless_host/callbacks", "headless_host/state",
                            "plugin/property_list", "host_interface"],
}
# What tests and measures the parts may include any of them.
UNRESTRICTED = ["tests", "bench", "fuzz"]

SOURCE_SUFFIXES = (".cpp", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def part_of(path, parts):
    """The longest part whose folder holds path (a path from the root), or None."""
    best = None
    for part in parts:
        if path.startswith(part + "/") and (best is None or len(part) > len(best)):
            best = part
    return best


def forbidden_includes(source_dir, layers=LAYERS, unrestricted=UNRESTRICTED):
    """(file, line number, include, reason) for every include the layers do not allow."""
    parts = list(layers) + list(unrestricted)
    found = []
    for folder, subfolders, files in os.walk(source_dir):
        relative_folder = os.path.relpath(folder, source_dir)
        if relative_folder == ".":
            subfolders[:] = [s for s in subfolders if s != "build" and not s.startswith(".")]
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.normpath(os.path.join(relative_folder, name)).replace(os.sep, "/")
            owner = part_of(path, parts)
            if owner is None:
                found.append((path, 0, "", "is in no part of the layer table"))
                continue
            with open(os.path.join(source_dir, path), encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    included = match.group(1)
                    if ".." in included.split("/"):
                        found.append((path, number, included, "climbs out of its folder"))
                        continue
                    if "/" not in included or owner in unrestricted:
                        continue
                    target = part_of(included, parts)
                    if target is None:
                        found.append((path, number, included, "names no part of the layer table"))
                    elif target != owner and target not in layers[owner]:
                        found.append((path, number, included, f"{owner}/ may not include {target}/"))
    return found


def main(argv):
    if len(argv) != 2:
        print("usage: check_include_layers.py SOURCE_DIR", file=sys.stderr)
        return 2
    found = forbidden_includes(argv[1])
    for path, number, included, reason in found:
        print(f"{path}:{number}: #include \"{included}\": {reason}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
