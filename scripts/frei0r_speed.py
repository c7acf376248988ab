#!/usr/bin/env python3
"""The frei0r filter's speed in the real ffmpeg, side by side with ffmpeg's own rotate filter.

Runs, in one run and on the same thread count, the pipeline

    ffmpeg -f lavfi -i testsrc2=size=1920x1080 -vf format=rgba[,FILTER] -f null -

without a filter, with ffmpeg's rotate filter (bilinear) and with the Tesselon frei0r filter
in draft and in full quality, round after round so that a change in the machine's load falls
on all of them alike, once on all of the machine's cores and once with ffmpeg held to one core
(taskset), where the threads of both filters share it and the ratio is one of work done. A
filter's time per frame is its pipeline's time less the pipeline's without a filter, divided
by the frames; the fastest round of each counts. Prints the times and each filter's ratio to
rotate's time per frame.

Usage: scripts/frei0r_speed.py [BUILD_DIR]   (default build/release; the module is BUILD_DIR/frei0r)
Environment: FRAMES (default 120; a quarter of them on one core), ROUNDS (default 5).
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


PIPELINES = [
    ("no filter", None),
    ("rotate (bilinear)", "rotate=a=PI/6:bilinear=1"),
    ("tesselon draft", tesselon(True)),
    ("tesselon full quality", tesselon(False)),
]


def seconds(filter_graph, one_core, frames):
    graph = "format=rgba" + ("," + filter_graph if filter_graph else "")
    command = (["taskset", "-c", str(min(os.sched_getaffinity(0)))] if one_core else []) + ["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-filter_threads", str(THREADS),
               "-f", "lavfi", "-i", "testsrc2=size=1920x1080", "-frames:v", str(frames), "-vf", graph,
               "-f", "null", "-"]
    start = time.perf_counter()
    subprocess.run(command, check=True)
    return time.perf_counter() - start


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    module_folder = os.path.abspath(os.path.join(build, "frei0r"))
    if not os.path.exists(os.path.join(module_folder, "tesselon.so")):
        sys.exit(f"{module_folder}/tesselon.so is not built (cmake --build --preset release --target tesselon_frei0r)")
    os.environ["FREI0R_PATH"] = module_folder
    load = os.getloadavg()
    print(f"1920x1080 RGBA, fastest of {ROUNDS} rounds "
          f"(load average {load[0]:.2f} {load[1]:.2f} {load[2]:.2f})")
    for one_core in (False, True):
        frames = max(FRAMES // 4, 10) if one_core else FRAMES  # a quarter on one core, which is slower
        best = {name: float("inf") for name, _ in PIPELINES}
        for _ in range(ROUNDS):
            for name, graph in PIPELINES:
                best[name] = min(best[name], seconds(graph, one_core, frames))
        base = best["no filter"]
        per_frame = {name: (best[name] - base) / frames * 1000 for name, _ in PIPELINES[1:]}
        rotate = per_frame["rotate (bilinear)"]
        print()
        print(f"{'1 core' if one_core else f'{THREADS} threads'}, {frames} frames; "
              f"the pipeline without a filter: {base / frames * 1000:.2f} ms per frame")
        print(f"{'filter':<24}{'ms per frame':>14}{'x rotate':>10}")
        for name, _ in PIPELINES[1:]:
            print(f"{name:<24}{per_frame[name]:>14.2f}{per_frame[name] / rotate:>10.2f}")

if __name__ == "__main__":
    main()
