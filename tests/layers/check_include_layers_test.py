#!/usr/bin/env python3
"""The include check on small trees made for it: each forbidden include of the table below is
reported with its file, line and reason, and the allowed ones are not.

Usage: check_include_layers_test.py CHECKER
"""
import os
import sys
import tempfile
import types

# The checker run as a module of its own (its main runs only as a program).
checker = types.ModuleType("check_include_layers")
checker.__file__ = sys.argv[1]
sys.modules[checker.__name__] = checker
with open(sys.argv[1], encoding="utf-8") as source:
    exec(compile(source.read(), sys.argv[1], "exec"), checker.__dict__)

# (file, its include, the reason expected, or None where the include is allowed)
CASES = [
    ("engine/tile.h", "host_interface/pf_world.h", "engine/ may not include host_interface/"),
    ("plugin/render.cpp", "headless_host/driver/world.h", "plugin/ may not include headless_host/driver/"),
    ("headless_host/state/context.h", "headless_host/callbacks/suites.h",
     "headless_host/state/ may not include headless_host/callbacks/"),
    ("image_io/reader.cpp", "renderer/command/frame_loop.h", "image_io/ may not include renderer/"),
    ("plugin/entry.cpp", "../engine/tile.h", "climbs out of its folder"),
    ("frei0r/entry.cpp", "nowhere/x.h", "names no part of the layer table"),
    ("unlisted/x.cpp", None, "is in no part of the layer table"),
    ("plugin/entry.cpp", "engine/tile.h", None),
    ("headless_host/driver/host.cpp", "headless_host/callbacks/suites.h", None),
    ("plugin/property_list/generator.cpp", "plugin/plugin_identity.h", None),
    ("engine/kernels.cpp", "kernels_body.h", None),
    ("tests/engine/tile_test.cpp", "headless_host/driver/world.h", None),
]

failures = []
for path, included, reason in CASES:
    with tempfile.TemporaryDirectory() as tree:
        os.makedirs(os.path.join(tree, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(tree, path), "w") as source:
            source.write("#pragma once\n// a line before\n")
            if included is not None:
                source.write(f'#include "{included}"\n')
        found = checker.forbidden_includes(tree)
        expected = [] if reason is None else [(path, 3 if included else 0, included or "", reason)]
        if found != expected:
            failures.append(f"{path} including {included!r}: expected {expected}, found {found}")

# Several faults in one tree are all reported, each once.
with tempfile.TemporaryDirectory() as tree:
    for path, included in [("engine/a.h", "host_interface/b.h"), ("plugin/c.cpp", "headless_host/state/d.h")]:
        os.makedirs(os.path.join(tree, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(tree, path), "w") as source:
            source.write(f'#include "{included}"\n#include "{included}"\n')
    found = [(path, line) for path, line, _, _ in checker.forbidden_includes(tree)]
    if found != [("engine/a.h", 1), ("engine/a.h", 2), ("plugin/c.cpp", 1), ("plugin/c.cpp", 2)]:
        failures.append(f"a tree of two faulty files: found {found}")

for failure in failures:
    print(failure, file=sys.stderr)
sys.exit(1 if failures else 0)
