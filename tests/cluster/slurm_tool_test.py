#!/usr/bin/env python3
"""tesselon-slurm's own reading of frame lists against tesselon-render's, with no cluster: the
frames it takes a task of an array to hold (which its status names for pending and running
tasks, and which resubmit leaves out) are the frames the renderer's --chunk K/N gives that task,
for lists with pieces and steps and for more tasks than frames; and a list it writes reads back
as the same frames.

Usage: slurm_tool_test.py TESSELON_RENDER TESSELON_SLURM
"""

import os
import subprocess
import sys
import tempfile
import types
import unittest

RENDERER, SUBMITTER = sys.argv[1], sys.argv[2]


def load_tool():
    """The installed script (it has no .py name) run as a module of its own, without its main."""
    module = types.ModuleType("tesselon_slurm")
    module.__file__ = SUBMITTER
    sys.modules[module.__name__] = module
    with open(SUBMITTER, encoding="utf-8") as f:
        exec(compile(f.read(), SUBMITTER, "exec"), module.__dict__)
    return module


tool = load_tool()

# (frame list, number of tasks)
SPLITS = [
    ("1-10,20,30-40x2", 4),
    ("0-99x7", 5),
    ("5,7-8", 5),
]


class TaskFrames(unittest.TestCase):
    def test_each_tasks_frames_are_the_renderers_part(self):
        with tempfile.TemporaryDirectory(prefix="tesselon-slurm-tool-") as folder:
            output = os.path.join(folder, "out.####.png")
            for frames, tasks in SPLITS:
                listed = tool.frames_in(frames)
                for task in range(1, tasks + 1):
                    with self.subTest(frames=frames, task="%d/%d" % (task, tasks)):
                        result = subprocess.run(
                            [RENDERER, "--frame-status", "--frames", frames, "--chunk", "%d/%d" % (task, tasks),
                             "-o", output], capture_output=True, text=True, check=False)
                        self.assertIn(result.returncode, (0, 3), result.stderr)
                        status = dict(line.split(": ", 1) for line in result.stdout.splitlines() if ": " in line)
                        missing = status.get("missing frames", "none")
                        expected = [] if missing == "none" else tool.frames_in(missing)
                        self.assertEqual(tool.part_of(listed, task - 1, tasks), expected)

    def test_a_written_list_reads_back_as_its_frames(self):
        for frames in ([1], [1, 2, 3, 7, 9, 10], [0, 5, 6, 100], list(range(3, 2400, 2))):
            with self.subTest(frames=frames[:6]):
                self.assertEqual(tool.frames_in(tool.frame_list(frames)), sorted(frames))


class SbatchOptions(unittest.TestCase):
    def test_options_the_tool_sets_are_refused_and_others_pass(self):
        refused = ["--array=0,2,3", "--array", "-a0-2", "-a", "--arr=1-3", "--output=x.log", "-ox", "--open-mode=append",
                   "--job-name=x", "-Jx", "--parsable", "--wrap=true", "--partition=p", "-pp", "--time=1",
                   "-t1", "--mem-per-cpu=1G", "--cpus-per-task=2", "-c2"]
        passed = ["--account=art", "-Aart", "--mem=4G", "--comment=shot", "--time-min=5", "--qos=low", "-N1",
                  "--exclusive", "--error=e.log"]
        for option in refused:
            with self.subTest(option=option):
                with self.assertRaises(tool.UsageError):
                    tool.check_sbatch_options([option])
        for option in passed:
            with self.subTest(option=option):
                tool.check_sbatch_options([option])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
