#!/usr/bin/env python3
"""The OBS filter's speed, live (make bench-obs).

Usage: bench-obs.py BUILD_FOLDER

1. The filter's own time per frame (tesselon-obs-filter-timing: its filter_video callback in a
   process running libobs) at 1280x720 and 1920x1080, draft and full quality, on all the threads
   this process may use and on 4, for RGBA frames and for I420 (a movie's or a camera's, converted
   to RGBA and back), beside the frame renderer alone on the same frames
   (tesselon-frame-timing), measured one after the other in the same run.
2. OBS's own counts over a 10 s recording at 1920x1080 and 60 frames a second of a 1080p H.264
   movie (I420 frames): frames rendered and frames missed for rendering lag, frames encoded and
   skipped for encoding lag (obs-websocket's GetStats before and after), without the filter and
   with it (draft and full, on 4 threads and on all, each frame as chosen; and full quality with
   draft-when-late on, as the filter starts, which falls back to drafts and to renders behind).

The OBS runs are in network and PID namespaces of their own (root and unshare needed), each
process stopped by its PID. Prints a Markdown table for docs/performance.md.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
sys.path.insert(0, os.path.join(SOURCE, "harness", "obs"))
from obs_program import ObsError, ObsProgram, run_in_namespaces  # noqa: E402

SIZES = ((1280, 720), (1920, 1080))
FRAMES = 60
RECORD_SECONDS = 10
# The live runs: the filter's settings (None: no filter).
LIVE = (("without the filter", None),
        ("draft, 4 threads", {"draft": True, "threads": 4}),
        ("draft, all threads", {"draft": True, "threads": 0}),
        ("full, 4 threads", {"draft": False, "threads": 4}),
        ("full, all threads", {"draft": False, "threads": 0}),
        ("full, 4 threads, draft when late (the default)", {"draft": False, "threads": 4, "draft-when-late": True}))


def threads_here():
    return len(os.sched_getaffinity(0))


def median_of(output):
    match = re.search(r"median ([0-9.]+) ms", output)
    if match:
        return float(match.group(1))
    values = sorted(float(v) for v in output.split())
    return values[len(values) // 2]


def own_times(build):
    """The filter's time per frame beside the frame renderer's, under a virtual display."""
    filter_timing = os.path.join(build, "bench", "tesselon-obs-filter-timing")
    frame_timing = os.path.join(build, "bench", "tesselon-frame-timing")
    runner = os.path.join(SOURCE, "tests", "obs", "run_under_xvfb.py")
    rows = []
    for width, height in SIZES:
        for quality in ("draft", "full"):
            for threads in (0, 4):
                shown_threads = threads or threads_here()
                renderer = subprocess.run([frame_timing, str(width), str(height), str(shown_threads),
                                           "1" if quality == "draft" else "0", "1", str(FRAMES)],
                                          check=True, capture_output=True, text=True).stdout
                row = [f"{width}x{height}", quality, str(shown_threads), f"{median_of(renderer):.1f}"]
                for frame_format in ("rgba", "i420"):
                    out = subprocess.run([sys.executable, runner, filter_timing, str(width), str(height), frame_format,
                                          quality, str(threads), str(FRAMES)],
                                         check=True, capture_output=True, text=True).stdout
                    row.append(f"{median_of(out):.1f}")
                rows.append(row)
                print("| " + " | ".join(row) + " |", flush=True)
    return rows


def live(build):
    """OBS's counts with and without the filter, inside the namespaces."""
    folder = tempfile.mkdtemp(prefix="tesselon-bench-obs-")
    try:
        movie = os.path.join(folder, "movie.mkv")
        subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-f", "lavfi", "-i",
                        "testsrc2=size=1920x1080:rate=60", "-t", "12", "-c:v", "libx264", "-preset", "ultrafast",
                        "-pix_fmt", "yuv420p", movie], check=True)
        print("| OBS at 1920x1080, 60 fps, 10 s | rendered | missed (rendering lag) | encoded | skipped (encoding lag) |")
        print("|---|---|---|---|---|", flush=True)
        for index, (name, settings) in enumerate(LIVE):
            filter_settings = None if settings is None else dict({"draft-when-late": False}, **settings)
            program = ObsProgram(build, os.path.join(folder, f"run{index}"), movie, 1920, 1080, 60, filter_settings)
            try:
                client = program.start()
                time.sleep(3.0)  # the movie playing, the filter's first frames behind it
                before = client.request("GetStats")
                client.request("StartRecord")
                time.sleep(RECORD_SECONDS)
                client.request("StopRecord")
                after = client.request("GetStats")
                counts = [after[key] - before[key] for key in
                          ("renderTotalFrames", "renderSkippedFrames", "outputTotalFrames", "outputSkippedFrames")]
                print(f"| {name} | " + " | ".join(str(c) for c in counts) + " |", flush=True)
            finally:
                program.close()
            shutil.rmtree(os.path.join(folder, f"run{index}", "home", ".config", "recordings"), ignore_errors=True)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--inside":
        try:
            return live(sys.argv[2])
        except ObsError as error:
            print(error, file=sys.stderr)
            return 1
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = os.path.realpath(sys.argv[1])
    print(f"{time.strftime('%Y-%m-%d', time.gmtime())}, {threads_here()} threads, load average "
          f"{os.getloadavg()[0]:.1f}: python3 scripts/bench-obs.py {sys.argv[1]}\n")
    print("| frame | quality | threads | frame renderer, ms | filter on RGBA, ms | filter on I420, ms |")
    print("|---|---|---|---|---|---|", flush=True)
    own_times(build)
    print()
    return run_in_namespaces(__file__, [build])


if __name__ == "__main__":
    sys.exit(main())
