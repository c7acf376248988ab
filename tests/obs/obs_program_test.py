#!/usr/bin/env python3
"""The real obs program with the filter, against tesselon-render.

Usage: obs_program_test.py BUILD_FOLDER TESSELON_RENDER FFMPEG

OBS runs under Xvfb with a HOME and configuration of the test's own: a scene collection with a
media source (a movie ffmpeg made) and the filter on it, the module loaded from the user plug-in
folder. Through obs-websocket the test sets the filter's values (SetSourceFilterSettings), takes
a screenshot of the scene (GetSourceScreenshot) and makes a lossless recording (Ut Video); both
are compared with the renderer's render of the movie's frame with the same values. OBS is then
stopped with SIGINT, and the scene collection it saves holds the values.

obs-websocket listens on every address, so the test runs in a network namespace of its own
(unshare --net), where only its loopback exists, and in a PID namespace, so that nothing it
starts outlives it; each process is stopped by its PID. Without root or unshare it is skipped
(exit 77).
"""
import base64
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The OBS program's setup, shared with scripts/bench-obs.py and scripts/obs_screenshot.py.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "harness", "obs"))
from obs_program import ObsError, ObsProgram, run_in_namespaces

WIDTH, HEIGHT = 320, 176  # multiples of 8: OBS's output writes every row and column of them
# Values the test sets through the websocket, and the renderer's options for them.
VALUES = {"tile-size": 21.5, "rotation": 25.0, "horizontal-scale": -70.0, "cut-tiles": True, "draft-when-late": False}
RENDERER_OPTIONS = ["--tile-size=21.5", "--rotation=25", "--horizontal-scale=-70", "--cut-tiles"]


def fail(message):
    print("FAILED: " + message, file=sys.stderr)
    sys.exit(1)


def run(command, **options):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **options)
    if result.returncode != 0:
        fail(" ".join(command) + ": " + result.stderr.decode(errors="replace"))
    return result.stdout


