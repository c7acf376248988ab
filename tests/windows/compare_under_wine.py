#!/usr/bin/python3
"""Runs the digest driver on the Linux plug-in and, under Wine, on the Windows plug-in, and
requires the two outputs to be identical, byte for byte.

Usage: compare_under_wine.py NATIVE_DRIVER NATIVE_PLUGIN WINDOWS_DRIVER WINDOWS_PLUGIN WINE WINEPREFIX

Both drivers must also succeed (exit status 0: every command of the plug-in returned no error).
The Wine prefix is created on first use, which takes a while; later runs reuse it.
"""
import difflib
import os
import subprocess
import sys


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def run(command, **kwargs):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)
    if result.returncode != 0:
        fail("%s exited with %d\n--- stdout\n%s--- stderr\n%s" % (
            " ".join(command), result.returncode, result.stdout.decode(errors="replace"),
            result.stderr.decode(errors="replace")))
    return result.stdout


def main(argv):
    if len(argv) != 7:
        fail(__doc__)
    native_driver, native_plugin, windows_driver, windows_plugin, wine, prefix = argv[1:]
    for path in (windows_driver, windows_plugin):
        if not os.path.isfile(path):
            fail("missing %s: build the Windows preset first (make test-windows)" % path)

    native = run([native_driver, native_plugin])

    os.makedirs(prefix, exist_ok=True)
    env = dict(os.environ)
    env["WINEPREFIX"] = prefix
    env["WINEDEBUG"] = "-all"
    # No Mono or Gecko installers when the prefix is made: a console program needs neither.
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml="
    # The plug-in is named relative to the working directory, a path that Wine need not map.
    windows = run([wine, os.path.abspath(windows_driver), os.path.basename(windows_plugin)],
                  cwd=os.path.dirname(os.path.abspath(windows_plugin)), env=env)

    if native != windows:
        diff = difflib.unified_diff(native.decode(errors="replace").splitlines(),
                                    windows.decode(errors="replace").splitlines(),
                                    "native", "wine", lineterm="")
        fail("the outputs differ (a Windows build older than the sources also shows here: "
             "make test-windows rebuilds it):\n" + "\n".join(diff))
    print(native.decode(), end="")
    print("identical: %d lines" % native.count(b"\n"))


if __name__ == "__main__":
    main(sys.argv)
