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

SKIP = 77
WIDTH, HEIGHT = 320, 176  # multiples of 8: OBS's output writes every row and column of them
PORT = 4455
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


class Websocket:
    """obs-websocket's protocol (version 5) over python3-websocket, without authentication."""

    def __init__(self, url, deadline):
        import websocket
        while True:
            try:
                self.connection = websocket.create_connection(url, timeout=10)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.5)
        hello = json.loads(self.connection.recv())
        if hello.get("op") != 0:
            fail(f"no Hello from obs-websocket: {hello}")
        self.connection.send(json.dumps({"op": 1, "d": {"rpcVersion": 1, "eventSubscriptions": 0}}))
        identified = json.loads(self.connection.recv())
        if identified.get("op") != 2:
            fail(f"not identified: {identified}")
        self.counter = 0

    def request(self, kind, data=None):
        self.counter += 1
        request_id = str(self.counter)
        self.connection.send(json.dumps({"op": 6, "d": {"requestType": kind, "requestId": request_id,
                                                         "requestData": data or {}}}))
        while True:
            message = json.loads(self.connection.recv())
            if message.get("op") == 7 and message["d"].get("requestId") == request_id:
                status = message["d"]["requestStatus"]
                if not status.get("result"):
                    fail(f"{kind}: {status}")
                return message["d"].get("responseData", {})

    def close(self):
        self.connection.close()


def write_configuration(config, movie):
    """OBS's configuration for the test: a profile with a lossless recording, a scene collection
    with the movie and the filter, obs-websocket on without a password, no first-run questions."""
    os.makedirs(os.path.join(config, "basic", "profiles", "Test"))
    os.makedirs(os.path.join(config, "basic", "scenes"))
    recordings = os.path.join(os.path.dirname(config), "recordings")
    os.makedirs(recordings)
    with open(os.path.join(config, "global.ini"), "w") as f:
        f.write("[General]\nFirstRun=true\nLastVersion=486539264\nEnableAutoUpdates=false\n"
                "[Basic]\nProfile=Test\nProfileDir=Test\nSceneCollection=Test\nSceneCollectionFile=Test\n"
                "ConfigOnNewProfile=false\n"
                # obs-websocket 5.1 (OBS 29) keeps its settings here.
                f"[OBSWebSocket]\nFirstLoad=false\nServerEnabled=true\nServerPort={PORT}\nAlertsEnabled=false\n"
                "AuthRequired=false\nServerPassword=\n")
    with open(os.path.join(config, "basic", "profiles", "Test", "basic.ini"), "w") as f:
        f.write("[General]\nName=Test\n"
                f"[Video]\nBaseCX={WIDTH}\nBaseCY={HEIGHT}\nOutputCX={WIDTH}\nOutputCY={HEIGHT}\n"
                "FPSType=1\nFPSInt=30\nColorFormat=RGB\nColorSpace=sRGB\nColorRange=Full\nScaleType=point\n"
                "[Output]\nMode=Advanced\n"
                "[AdvOut]\nRecType=FFmpeg\nFFOutputToFile=true\n"
                f"FFFilePath={recordings}\nFFExtension=mkv\nFFFormat=matroska\nFFFormatMimeType=video/x-matroska\n"
                "FFVEncoder=utvideo\nFFVEncoderId=0\nFFVBitrate=0\nFFVGOPSize=1\nFFIgnoreCompat=true\n"
                "FFAEncoder=pcm_s16le\nFFAEncoderId=0\nFFABitrate=0\nFFAudioMixes=1\nFFMCustom=\nFFVCustom=\n")
    movie_source = {"id": "ffmpeg_source", "versioned_id": "ffmpeg_source", "name": "Movie", "uuid":
                    "7e3f2a8c-0000-4000-8000-000000000001",
                    "settings": {"local_file": movie, "is_local_file": True, "looping": True, "hw_decode": False},
                    "filters": [{"id": "tesselon_filter", "versioned_id": "tesselon_filter", "name": "Tesselon",
                                 "uuid": "7e3f2a8c-0000-4000-8000-000000000002",
                                 "settings": {"draft-when-late": False}}]}
    scene = {"id": "scene", "versioned_id": "scene", "name": "Scene", "uuid": "7e3f2a8c-0000-4000-8000-000000000003",
             "settings": {"id_counter": 1, "items": [{"name": "Movie", "source_uuid": movie_source["uuid"],
                                                      "visible": True, "locked": False, "pos": {"x": 0, "y": 0},
                                                      "scale": {"x": 1, "y": 1}, "rot": 0, "align": 5,
                                                      "bounds_type": 0, "id": 1}]}}
    with open(os.path.join(config, "basic", "scenes", "Test.json"), "w") as f:
        json.dump({"name": "Test", "current_scene": "Scene", "current_program_scene": "Scene",
                   "scene_order": [{"name": "Scene"}], "sources": [scene, movie_source]}, f)
    return recordings


def start_display(environment):
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            env=environment)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        fail("Xvfb did not start")
    return xvfb, ":" + number


def stop(process, sig, seconds):
    """Stops a process by its PID with sig, then SIGKILL after seconds; its exit status."""
    if process.poll() is None:
        process.send_signal(sig)
        try:
            process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    return process.returncode


