#!/usr/bin/env python3
"""The compiler keeps the layers: a library's users find the headers of the parts it links and no
others. For each library named on the command line with its include directories (as CMake hands
them to what links it), one header of every part of the layer table is preprocessed with only
those directories; it must be found exactly where the table lets that part include it (its own
folder, with the folders inside it, and the parts it lists).

Usage: compiler_include_borders_test.py CHECKER SOURCE_DIR COMPILER PART=DIR:DIR... ...
"""
import os
import shutil
import subprocess
import sys
import tempfile
import types

checker_path, source_dir, compiler = sys.argv[1:4]
libraries = [argument.split("=", 1) for argument in sys.argv[4:]]

# The layer table, from the include check run as a module of its own.
checker = types.ModuleType("check_include_layers")
checker.__file__ = checker_path
with open(checker_path, encoding="utf-8") as source:
    exec(compile(source.read(), checker_path, "exec"), checker.__dict__)
layers = checker.LAYERS


def some_header(part):
    """A header of the part, as written in an include (from a folder inside it that is no part of
    its own where the part's folder holds none), or None."""
    for folder, subfolders, names in sorted(os.walk(os.path.join(source_dir, part))):
        relative = os.path.relpath(folder, source_dir).replace(os.sep, "/")
        if relative != part and relative in layers:
            continue
        headers = sorted(name for name in names if name.endswith(".h"))
        if headers:
            return f"{relative}/{headers[0]}"
    return None


def found(include_dirs, header):
    """Whether the preprocessor finds header with only include_dirs; any other failure stops."""
    source = os.path.join(work, "includes_one.cpp")
    with open(source, "w", encoding="utf-8") as out:
        out.write(f'#include "{header}"\n')
    command = [compiler, "-std=c++20", "-E", source, "-o", os.path.join(work, "includes_one.ii")]
    command += ["-I" + folder for folder in include_dirs]
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if result.returncode == 0:
        return True
    if f"{header}: No such file or directory" in result.stderr:
        return False
    sys.exit(f"preprocessing {header} failed otherwise:\n{result.stderr}")


work = tempfile.mkdtemp(prefix="tesselon-include-borders-")
failures = []
checked = 0
try:
    for part, folders in libraries:
        include_dirs = [folder for folder in folders.split(":") if folder]
        for other in layers:
            header = some_header(other)
            if header is None:
                continue
            allowed = other == part or other.startswith(part + "/") or other in layers[part]
            if found(include_dirs, header) != allowed:
                failures.append(f"{part}: #include \"{header}\" is {'refused' if allowed else 'found'}, "
                                f"the layer table {'allows' if allowed else 'forbids'} it")
            checked += 1
finally:
    shutil.rmtree(work, ignore_errors=True)

for failure in failures:
    print(failure)
print(f"{checked} includes checked, {len(failures)} differ from the layer table")
sys.exit(1 if failures else 0)
