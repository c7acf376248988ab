"""The real obs program for the tests and scripts: a HOME and configuration of its own, the
filter in the user plug-in folder, a virtual X display, obs-websocket without a password.

obs-websocket listens on every address, so whoever uses this runs in a network namespace of its
own (run_in_namespaces), where only its loopback exists, and in a PID namespace, so that nothing
it starts outlives it. Every process is stopped by its PID: OBS with SIGINT, which it takes to
mean quit and save (SIGTERM leaves it running).
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import time

PORT = 4455
SKIP = 77


class ObsError(RuntimeError):
    pass


def run_in_namespaces(script, arguments):
    """Runs `script --inside ARGUMENTS` with Debian's Python in new network and PID namespaces and
    returns its status; SKIP where they cannot be made (no root, a container without the right)."""
    if os.geteuid() != 0:
        print("skipped: a network namespace needs root", file=sys.stderr)
        return SKIP
    if subprocess.run(["unshare", "--net", "--pid", "--fork", "--mount-proc", "true"]).returncode != 0:
        print("skipped: unshare cannot make a namespace here", file=sys.stderr)
        return SKIP
    for program in ("obs", "Xvfb", "ip"):
        if shutil.which(program) is None:
            raise ObsError(f"{program} is missing: run scripts/install-deps.sh --tests")
    try:
        import websocket  # noqa: F401
    except ImportError:
        raise ObsError("python3-websocket is missing: run scripts/install-deps.sh --tests")
    # --kill-child: when this is stopped (a test's timeout), what runs inside is told and cleans up.
    return subprocess.call(["unshare", "--net", "--pid", "--fork", "--mount-proc", "--kill-child=TERM",
                            sys.executable, os.path.realpath(script), "--inside"] + list(arguments))


class Websocket:
    """obs-websocket's protocol (version 5) over python3-websocket, without authentication."""

    def __init__(self, url, deadline):
        import websocket
        while True:
            try:
                self.connection = websocket.create_connection(url, timeout=30)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.5)
        hello = json.loads(self.connection.recv())
        if hello.get("op") != 0:
            raise ObsError(f"no Hello from obs-websocket: {hello}")
        self.connection.send(json.dumps({"op": 1, "d": {"rpcVersion": 1, "eventSubscriptions": 0}}))
        identified = json.loads(self.connection.recv())
        if identified.get("op") != 2:
            raise ObsError(f"not identified: {identified}")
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
                    raise ObsError(f"{kind}: {status}")
                return message["d"].get("responseData", {})

    def close(self):
        self.connection.close()


def write_configuration(config, movie, width, height, fps, filter_settings):
    """OBS's configuration: a profile with a lossless recording (Ut Video in Matroska, from OBS's
    BGRA output), a scene collection with the movie (and the filter on it, unless
    filter_settings is None), obs-websocket on without a password, no first-run questions.
    Returns the recordings' folder."""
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
                f"[Video]\nBaseCX={width}\nBaseCY={height}\nOutputCX={width}\nOutputCY={height}\n"
                f"FPSType=1\nFPSInt={fps}\nColorFormat=RGB\nColorSpace=sRGB\nColorRange=Full\nScaleType=point\n"
                "[Output]\nMode=Advanced\n"
                "[AdvOut]\nRecType=FFmpeg\nFFOutputToFile=true\n"
                f"FFFilePath={recordings}\nFFExtension=mkv\nFFFormat=matroska\nFFFormatMimeType=video/x-matroska\n"
                "FFVEncoder=utvideo\nFFVEncoderId=0\nFFVBitrate=0\nFFVGOPSize=1\nFFIgnoreCompat=true\n"
                "FFAEncoder=pcm_s16le\nFFAEncoderId=0\nFFABitrate=0\nFFAudioMixes=1\nFFMCustom=\nFFVCustom=\n")
    movie_source = {"id": "ffmpeg_source", "versioned_id": "ffmpeg_source", "name": "Movie",
                    "uuid": "7e3f2a8c-0000-4000-8000-000000000001",
                    "settings": {"local_file": movie, "is_local_file": True, "looping": True, "hw_decode": False}}
    if filter_settings is not None:
        movie_source["filters"] = [{"id": "tesselon_filter", "versioned_id": "tesselon_filter", "name": "Tesselon",
                                    "uuid": "7e3f2a8c-0000-4000-8000-000000000002", "settings": filter_settings}]
    scene = {"id": "scene", "versioned_id": "scene", "name": "Scene", "uuid": "7e3f2a8c-0000-4000-8000-000000000003",
             "settings": {"id_counter": 1, "items": [{"name": "Movie", "source_uuid": movie_source["uuid"],
                                                      "visible": True, "locked": False, "pos": {"x": 0, "y": 0},
                                                      "scale": {"x": 1, "y": 1}, "rot": 0, "align": 5,
                                                      "bounds_type": 0, "id": 1}]}}
    with open(os.path.join(config, "basic", "scenes", "Test.json"), "w") as f:
        json.dump({"name": "Test", "current_scene": "Scene", "current_program_scene": "Scene",
                   "scene_order": [{"name": "Scene"}], "sources": [scene, movie_source]}, f)
    return recordings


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


class ObsProgram:
    """obs on a display of its own, in folder (which must be empty and is left to the caller)."""

    def __init__(self, build, folder, movie, width, height, fps, filter_settings, screen="1280x800"):
        self.folder = folder
        self.home = os.path.join(folder, "home")
        self.config = os.path.join(self.home, ".config", "obs-studio")
        os.makedirs(self.config)
        # The module where OBS looks for a user's plug-ins, as docs/obs.md installs it.
        shutil.copytree(os.path.join(build, "obs", "plugins", "tesselon-obs"),
                        os.path.join(self.config, "plugins", "tesselon-obs"))
        self.recordings = write_configuration(self.config, movie, width, height, fps, filter_settings)
        self.collection = os.path.join(self.config, "basic", "scenes", "Test.json")
        self.log_path = os.path.join(folder, "obs.log")
        self.environment = {key: value for key, value in os.environ.items()
                            if key not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR")}
        runtime = os.path.join(folder, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.environment.update(HOME=self.home, XDG_RUNTIME_DIR=runtime, LANG="C.UTF-8", LC_ALL="C.UTF-8",
                                QT_QPA_PLATFORM="xcb")
        self.xvfb = None
        self.obs = None
        self.client = None
        self.screen = screen

    def start(self, seconds=90):
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen + "x24",
                                      "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, env=self.environment)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise ObsError("Xvfb did not start")
        self.environment["DISPLAY"] = ":" + number
        with open(self.log_path, "wb") as log:
            self.obs = subprocess.Popen(["obs", "--collection", "Test", "--profile", "Test", "--scene", "Scene",
                                         "--multi", "--disable-missing-files-check", "--verbose"],
                                        stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                        env=self.environment, cwd=self.folder)
        try:
            self.client = Websocket(f"ws://127.0.0.1:{PORT}", time.monotonic() + seconds)
        except OSError as error:
            raise ObsError(f"obs-websocket did not answer ({error}); OBS's log:\n{self.log()[-6000:]}")
        return self.client

    def log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def quit(self):
        """OBS stopped with SIGINT (it saves its scene collection); its exit status."""
        if self.client is not None:
            self.client.close()
            self.client = None
        return stop(self.obs, signal.SIGINT, 60) if self.obs is not None else None

    def close(self):
        self.quit()
        if self.xvfb is not None:
            stop(self.xvfb, signal.SIGTERM, 30)
