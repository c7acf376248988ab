#!/usr/bin/env python3
"""The real Shotcut with the filter and its panel installed into a prefix of the test's own:
it picks up the panel (its log says 'added filter "Tesselon"') and opens a project that uses
the filter; values typed into the panel, in percent and degrees, and a checkbox clicked there
are saved as frei0r's numbers (120 % as 1.1, 30 degrees as 0.0833333, six significant digits);
and both the project it opened and the project it saved, rendered by melt, give
tesselon-render's frames byte for byte, keyframes included.

Usage: shotcut_panel_test.py CMAKE BUILD_DIR TESSELON_RENDER FFMPEG MELT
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
from editor_layouts import SHOTCUT
from editor_projects import shotcut_project
from editor_session import EditorSession, missing_programs
from shotcut_app import make_shotcut_app

LAST_FRAME = 4
ATTEMPTS = 2
# The project as written, with what the panel stores for Horizontal Scale 100 %, Vertical Scale
# keyframed from 80 % to 140 % over frames 0 to 4, Tile Size 10 % (its default), Rotation 0,
# Cut Tiles off, Draft off and square pixels; and the renderer's options for the same.
WRITTEN = {"0": "1", "1": "0=0.9;4=1.2", "2": "0.130435", "3": "0", "4": "0", "5": "0", "6": "0.5"}
WRITTEN_OPTIONS = ["--horizontal-scale", "100", "--vertical-scale", "0:80,4:140", "--tile-size", "10",
                   "--rotation", "0", "--no-cut-tiles", "--quality", "high"]
# Typed into the panel (Horizontal Scale 120 %, Rotation 30 degrees), Draft clicked on; what
# Shotcut then saves for the values it does not animate, and the renderer's options for it.
TYPED = {"Horizontal Scale": "120", "Rotation": "30"}
SAVED = {"0": 1.1, "2": 0.130435, "3": 0.0833333, "4": 0, "5": 1, "6": 0.5}
SAVED_OPTIONS = ["--horizontal-scale", "120", "--vertical-scale", "0:80,4:140", "--tile-size", "10",
                 "--rotation", "30", "--no-cut-tiles", "--quality", "low"]


def saved_values(project):
    values = {}
    for element in ElementTree.parse(project).getroot().iter("filter"):
        properties = {p.get("name"): p.text or "" for p in element.iter("property")}
        if properties.get("mlt_service") == "frei0r.tesselon":
            for name in SAVED:
                try:
                    values[name] = float(properties.get(name, "nan"))
                except ValueError:
                    values[name] = properties[name]
    return values


def run_shotcut(folder, module_folder, program, project):
    """Opens the project, types the values into the panel and saves; returns what failed."""
    with EditorSession(folder, {"FREI0R_PATH": module_folder}) as session:
        session.start([program, project])
        expected = [r'added filter "Tesselon"', r'<MainWindow::open> "%s"' % re.escape(project)]
        missing = session.wait_for(expected, 60)
        if missing:
            return ["Shotcut's log does not show " + ", ".join(missing), "the log ends:\n" + session.log()[-3000:]]
        time.sleep(3)
        session.click(*SHOTCUT["clip"])
        session.click(*SHOTCUT["filters tab"])
        for name, text in TYPED.items():
            session.type_into(*SHOTCUT[name], text, clicks=3, commit_key="Tab")
        session.click(*SHOTCUT["Draft"], settle=1.0)
        modified = os.path.getmtime(project)
        session.key("ctrl+s", settle=0)
        deadline = time.monotonic() + 20
        while os.path.getmtime(project) == modified and time.monotonic() < deadline:
            time.sleep(0.5)
        time.sleep(1)
        session.stop_program()
        # The panel's own files load without QML errors or warnings.
        return ["Shotcut: " + line for line in session.log().splitlines()
                if "filters/tesselon/" in line and "reading filter metadata" not in line]


def main():
    cmake, build, render, ffmpeg, melt = sys.argv[1:6]
    missing = missing_programs("shotcut")
    if missing:
        sys.exit("not installed: " + ", ".join(missing) + " (bash scripts/install-deps.sh --tests)")
    problems = []
    folder = tempfile.mkdtemp(prefix="tesselon-shotcut-")
    try:
        prefix = os.path.join(folder, "prefix")
        install(cmake, build, prefix, "frei0r", "shotcut")
        module_folder = os.path.join(prefix, "lib", "frei0r-1")
        program = make_shotcut_app(os.path.join(folder, "app"), prefix)
        picture = os.path.join(folder, "input.png")
        make_input(ffmpeg, picture)
        written = os.path.join(folder, "written.mlt")
        with open(written, "w", encoding="utf-8") as out:
            out.write(shotcut_project(picture, WRITTEN))
        project = os.path.join(folder, "project.mlt")

        problems += run_editor_until_saved(
            "Shotcut", ATTEMPTS,
            lambda attempt: run_shotcut(os.path.join(folder, f"session{attempt}"), module_folder, program, project),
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
