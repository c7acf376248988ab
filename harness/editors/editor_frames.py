"""What the editor tests share: the filter installed into a prefix of the test's own, a small
input picture, a project rendered by melt as raw RGBA, and tesselon-render's frames of the same
settings, compared byte for byte."""
import os
import shutil
import subprocess

WIDTH, HEIGHT = 160, 90
FRAME_BYTES = WIDTH * HEIGHT * 4


def install(cmake, build, prefix, *components):
    for component in components:
        subprocess.run([cmake, "--install", build, "--component", component, "--prefix", prefix],
                       check=True, stdout=subprocess.DEVNULL)


def make_input(ffmpeg, path):
    """One frame of ffmpeg's testsrc2, RGBA, at the projects' size."""
    subprocess.run([ffmpeg, "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", f"testsrc2=size={WIDTH}x{HEIGHT}",
                    "-frames:v", "1", "-pix_fmt", "rgba", path], check=True)


def melt_frames(melt, project, last, module_folder, folder):
    """Frames 0 to last of a project file as melt renders them (in and out keep a project's long
    default tracks from rendering their whole length)."""
    output = os.path.join(folder, "melt.raw")
    environment = dict(os.environ, FREI0R_PATH=module_folder)
    # melt 7.12 now and then, on a heavily loaded machine, ends before its consumer has written a
    # frame, or waits for that consumer for ever; such a run says nothing about the filter, so it
    # is tried once more. A run takes seconds: one still going after two minutes is killed.
    frames = b""
    for _ in range(2):
        if os.path.exists(output):
            os.remove(output)
        try:
            subprocess.run([melt, "-quiet", project, "in=0", f"out={last}", "-consumer", "avformat:" + output,
                            "f=rawvideo", "pix_fmt=rgba", "an=1"], check=True, env=environment,
                           stdin=subprocess.DEVNULL, timeout=120)
        except subprocess.TimeoutExpired:
            print("melt was still running after two minutes; killed", flush=True)
            continue
        with open(output, "rb") as raw:
            frames = raw.read()
        if frames:
            break
    return frames


def renderer_frames(render, ffmpeg, picture, last, options, folder):
    """Frames 0 to last of tesselon-render --depth 8 on the picture, as raw RGBA."""
    pattern = os.path.join(folder, "rendered.####.png")
    subprocess.run([render, picture, "-o", pattern, "--depth", "8", "--frames", f"0-{last}"] + options, check=True)
    frames = b""
    for frame in range(last + 1):
        frames += subprocess.run([ffmpeg, "-nostdin", "-loglevel", "error", "-i",
                                  os.path.join(folder, "rendered.%04d.png" % frame), "-f", "rawvideo",
                                  "-pix_fmt", "rgba", "-"], check=True, stdout=subprocess.PIPE).stdout
    return frames


def frame_differences(rendered_by_melt, rendered, last):
    """The frames that differ, as text; empty when every frame is the same."""
    problems = []
    if len(rendered_by_melt) != (last + 1) * FRAME_BYTES or len(rendered) != (last + 1) * FRAME_BYTES:
        return [f"{len(rendered_by_melt)} bytes from melt and {len(rendered)} from the renderer, "
                f"not {last + 1} frames of {WIDTH} x {HEIGHT}"]
    for frame in range(last + 1):
        a = rendered_by_melt[frame * FRAME_BYTES:(frame + 1) * FRAME_BYTES]
        b = rendered[frame * FRAME_BYTES:(frame + 1) * FRAME_BYTES]
        if a != b:
            differing = sum(1 for x, y in zip(a, b) if x != y)
            problems.append(f"frame {frame}: {differing} bytes differ")
    return problems


def run_editor_until_saved(editor, attempts, run, written, project, expected, saved_values):
    """Runs the editor on a fresh copy of the written project until it saves the expected values;
    returns the last attempt's problems. The clicks and keys go by time, not by what is on
    screen: on a busy machine a widget can come up late, so a run whose saved values are not
    those typed is tried again."""
    problems = []
    for attempt in range(attempts):
        shutil.copy(written, project)
        problems = run(attempt)
        if not problems:
            values = saved_values(project)
            if values != expected:
                problems.append(f"{editor} saved {values}, not {expected}")
        if not problems:
            break
        print(f"attempt {attempt + 1}: " + "; ".join(problems), flush=True)
    return problems


def projects_against_renderer(melt, render, ffmpeg, picture, last, module_folder, folder, projects):
    """Each (name, project, renderer options) rendered by melt against tesselon-render; the
    differences found."""
    problems = []
    for name, path, options in projects:
        frames_from_melt = melt_frames(melt, path, last, module_folder, folder)
        rendered = renderer_frames(render, ffmpeg, picture, last, options, folder)
        problems += [f"the {name} project in melt against tesselon-render: {p}"
                     for p in frame_differences(frames_from_melt, rendered, last)]
    return problems
