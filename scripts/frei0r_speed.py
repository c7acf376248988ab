#!/usr/bin/env python3
"""The frei0r filter's speed in the real ffmpeg, side by side with ffmpeg's own rotate filter.

Runs, in one run and on the same thread count, the pipeline

    ffmpeg -f lavfi -i testsrc2=size=1920x1080 -vf format=rgba[,FILTER] -f null -

without a filter, with ffmpeg's rotate filter (bilinear) and with the Tesselon frei0r filter
in draft and in full quality (on the frame path the processor chooses, and on the per-pixel
path, TESSELON_FRAME_PATH=scalar, for comparison), round after round so that a change in the machine's load falls
on all of them alike, once on all of the machine's cores and once with ffmpeg held to one core
(taskset), where the threads of both filters share it and the ratio is one of work done. A
filter's time per frame is its pipeline's time less the pipeline's without a filter, divided
by the frames; the fastest round of each counts. Prints the times and each filter's ratio to
rotate's time per frame, against the targets: draft at most 0.7 x rotate on all cores and
1.2 x on one, full quality at most 1.4 x on all cores and 2.5 x on one.

With INPUT set to a picture file, the pipelines take that picture in place of testsrc2, read and
scaled to 1920 x 1080 RGBA once and then repeated from memory, so that it costs nothing per
frame: scripts/bench-photographs.sh makes photographs for it.

Usage: scripts/frei0r_speed.py [BUILD_DIR]   (default build/release; the module is BUILD_DIR/frei0r)
Environment: FRAMES (default 120; a quarter of them on one core), ROUNDS (default 5), INPUT.
"""
import os
import subprocess
import sys
import time

FRAMES = int(os.environ.get("FRAMES", "120"))
ROUNDS = int(os.environ.get("ROUNDS", "5"))
THREADS = os.cpu_count() or 1
ROTATION_TURNS = 1 / 12  # 30 degrees for both filters


def tesselon(draft):
    # Horizontal and Vertical Scale 120 %, Tile Size 10 %, Rotation 30 degrees, Cut Tiles on
    # (tiles overlap their neighbours), square pixels.
    params = f"1.1|1.1|{3 / 23!r}|{ROTATION_TURNS!r}|y|{'y' if draft else 'n'}|0.5"
    return f"frei0r=filter_name=tesselon:filter_params={params}"


def chosen_frame_path():
    """The frame path the filter takes, as frame_renderer/frame_path.cpp chooses it."""
    flags = set()
    try:
        with open("/proc/cpuinfo") as cpuinfo:
            for line in cpuinfo:
                if line.startswith("flags"):
                    flags = set(line.split(":", 1)[1].split())
                    break
    except OSError:
        pass
    supported = ["scalar", "sse2"] + (["avx2"] if "avx2" in flags else []) + \
        (["avx512"] if {"avx512f", "avx512bw"} <= flags else [])
    asked = os.environ.get("TESSELON_FRAME_PATH")
    return asked if asked in supported else supported[-1]


# (name, filter graph, TESSELON_FRAME_PATH for the run or None for the filter's own choice)
PIPELINES = [
    ("no filter", None, None),
    ("rotate (bilinear)", "rotate=a=PI/6:bilinear=1", None),
    ("tesselon draft", tesselon(True), None),
    ("tesselon full quality", tesselon(False), None),
    ("tesselon draft, per-pixel", tesselon(True), "scalar"),
    ("tesselon full, per-pixel", tesselon(False), "scalar"),
]

# (filter, on one core, largest ratio to rotate)
TARGETS = {("tesselon draft", False): 0.7, ("tesselon draft", True): 1.2, ("tesselon full quality", False): 1.4,
           ("tesselon full quality", True): 2.5}

# The pipelines' input: ffmpeg's testsrc2, or the picture of INPUT.
SOURCE = ["-f", "lavfi", "-i", "testsrc2=size=1920x1080"]


def looped_picture(picture):
    """The picture read once, scaled to 1920 x 1080 RGBA and repeated from memory as every frame."""
    path = os.path.abspath(picture).replace("\\", "\\\\").replace("'", "\\'")
    return ["-f", "lavfi", "-i", f"movie='{path}',scale=1920:1080,format=rgba,loop=loop=-1:size=1:start=0"]


def seconds(filter_graph, frame_path, one_core, frames):
    graph = "format=rgba" + ("," + filter_graph if filter_graph else "")
    command = (["taskset", "-c", str(min(os.sched_getaffinity(0)))] if one_core else []) + ["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-filter_threads", str(THREADS),
               *SOURCE, "-frames:v", str(frames), "-vf", graph,
               "-f", "null", "-"]
    env = dict(os.environ)
    if frame_path:
        env["TESSELON_FRAME_PATH"] = frame_path
    start = time.perf_counter()
    subprocess.run(command, check=True, env=env)
    return time.perf_counter() - start


def main():
    global SOURCE
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    module_folder = os.path.abspath(os.path.join(build, "frei0r"))
    if not os.path.exists(os.path.join(module_folder, "tesselon.so")):
        sys.exit(f"{module_folder}/tesselon.so is not built (cmake --build --preset release --target tesselon_frei0r)")
    os.environ["FREI0R_PATH"] = module_folder
    picture = os.environ.get("INPUT")
    if picture:
        SOURCE = looped_picture(picture)
    load = os.getloadavg()
    print(f"1920x1080 RGBA from {picture or 'testsrc2'}, fastest of {ROUNDS} rounds "
          f"(load average {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}); "
          f"the filter's frame path: {chosen_frame_path()}")
    for one_core in (False, True):
        frames = max(FRAMES // 4, 10) if one_core else FRAMES  # a quarter on one core, which is slower
        best = {name: float("inf") for name, _, _ in PIPELINES}
        for _ in range(ROUNDS):
            for name, graph, frame_path in PIPELINES:
                best[name] = min(best[name], seconds(graph, frame_path, one_core, frames))
        base = best["no filter"]
        per_frame = {name: (best[name] - base) / frames * 1000 for name, _, _ in PIPELINES[1:]}
        rotate = per_frame["rotate (bilinear)"]
        print()
        print(f"{'1 core' if one_core else f'{THREADS} threads'}, {frames} frames; "
              f"the pipeline without a filter: {base / frames * 1000:.2f} ms per frame")
        print(f"{'filter':<28}{'ms per frame':>14}{'x rotate':>10}{'target':>10}")
        for name, _, _ in PIPELINES[1:]:
            ratio = per_frame[name] / rotate
            limit = TARGETS.get((name, one_core))
            verdict = "" if limit is None else f"{'<= ' + str(limit):>10}  {'met' if ratio <= limit else 'not met'}"
            print(f"{name:<28}{per_frame[name]:>14.2f}{ratio:>10.2f}{verdict}")

if __name__ == "__main__":
    main()
