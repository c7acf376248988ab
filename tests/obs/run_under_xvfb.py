#!/usr/bin/env python3
"""Runs a command on a virtual X display of its own and returns its exit status.

Usage: run_under_xvfb.py COMMAND [ARGUMENTS...]

Xvfb picks a free display number (-displayfd) and listens on no TCP port; it is stopped by its
process id when the command ends, whatever the command's outcome.
"""
import os
import subprocess
import sys


def main():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    try:
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            print("Xvfb did not start", file=sys.stderr)
            return 1
        environment = dict(os.environ, DISPLAY=":" + number)
        environment.pop("WAYLAND_DISPLAY", None)
        return subprocess.call(sys.argv[1:], env=environment)
    finally:
        xvfb.terminate()
        try:
            xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            xvfb.kill()
            xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