def inside(build, renderer, ffmpeg):
    run(["ip", "link", "set", "lo", "up"])
    folder = tempfile.mkdtemp(prefix="tesselon-obs-")
    processes = []
    try:
        home = os.path.join(folder, "home")
        config = os.path.join(home, ".config", "obs-studio")
        os.makedirs(config)
        # The module where OBS looks for a user's plug-ins, as docs/obs.md installs it.
        shutil.copytree(os.path.join(build, "obs", "plugins", "tesselon-obs"),
                        os.path.join(config, "plugins", "tesselon-obs"))
        frame = picture()
        with open(os.path.join(folder, "frame.rgba"), "wb") as f:
            f.write(frame)
        movie = os.path.join(folder, "movie.mkv")
        run([ffmpeg, "-v", "error", "-nostdin", "-f", "rawvideo", "-pix_fmt", "rgba", "-s", f"{WIDTH}x{HEIGHT}",
             "-r", "30", "-stream_loop", "59", "-i", os.path.join(folder, "frame.rgba"), "-c:v", "png", movie])
        recordings = write_configuration(config, movie)
        expected = run([renderer, "-", "--raw", f"{WIDTH}x{HEIGHT}", "--depth", "8", "-o", "-"] + RENDERER_OPTIONS,
                       input=frame)

        environment = {key: value for key, value in os.environ.items()
                       if key not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR")}
        runtime = os.path.join(folder, "runtime")
        os.makedirs(runtime, mode=0o700)
        environment.update(HOME=home, XDG_RUNTIME_DIR=runtime, LANG="C.UTF-8", LC_ALL="C.UTF-8",
                           QT_QPA_PLATFORM="xcb", LIBGL_ALWAYS_SOFTWARE="1")
        xvfb, display = start_display(environment)
        processes.append(xvfb)
        environment["DISPLAY"] = display
        log_path = os.path.join(folder, "obs.log")
        with open(log_path, "wb") as log:
            obs = subprocess.Popen(["obs", "--collection", "Test", "--profile", "Test", "--scene", "Scene", "--multi",
                                    "--disable-missing-files-check", "--verbose"],
                                   stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, env=environment,
                                   cwd=folder)
        processes.append(obs)

        def obs_log():
            with open(log_path, encoding="utf-8", errors="replace") as f:
                return f.read()

        try:
            client = Websocket(f"ws://127.0.0.1:{PORT}", time.monotonic() + 90)
        except OSError as error:
            fail(f"obs-websocket did not answer ({error}); OBS's log:\n{obs_log()}")
        if "tesselon-obs" not in obs_log():
            fail("OBS's log does not name the module")
        client.request("SetSourceFilterSettings", {"sourceName": "Movie", "filterName": "Tesselon",
                                                   "filterSettings": VALUES, "overlay": True})
        settings = client.request("GetSourceFilter", {"sourceName": "Movie", "filterName": "Tesselon"})
        if settings.get("filterKind") != "tesselon_filter":
            fail(f"the filter is not the module's: {settings}")
        time.sleep(1.0)  # a few frames with the new values

        shot = client.request("GetSourceScreenshot", {"sourceName": "Scene", "imageFormat": "png"})["imageData"]
        png = os.path.join(folder, "screenshot.png")
        with open(png, "wb") as f:
            f.write(base64.b64decode(shot.split(",", 1)[1]))
        problems = [compare("screenshot", rgba_of(ffmpeg, png), expected)]

        client.request("StartRecord")
        time.sleep(2.0)
        output = client.request("StopRecord").get("outputPath", "")
        client.close()
        for _ in range(50):
            if output and os.path.exists(output) and os.path.getsize(output) > 0:
                break
            time.sleep(0.2)
        if not output or not os.path.exists(output):
            names = os.listdir(recordings)
            output = os.path.join(recordings, names[0]) if names else ""
        if not output:
            fail("no recording")
        problems.append(compare("recording", rgba_of(ffmpeg, output, "select=eq(n\\,20)"), expected))

        status = stop(obs, signal.SIGINT, 60)
        if status != 0:
            problems.append(f"OBS ended with status {status} after SIGINT")
        with open(os.path.join(config, "basic", "scenes", "Test.json")) as f:
            saved = json.load(f)
        filters = [f for s in saved["sources"] for f in s.get("filters", []) if f["id"] == "tesselon_filter"]
        if not filters or any(filters[0]["settings"].get(k) != v for k, v in VALUES.items()):
            problems.append(f"the saved scene collection does not hold the values: {filters}")
        problems = [p for p in problems if p]
        if problems:
            fail("\n".join(problems) + "\nOBS's log (end):\n" + obs_log()[-3000:])
        print("obs: screenshot and recording are the renderer's pixels; the values were saved")
        return 0
    finally:
        for process in reversed(processes):
            stop(process, signal.SIGINT if process is not processes[0] else signal.SIGTERM, 30)
        if not os.environ.get("TESSELON_KEEP"):
            shutil.rmtree(folder, ignore_errors=True)


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--inside":
        return inside(*sys.argv[2:])
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    if os.geteuid() != 0:
        print("skipped: a network namespace needs root", file=sys.stderr)
        return SKIP
    if subprocess.run(["unshare", "--net", "--pid", "--fork", "--mount-proc", "true"]).returncode != 0:
        print("skipped: unshare cannot make a namespace here", file=sys.stderr)
        return SKIP
    for program in ("obs", "Xvfb", "ip"):
        if shutil.which(program) is None:
            fail(f"{program} is missing: run scripts/install-deps.sh --tests")
    try:
        import websocket  # noqa: F401
    except ImportError:
        fail("python3-websocket is missing: run scripts/install-deps.sh --tests")
    build, renderer, ffmpeg = (os.path.realpath(a) for a in sys.argv[1:])
    # --kill-child: when the test is stopped (a timeout), what runs inside is told and cleans up.
    return subprocess.call(["unshare", "--net", "--pid", "--fork", "--mount-proc", "--kill-child=TERM",
                            sys.executable, os.path.realpath(__file__), "--inside", build, renderer, ffmpeg])


if __name__ == "__main__":
    sys.exit(main())
