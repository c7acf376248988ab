#!/usr/bin/env python3
"""A picture of OBS with the filter's properties, for docs/obs.md.

Usage: obs_screenshot.py BUILD_FOLDER OUTPUT.jpg

OBS runs as in the tests (harness/obs/obs_program.py: its own HOME and configuration, a virtual
display, network and PID namespaces of its own, so root is needed) with a movie of ffmpeg's
testsrc2 and the filter on it; obs-websocket opens the source's filters window, and ffmpeg grabs
the display.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
sys.path.insert(0, os.path.join(SOURCE, "harness", "obs"))
from obs_program import ObsError, ObsProgram, run_in_namespaces  # noqa: E402

SCREEN = "1280x800"
SETTINGS = {"tile-size": 14.0, "rotation": 20.0, "horizontal-scale": 85.0, "vertical-scale": 85.0,
            "draft-when-late": False}


def inside(build, output):
    folder = tempfile.mkdtemp(prefix="tesselon-obs-shot-")
    program = None
    try:
        movie = os.path.join(folder, "movie.mkv")
        subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30",
                        "-t", "10", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", movie],
                       check=True)
        program = ObsProgram(build, os.path.join(folder, "obs"), movie, 1280, 720, 30, SETTINGS, screen=SCREEN)
        client = program.start()
        time.sleep(3.0)
        client.request("OpenInputFiltersDialog", {"inputName": "Movie"})
        time.sleep(4.0)
        grabbed = os.path.join(folder, "screen.jpg")
        subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-f", "x11grab", "-video_size", SCREEN, "-i",
                        program.environment["DISPLAY"], "-frames:v", "1", "-q:v", "3", grabbed],
                       check=True, env=program.environment)
        shutil.copyfile(grabbed, output)
        print(f"wrote {output}")
        return 0
    except ObsError as error:
        print(error, file=sys.stderr)
        return 1
    finally:
        if program is not None:
            program.close()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--inside":
        return inside(sys.argv[2], sys.argv[3])
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    return run_in_namespaces(__file__, [os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])])


if __name__ == "__main__":
    sys.exit(main())
