#!/usr/bin/python3
"""The documentation runner on small pages made for it: that a failing block fails the page and
is named by its line with its output, that blocks share one strict bash session in a scratch
folder with the promised environment, that marked and non-shell blocks are not run, that
malformed markers are refused, and that nothing a block starts outlives the run.

Usage: run_doc_blocks_test.py RUNNER --source ROOT --bin DIR --frei0r DIR
"""
import os
import signal
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest

RUNNER = None
RUNNER_ARGUMENTS = []

FENCE = "```"


def page(text):
    return textwrap.dedent(text).lstrip("\n").replace("'''", FENCE)


# name, page, expected exit status, texts the runner's output must hold, texts it must not hold
CASES = [
    ("a failing block names its line and shows its output, later blocks do not run", page("""
        # A page

        '''sh
        greeting=hello
        '''

        '''bash
        echo "still $greeting"
        false
        echo "$greeting after the failure"
        '''

        '''sh
        echo "$greeting from the third block"
        '''
        """), 1, ["page.md:7: the block starting here failed", "still hello"],
     ["hello after the failure", "hello from the third block"]),
    ("a failure inside a pipeline fails the block", page("""
        '''shell
        false | cat
        '''
        """), 1, ["page.md:1:"], []),
    ("an unset variable fails the block", page("""
        '''sh
        echo "$no_such_variable"
        '''
        """), 1, ["page.md:1:", "no_such_variable"], []),
    ("marked and non-shell blocks are not run", page("""
        <!-- not run: it would fail here -->
        '''sh
        false
        '''

        '''text
        false
        '''

        '''console
        $ false
        '''

          '''sh
          echo blocks in a list item run too
          '''
        """), 0, ["1 run, 1 marked not run"], []),
    ("a marker without a reason is refused", page("""
        <!-- not run: -->
        '''sh
        false
        '''
        """), 2, ["page.md:1: a not-run marker needs a reason"], []),
    ("a marker that is not right before a shell block is refused", page("""
        <!-- not run: a reason -->

        '''sh
        true
        '''
        """), 2, ["a not-run marker must come right before"], []),
    ("a block that is never closed is refused", page("""
        '''sh
        true
        """), 2, ["page.md:1: the block opened here is never closed"], []),
    ("the session starts empty, with its own HOME and TMPDIR and the build on the PATH", page("""
        '''sh
        test -z "$(ls -A)"
        case "$HOME" in "$REAL_HOME") exit 1 ;; esac
        test -d "$HOME" && test -w "$HOME"
        test -d "$TMPDIR" && test -w "$TMPDIR"
        case "$TMPDIR" in "$HOME"*) exit 1 ;; esac
        test "$(command -v tesselon-render)" = "$EXPECTED_BIN/tesselon-render"
        test -f "$FREI0R_PATH/tesselon.so"
        test -f "$TESSELON_SOURCE/README.md"
        mkdir out && touch out/made
        '''

        '''sh
        test -f out/made
        '''
        """), 0, ["2 run, 0 marked not run"], []),
]


def run_runner(text, extra_environment=None, extra_arguments=()):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "page.md")
        with open(path, "w", encoding="utf-8") as file:
            file.write(text)
        environment = dict(os.environ)
        environment.update(extra_environment or {})
        # The runner names pages relative to the repository; a page outside it is named with
        # ../, so its name ends in page.md either way.
        result = subprocess.run([sys.executable, RUNNER, path] + RUNNER_ARGUMENTS + list(extra_arguments),
                                capture_output=True, text=True, env=environment, timeout=120)
        return result.returncode, result.stdout + result.stderr


def argument(name):
    return RUNNER_ARGUMENTS[RUNNER_ARGUMENTS.index(name) + 1]


class RunnerTest(unittest.TestCase):
    def test_cases(self):
        environment = {"REAL_HOME": os.environ.get("HOME", "/nonexistent"),
                       "EXPECTED_BIN": os.path.abspath(argument("--bin"))}
        for name, text, status, present, absent in CASES:
            with self.subTest(name):
                code, output = run_runner(text, environment)
                self.assertEqual(code, status, output)
                for wanted in present:
                    self.assertIn(wanted, output)
                for unwanted in absent:
                    self.assertNotIn(unwanted, output)

    def test_nothing_a_block_starts_keeps_running(self):
        with tempfile.TemporaryDirectory() as folder:
            pid_file = os.path.join(folder, "pid")
            code, output = run_runner(page("""
                '''sh
                sleep 600 &
                echo $! > "$PID_FILE"
                '''
                """), {"PID_FILE": pid_file})
            self.assertEqual(code, 0, output)
            with open(pid_file, encoding="utf-8") as file:
                pid = int(file.read())
        # The runner has reaped its own children; the orphaned sleep is gone once its group
        # was stopped (its zombie, if any, is reaped by init shortly after).
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and _running(pid):
            time.sleep(0.05)
        still_running = _running(pid)
        if still_running:
            os.kill(pid, signal.SIGKILL)  # a failing run leaves nothing behind either
        self.assertFalse(still_running, f"process {pid} from the block is still running")

    def test_a_melt_that_hangs_is_stopped_and_run_once_more(self):
        # A melt of the test's own on the PATH: its first run waits for ever, as melt 7.12 now
        # and then does; its second prints and ends.
        with tempfile.TemporaryDirectory() as folder:
            fake = os.path.join(folder, "melt")
            with open(fake, "w", encoding="utf-8") as file:
                file.write("#!/bin/bash\n"
                           'if [ ! -e "$MARKER" ]; then touch "$MARKER"; exec sleep 600; fi\n'
                           'echo "second run: $*"\n')
            os.chmod(fake, 0o755)
            code, output = run_runner(page("""
                '''sh
                test "$(melt -version)" = "second run: -version"
                '''
                """), {"PATH": folder + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
                       "MARKER": os.path.join(folder, "ran-once")}, ["--watch-seconds", "2"])
            self.assertEqual(code, 0, output)


def _running(pid):
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as file:
            state = file.read().rsplit(")", 1)[1].split()[0]
    except FileNotFoundError:
        return False
    return state != "Z"


if __name__ == "__main__":
    RUNNER = sys.argv[1]
    RUNNER_ARGUMENTS = sys.argv[2:]
    unittest.main(argv=[sys.argv[0]])
