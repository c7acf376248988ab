#!/usr/bin/env python3
"""The real Kdenlive with the filter and its description installed into a prefix of the test's
own: it opens a project that uses the filter and sets the effect's parameters by the
description's names; values typed into its effect stack are saved as Kdenlive stores them (six
significant digits: 60 degrees as 0.166667, Tile Size 130.435 as 0.130435); and both the
project it opened and the project it saved, rendered by melt, give tesselon-render's frames
byte for byte.

Without the description Kdenlive would still list the filter, but by MLT's numbered parameters
("0" to "6"), so the named parameters in its log show that it read ours.

Usage: kdenlive_project_test.py CMAKE BUILD_DIR TESSELON_RENDER FFMPEG MELT
"""
import os
import re
import shutil
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

# The editors' helpers, shared with scripts/editor_screenshots.py.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "harness", "editors"))
from editor_frames import install, make_input, projects_against_renderer, run_editor_until_saved
from editor_layouts import KDENLIVE
from editor_projects import kdenlive_project
from editor_session import EditorSession, missing_programs

LAST_FRAME = 4
ATTEMPTS = 2
# The project as written, by Kdenlive's names, and the renderer's options for the same.
WRITTEN = {"Horizontal Scale": "0.9", "Vertical Scale": "1.2", "Tile Size": "0.3", "Rotation": "0.0833333",
           "Cut Tiles": "1", "Draft": "0", "Pixel Aspect": "0.5"}
WRITTEN_OPTIONS = ["--horizontal-scale", "80", "--vertical-scale", "140", "--tile-size", "17.8",
                   "--rotation", "30", "--cut-tiles", "--quality", "high"]
# What is typed into the effect stack (Rotation 60 degrees, Tile Size 10 %, Horizontal Scale
# 120 %) and Draft switched on, what Kdenlive then saves, and the renderer's options for it.
TYPED = {"Rotation": "60", "Tile Size": "130.435", "Horizontal Scale": "1100"}
SAVED = {"Horizontal Scale": 1.1, "Vertical Scale": 1.2, "Tile Size": 0.130435, "Rotation": 0.166667,
         "Cut Tiles": 1, "Draft": 1, "Pixel Aspect": 0.5}
SAVED_OPTIONS = ["--horizontal-scale", "120", "--vertical-scale", "140", "--tile-size", "10",
                 "--rotation", "60", "--cut-tiles", "--quality", "low"]


def saved_values(project):
    """The filter's values in a saved project, by name; an animated value's first key's value."""
    values = {}
    for element in ElementTree.parse(project).getroot().iter("filter"):
        properties = {p.get("name"): p.text or "" for p in element.iter("property")}
        if properties.get("mlt_service") == "frei0r.tesselon":
            for name in SAVED:
                values[name] = float(properties.get(name, "nan").split(";")[0].split("=")[-1])
    return values


def run_kdenlive(folder, environment, project):
    """Opens the project, types the values into the effect stack and saves; returns what failed."""
    with EditorSession(folder, environment) as session:
        session.start([shutil.which("kdenlive"), project])
        expected = [r'"frei0r\.tesselon" : Setting parameter\s+"%s"\s+to\s+"%s"' % (re.escape(name), re.escape(value))
                    for name, value in WRITTEN.items()]
        missing = session.wait_for(expected, 90)
        if missing:
            return ["Kdenlive's log does not show it setting " + ", ".join(missing),
                    "the log ends:\n" + session.log()[-3000:]]
        time.sleep(3)
        session.click(*KDENLIVE["clip"])
        session.click(*KDENLIVE["effect stack tab"])
        for name, text in TYPED.items():
            session.type_into(*KDENLIVE[name], text, clicks=2, commit_key="Return")
        session.click(*KDENLIVE["Draft"], settle=1.0)
        modified = os.path.getmtime(project)
        session.key("ctrl+s", settle=0)
        deadline = time.monotonic() + 20
        while os.path.getmtime(project) == modified and time.monotonic() < deadline:
            time.sleep(0.5)
        time.sleep(1)
    return []


def main():
    cmake, build, render, ffmpeg, melt = sys.argv[1:6]
    missing = missing_programs("kdenlive")
    if missing:
        sys.exit("not installed: " + ", ".join(missing) + " (bash scripts/install-deps.sh --tests)")
    problems = []
    folder = tempfile.mkdtemp(prefix="tesselon-kdenlive-")
    try:
        prefix = os.path.join(folder, "prefix")
        install(cmake, build, prefix, "frei0r")
        module_folder = os.path.join(prefix, "lib", "frei0r-1")
        picture = os.path.join(folder, "input.png")
        make_input(ffmpeg, picture)
        written = os.path.join(folder, "written.kdenlive")
        with open(written, "w", encoding="utf-8") as out:
            out.write(kdenlive_project(picture, WRITTEN))
        project = os.path.join(folder, "project.kdenlive")

        environment = {"XDG_DATA_DIRS": os.path.join(prefix, "share") + ":/usr/share", "FREI0R_PATH": module_folder}
        problems += run_editor_until_saved(
            "Kdenlive", ATTEMPTS,
            lambda attempt: run_kdenlive(os.path.join(folder, f"session{attempt}"), environment, project),
            written, project, SAVED, saved_values)
        problems += projects_against_renderer(
            melt, render, ffmpeg, picture, LAST_FRAME, module_folder, folder,
            (("written", written, WRITTEN_OPTIONS), ("saved", project, SAVED_OPTIONS)))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    for problem in problems:
        print(problem, file=sys.stderr)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
