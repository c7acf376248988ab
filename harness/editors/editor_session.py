"""An editor run on a virtual X display of its own, for the tests and the screenshot script.

Each session starts Xvfb (on a display number it picks itself), a small window manager and
the program under dbus-run-session, with its own HOME, TMPDIR and XDG_RUNTIME_DIR inside the
session's folder, so that nothing of the user's settings, locks or bus is touched and no state
carries over between runs (a killed Kdenlive leaves a lock in TMPDIR that makes the next start
wait on a dialog). The program runs in a process group of its own; stopping it signals that
group by its id, waits (Kdenlive takes about 5 s to give in to SIGTERM), then kills it. Every
process the session started is stopped when it ends.
"""
import os
import re
import shutil
import signal
import subprocess
import time

SCREEN = (1600, 1000)
PROGRAMS = ("Xvfb", "matchbox-window-manager", "dbus-run-session", "xdotool")


def missing_programs(*editors):
    """The programs a session needs that are not installed (bash scripts/install-deps.sh --tests)."""
    return [name for name in PROGRAMS + editors if shutil.which(name) is None]


def _wait_gone(process, group, seconds):
    """True when the process has exited and its group is empty within the time."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        process.poll()
        try:
            os.killpg(group, 0)
        except ProcessLookupError:
            process.wait()
            return True
        time.sleep(0.2)
    return False


def _stop(process, seconds=5):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(seconds)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class EditorSession:
    def __init__(self, folder, extra_environment=None):
        self.folder = folder
        self.log_path = os.path.join(folder, "program.log")
        self._processes = []
        self._program = None
        home, temporary, runtime = (os.path.join(folder, name) for name in ("home", "tmp", "runtime"))
        for path in (home, temporary, runtime):
            os.makedirs(path, exist_ok=True)
        os.chmod(runtime, 0o700)
        self.environment = {
            key: value for key, value in os.environ.items()
            if key not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY",
                           "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "QT_QPA_PLATFORM")
        }
        self.environment.update(HOME=home, TMPDIR=temporary, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb",
                                LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.environment.update(extra_environment or {})

    def __enter__(self):
        try:
            self._start_display()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exception):
        self.close()

    def _start_display(self):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self.environment)
        self._processes.append(xvfb)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.environment["DISPLAY"] = self.display
        self._processes.append(subprocess.Popen(["matchbox-window-manager", "-use_titlebar", "no"],
                                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                                env=self.environment))

    def start(self, command):
        """Starts the program under its own session bus, its output into the log."""
        with open(self.log_path, "wb") as log:
            self._program = subprocess.Popen(["dbus-run-session", "--"] + command, stdin=subprocess.DEVNULL,
                                             stdout=log, stderr=subprocess.STDOUT, env=self.environment,
                                             cwd=self.folder, start_new_session=True)

    def log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as log:
            return log.read()

    def wait_for(self, patterns, seconds):
        """Waits until the log matches every pattern; returns those still unmatched."""
        deadline = time.monotonic() + seconds
        while True:
            text = self.log()
            missing = [p for p in patterns if not re.search(p, text)]
            if not missing or time.monotonic() > deadline or self._program.poll() is not None:
                return missing
            time.sleep(0.5)

    def run(self, command):
        """A short X client (xdotool, a screen grab) on the session's display."""
        subprocess.run(command, check=True, env=self.environment, stdout=subprocess.DEVNULL, timeout=60)

    def click(self, x, y, settle=2.0, times=1):
        self.run(["xdotool", "mousemove", str(x), str(y), "click", "--repeat", str(times), "1"])
        time.sleep(settle)

    def type_into(self, x, y, text, clicks, commit_key):
        """Clicks a number field (twice to edit a Kdenlive value, three times to select a
        Shotcut one), replaces its text and commits it."""
        self.click(x, y, settle=1.0, times=clicks)
        self.key("ctrl+a")
        self.run(["xdotool", "type", "--delay", "50", text])
        self.key(commit_key)

    def key(self, name, settle=0.5):
        self.run(["xdotool", "key", name])
        time.sleep(settle)

    def screenshot(self, path, crop=None):
        """The screen, or a crop (x, y, width, height) of it, as an image file."""
        filters = [] if crop is None else ["-vf", "crop=%d:%d:%d:%d" % (crop[2], crop[3], crop[0], crop[1])]
        self.run([shutil.which("ffmpeg"), "-nostdin", "-loglevel", "error", "-y", "-f", "x11grab",
                  "-video_size", "%dx%d" % SCREEN, "-i", self.display, "-frames:v", "1"] + filters + [path])

    def stop_program(self):
        if self._program is None:
            return
        program, self._program = self._program, None
        group = program.pid
        try:
            os.killpg(group, signal.SIGTERM)
        except ProcessLookupError:
            pass
        if not _wait_gone(program, group, 10):
            try:
                os.killpg(group, signal.SIGKILL)
            except ProcessLookupError:
                pass
            _wait_gone(program, group, 10)

    def close(self):
        self.stop_program()
        for process in reversed(self._processes):
            _stop(process)
        self._processes = []
