#!/usr/bin/env python3
"""The real Kdenlive opens a project that uses the filter, with the filter and its description
installed into a prefix of the test's own, and sets the effect's parameters by the
description's names; the same project rendered by melt gives tesselon-render's frames byte for
byte. The project holds the values as Kdenlive writes them, six significant digits (30 degrees
is 0.0833333, Tile Size 10 % is 0.130435), and one keyframed value in its time syntax.

Without the description Kdenlive would still list the filter, but by MLT's numbered parameters
("0" to "6"), so the named parameters in its log show that it read ours.

Usage: kdenlive_project_test.py CMAKE BUILD_DIR TESSELON_RENDER FFMPEG MELT
"""
import os
import re
import shutil
import sys
import tempfile

from editor_frames import frame_differences, install, make_input, melt_frames, renderer_frames
from editor_projects import kdenlive_project
from editor_session import EditorSession

# Kdenlive's names and values as it stores them, and the renderer's options for the same settings.
PROPERTIES = {
    "Horizontal Scale": "00:00:00.000=0.9;00:00:00.160=1.2",  # frames 0 and 4 at 25 fps
    "Vertical Scale": "1.2",
    "Tile Size": "0.130435",
    "Rotation": "0.0833333",
    "Cut Tiles": "1",
    "Draft": "0",
    "Pixel Aspect": "0.5",
}
RENDERER_OPTIONS = ["--horizontal-scale", "0:80,4:140", "--vertical-scale", "140", "--tile-size", "10",
                    "--rotation", "30", "--cut-tiles", "--quality", "high", "--pixel-aspect", "1/1"]
LAST_FRAME = 4


def main():
    cmake, build, render, ffmpeg, melt = sys.argv[1:6]
    problems = []
    folder = tempfile.mkdtemp(prefix="tesselon-kdenlive-")
    try:
        prefix = os.path.join(folder, "prefix")
        install(cmake, build, prefix, "frei0r")
        module_folder = os.path.join(prefix, "lib", "frei0r-1")
        picture = os.path.join(folder, "input.png")
        make_input(ffmpeg, picture)
        project = os.path.join(folder, "project.kdenlive")
        with open(project, "w", encoding="utf-8") as out:
            out.write(kdenlive_project(picture, PROPERTIES))

        environment = {"XDG_DATA_DIRS": os.path.join(prefix, "share") + ":/usr/share", "FREI0R_PATH": module_folder}
        with EditorSession(os.path.join(folder, "session"), environment) as session:
            session.start([shutil.which("kdenlive"), project])
            expected = [r'"frei0r\.tesselon" : Setting parameter\s+"%s"\s+to\s+"%s"' % (re.escape(name), re.escape(value))
                        for name, value in PROPERTIES.items()]
            missing = session.wait_for(expected, 90)
            session.stop_program()
            if missing:
                problems.append("Kdenlive's log does not show it setting " + ", ".join(missing))
                problems.append("the log ends:\n" + session.log()[-3000:])

        frames_from_melt = melt_frames(melt, project, LAST_FRAME, module_folder, folder)
        rendered = renderer_frames(render, ffmpeg, picture, LAST_FRAME, RENDERER_OPTIONS, folder)
        problems += ["melt against tesselon-render: " + p for p in frame_differences(frames_from_melt, rendered,
                                                                                      LAST_FRAME)]
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    for problem in problems:
        print(problem, file=sys.stderr)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
