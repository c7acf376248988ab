#!/usr/bin/env python3
"""Screenshots of the filter's panels in the real Kdenlive and Shotcut, for docs/editors.md.

Each editor runs on a virtual X display of its own (as in tests/editors/), with the built filter,
its Kdenlive description and its Shotcut panel installed into a scratch prefix, and opens a
project whose clip carries the filter. The script clicks the clip and the tab that shows its
effects, and saves the part of the screen with the panel and the monitor as a JPEG in docs/.
The clicks are at the places where Kdenlive 22.12 and Shotcut 22.12 put the clip and the tab
(harness/editors/editor_layouts.py); look at the pictures after a run.

Usage: editor_screenshots.py [BUILD_DIR]   (default build/release)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE, "harness", "editors"))

from editor_frames import install  # noqa: E402
from editor_layouts import KDENLIVE, SHOTCUT  # noqa: E402
from editor_projects import kdenlive_project, shotcut_project  # noqa: E402
from editor_session import EditorSession, missing_programs  # noqa: E402
from shotcut_app import make_shotcut_app  # noqa: E402

SIZE = (640, 360)
# Horizontal Scale 80 %, Vertical Scale 140 %, Tile Size 17.8 %, Rotation 30 degrees, Cut Tiles on.
KDENLIVE_VALUES = {"Horizontal Scale": "0.9", "Vertical Scale": "1.2", "Tile Size": "0.3", "Rotation": "0.0833333",
                   "Cut Tiles": "1", "Draft": "0", "Pixel Aspect": "0.5"}
SHOTCUT_VALUES = {"0": "0.9", "1": "1.2", "2": "0.3", "3": "0.0833333", "4": "1", "5": "0", "6": "0.5"}


def picture(folder):
    path = os.path.join(folder, "input.png")
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                    "testsrc2=size=%dx%d" % SIZE, "-frames:v", "1", "-pix_fmt", "rgba", path], check=True)
    return path


def kdenlive(folder, prefix, still, output):
    project = os.path.join(folder, "project.kdenlive")
    with open(project, "w", encoding="utf-8") as out:
        out.write(kdenlive_project(still, KDENLIVE_VALUES, size=SIZE))
    environment = {"XDG_DATA_DIRS": os.path.join(prefix, "share") + ":/usr/share",
                   "FREI0R_PATH": os.path.join(prefix, "lib", "frei0r-1")}
    with EditorSession(os.path.join(folder, "kdenlive"), environment) as session:
        session.start([shutil.which("kdenlive"), project])
        if session.wait_for([r'Setting parameter\s+"Pixel Aspect"'], 90):
            sys.exit("Kdenlive did not open the project:\n" + session.log()[-2000:])
        time.sleep(3)
        session.click(*KDENLIVE["clip"])
        session.click(*KDENLIVE["effect stack tab"])
        time.sleep(2)
        session.screenshot(output, crop=KDENLIVE["panel crop"])


def shotcut(folder, prefix, still, output):
    program = make_shotcut_app(os.path.join(folder, "app"), prefix)
    project = os.path.join(folder, "project.mlt")
    with open(project, "w", encoding="utf-8") as out:
        out.write(shotcut_project(still, SHOTCUT_VALUES, size=SIZE))
    with EditorSession(os.path.join(folder, "shotcut"), {"FREI0R_PATH": os.path.join(prefix, "lib", "frei0r-1")}) as session:
        session.start([program, project])
        if session.wait_for([r'added filter "Tesselon"', r"<MainWindow::open> \"/"], 60):
            sys.exit("Shotcut did not open the project:\n" + session.log()[-2000:])
        time.sleep(5)
        session.click(*SHOTCUT["clip"])
        session.click(*SHOTCUT["filters tab"])
        time.sleep(2)
        session.screenshot(output, crop=SHOTCUT["panel crop"])


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, "build", "release")
    missing = missing_programs("kdenlive", "shotcut")
    if missing:
        sys.exit("not installed: " + ", ".join(missing) + " (bash scripts/install-deps.sh --tests)")
    folder = tempfile.mkdtemp(prefix="tesselon-screenshots-")
    try:
        prefix = os.path.join(folder, "prefix")
        install("cmake", build, prefix, "frei0r", "shotcut")
        still = picture(folder)
        kdenlive(folder, prefix, still, os.path.join(SOURCE, "docs", "kdenlive-panel.jpg"))
        shotcut(folder, prefix, still, os.path.join(SOURCE, "docs", "shotcut-panel.jpg"))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("docs/kdenlive-panel.jpg and docs/shotcut-panel.jpg")


if __name__ == "__main__":
    main()
