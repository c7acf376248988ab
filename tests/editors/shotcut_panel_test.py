#!/usr/bin/env python3
"""The real Shotcut picks up the filter's panel from an installed prefix (its log says
'added filter "Tesselon"') and opens a project that uses the filter; the project, with the
property values the panel writes (frei0r's numbered properties, six significant digits),
rendered by melt gives tesselon-render's frames byte for byte.

Usage: shotcut_panel_test.py CMAKE BUILD_DIR TESSELON_RENDER FFMPEG MELT
"""
import os
import re
import shutil
import sys
import tempfile

from editor_frames import frame_differences, install, make_input, melt_frames, renderer_frames
from editor_projects import shotcut_project
from editor_session import EditorSession
from shotcut_app import make_shotcut_app

# What the panel stores for Horizontal Scale 120 %, Vertical Scale 80 %, Tile Size 10 % (its
# default), Rotation keyframed from 30 to 90 degrees over frames 0 to 4, Cut Tiles off, Draft
# on and square pixels, and the renderer's options for the same.
PROPERTIES = {"0": "1.1", "1": "0.9", "2": "0.130435", "3": "0=0.0833333;4=0.25", "4": "0", "5": "1", "6": "0.5"}
RENDERER_OPTIONS = ["--horizontal-scale", "120", "--vertical-scale", "80", "--tile-size", "10",
                    "--rotation", "0:30,4:90", "--no-cut-tiles", "--quality", "low", "--pixel-aspect", "1/1"]
LAST_FRAME = 4


def main():
    cmake, build, render, ffmpeg, melt = sys.argv[1:6]
    problems = []
    folder = tempfile.mkdtemp(prefix="tesselon-shotcut-")
    try:
        prefix = os.path.join(folder, "prefix")
        install(cmake, build, prefix, "frei0r", "shotcut")
        module_folder = os.path.join(prefix, "lib", "frei0r-1")
        program = make_shotcut_app(os.path.join(folder, "app"), prefix)
        picture = os.path.join(folder, "input.png")
        make_input(ffmpeg, picture)
        project = os.path.join(folder, "project.mlt")
        with open(project, "w", encoding="utf-8") as out:
            out.write(shotcut_project(picture, PROPERTIES))

        with EditorSession(os.path.join(folder, "session"), {"FREI0R_PATH": module_folder}) as session:
            session.start([program, project])
            expected = [r'added filter "Tesselon"', r'<MainWindow::open> "%s"' % re.escape(project)]
            missing = session.wait_for(expected, 60)
            session.stop_program()
            if missing:
                problems.append("Shotcut's log does not show " + ", ".join(missing))
                problems.append("the log ends:\n" + session.log()[-3000:])
            panel_warnings = [line for line in session.log().splitlines()
                              if "filters/tesselon/" in line and "reading filter metadata" not in line]
            problems += ["Shotcut: " + line for line in panel_warnings]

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