def picture():
    """An opaque RGBA picture with detail in every channel."""
    pixels = bytearray(WIDTH * HEIGHT * 4)
    for y in range(HEIGHT):
        for x in range(WIDTH):
            i = (y * WIDTH + x) * 4
            pixels[i] = x * 255 // (WIDTH - 1)
            pixels[i + 1] = 220 if (x // 9 + y // 9) % 2 else 30
            pixels[i + 2] = ((x * 2654435761) ^ (y * 40503 + 12345)) >> 13 & 0xFF
            pixels[i + 3] = 255
    return bytes(pixels)


def rgba_of(ffmpeg, path, frame_filter="select=eq(n\\,0)"):
    """One frame of an image or movie as raw RGBA, decoded by ffmpeg."""
    return run([ffmpeg, "-v", "error", "-nostdin", "-i", path, "-vf", frame_filter, "-frames:v", "1",
                "-f", "rawvideo", "-pix_fmt", "rgba", "-"])


def compare(name, got, want):
    """Opaque pixels of want must be got's exactly; where want is transparent, got is too, or
    shows the black behind the scene (the screenshot has no alpha of its own to speak of; the
    program's output keeps alpha, and colour where it is 0). Returns a description of the
    difference, or None."""
    if len(got) != len(want):
        return f"{name}: {len(got)} bytes instead of {len(want)}"
    differing = 0
    first = None
    opaque = 0
    for i in range(0, len(want), 4):
        alpha = want[i + 3]
        if alpha == 255:
            opaque += 1
            same = got[i:i + 3] == want[i:i + 3]
        elif alpha == 0:
            same = got[i + 3] == 0 or got[i:i + 3] == b"\0\0\0"
        else:
            continue
        if not same:
            differing += 1
            if first is None:
                first = (i // 4 % WIDTH, i // 4 // WIDTH, tuple(got[i:i + 4]), tuple(want[i:i + 4]))
    if opaque < WIDTH * HEIGHT // 2:
        return f"{name}: only {opaque} opaque pixels to compare"
    if differing:
        return f"{name}: {differing} pixels differ, the first at {first[:2]}: {first[2]} instead of {first[3]}"
    return None


def inside(build, renderer, ffmpeg):
    folder = tempfile.mkdtemp(prefix="tesselon-obs-")
    program = None
    try:
        frame = picture()
        with open(os.path.join(folder, "frame.rgba"), "wb") as f:
            f.write(frame)
        movie = os.path.join(folder, "movie.mkv")
        run([ffmpeg, "-v", "error", "-nostdin", "-f", "rawvideo", "-pix_fmt", "rgba", "-s", f"{WIDTH}x{HEIGHT}",
             "-r", "30", "-stream_loop", "59", "-i", os.path.join(folder, "frame.rgba"), "-c:v", "png", movie])
        expected = run([renderer, "-", "--raw", f"{WIDTH}x{HEIGHT}", "--depth", "8", "-o", "-"] + RENDERER_OPTIONS,
                       input=frame)
        program = ObsProgram(build, os.path.join(folder, "obs"), movie, WIDTH, HEIGHT, 30, {"draft-when-late": False})
        client = program.start()
        if "tesselon-obs" not in program.log():
            fail("OBS's log does not name the module")
        client.request("SetSourceFilterSettings", {"sourceName": "Movie", "filterName": "Tesselon",
                                                   "filterSettings": VALUES, "overlay": True})
        settings = client.request("GetSourceFilter", {"sourceName": "Movie", "filterName": "Tesselon"})
        if settings.get("filterKind") != "tesselon_filter":
            fail(f"the filter is not the module's: {settings}")
        # The scene shows the new values once OBS has drawn a frame with them, which on a busy
        # machine can take a while: screenshots until one is the renderer's pixels, or a minute.
        png = os.path.join(folder, "screenshot.png")
        deadline = time.monotonic() + 60
        while True:
            shot = client.request("GetSourceScreenshot", {"sourceName": "Scene", "imageFormat": "png"})["imageData"]
            with open(png, "wb") as f:
                f.write(base64.b64decode(shot.split(",", 1)[1]))
            problem = compare("screenshot", rgba_of(ffmpeg, png), expected)
            if problem is None or time.monotonic() > deadline:
                break
            time.sleep(0.5)
        problems = [problem]

        # Recorded until the recording holds two seconds of frames (frame 20 is read below),
        # however slowly OBS encodes them here.
        client.request("StartRecord")
        deadline = time.monotonic() + 120
        while (client.request("GetRecordStatus").get("outputDuration", 0) < 2000
               and time.monotonic() < deadline):
            time.sleep(0.2)
        output = client.request("StopRecord").get("outputPath", "")
        for _ in range(50):
            if output and os.path.exists(output) and os.path.getsize(output) > 0:
                break
            time.sleep(0.2)
        if not output or not os.path.exists(output):
            names = os.listdir(program.recordings)
            output = os.path.join(program.recordings, names[0]) if names else ""
        if not output:
            fail("no recording")
        problems.append(compare("recording", rgba_of(ffmpeg, output, "select=eq(n\\,20)"), expected))

        status = program.quit()
        # OBS 29 now and then crashes in its Qt window code after SIGINT has started its orderly
        # shutdown (a backtrace of such a core shows only Qt frames on the main thread); what it
        # saved by then is checked below. Any other status, or a crash before the shutdown, fails.
        shutting_down = "==== Shutting down" in program.log()
        if status == -signal.SIGSEGV and shutting_down:
            print("note: OBS crashed in its own window code during its shutdown (status -11)")
        elif status != 0:
            problems.append(f"OBS ended with status {status} after SIGINT")
        elif not shutting_down:
            problems.append("OBS's log does not show its shutdown after SIGINT")
        with open(program.collection) as f:
            saved = json.load(f)
        filters = [f for s in saved["sources"] for f in s.get("filters", []) if f["id"] == "tesselon_filter"]
        if not filters or any(filters[0]["settings"].get(k) != v for k, v in VALUES.items()):
            problems.append(f"the saved scene collection does not hold the values: {filters}")
        problems = [p for p in problems if p]
        if problems:
            fail("\n".join(problems) + "\nOBS's log (end):\n" + program.log()[-3000:])
        print("obs: screenshot and recording are the renderer's pixels; the values were saved")
        return 0
    except ObsError as error:
        fail(str(error))
    finally:
        if program is not None:
            program.close()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--inside":
        return inside(*sys.argv[2:])
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        return run_in_namespaces(__file__, [os.path.realpath(a) for a in sys.argv[1:]])
    except ObsError as error:
        fail(str(error))


if __name__ == "__main__":
    sys.exit(main())
