#!/usr/bin/python3
"""Runs the fenced shell blocks of one documentation page, as a reader would type them.

Usage: run_doc_blocks.py PAGE --source ROOT --bin DIR --frei0r DIR [--list]

The convention every page follows:
- Every fenced block whose info string is sh, bash or shell is run, unless the line right before
  its opening fence is <!-- not run: REASON --> with a REASON that is not empty.
- The blocks of one page run in order, in one bash session under `bash -euo pipefail`, so a
  variable or a folder made by one block is there for the next; the session starts in a fresh
  scratch folder with its own HOME and TMPDIR.
- The release build's bin/ folder comes first on PATH (tesselon-render, tesselon-contact-sheet),
  FREI0R_PATH is the built frei0r module's folder and TESSELON_SOURCE the repository's folder.
- Commands write their files into out/ (of the scratch folder here; git-ignored in a clone).
- melt is the real one, watched: melt 7.12 now and then waits for ever having written nothing,
  so a run of it still going after --watch-seconds (180 by default) is stopped and tried once
  more.
A block that fails names the page and the line of its opening fence, and shows its output.
A marker with an empty reason, or one that is not followed by a shell block, is an error too.
With --list the blocks are listed, with the line of each and whether it runs, and nothing runs.

Exit status: 0 when every block ran and succeeded, 1 when one failed, 2 on a malformed page.
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

SHELL_INFO = {"sh", "bash", "shell"}
FENCE = re.compile(r"^( {0,3})(`{3,}|~{3,})(.*)$")
NOT_RUN = re.compile(r"^\s*<!--\s*not run:(.*?)-->\s*$")
NOT_RUN_START = re.compile(r"^\s*<!--\s*not run\b")

# Output past this many characters is cut to its end, where the failure is.
SHOWN_OUTPUT = 20000


class PageError(Exception):
    pass


def read_blocks(path):
    """Returns [(line of the opening fence, runs, reason, code)] for the page's shell blocks."""
    with open(path, encoding="utf-8") as file:
        lines = file.read().split("\n")
    blocks = []
    i = 0
    while i < len(lines):
        match = FENCE.match(lines[i])
        if not match:
            if NOT_RUN_START.match(lines[i]) and not _opens_shell_block(lines, i + 1):
                raise PageError(f"{path}:{i + 1}: a not-run marker must come right before the "
                                "opening fence of an sh, bash or shell block")
            i += 1
            continue
        indent, fence, info = match.groups()
        if fence[0] == "`" and "`" in info:
            i += 1
            continue
        start = i
        words = info.split()
        language = words[0] if words else ""
        body = []
        i += 1
        while i < len(lines):
            if closing_fence(fence).match(lines[i]):
                break
            line = lines[i]
            # Content lines lose up to the opening fence's indentation, as Markdown reads them.
            strip = min(len(indent), len(line) - len(line.lstrip(" ")))
            body.append(line[strip:])
            i += 1
        else:
            raise PageError(f"{path}:{start + 1}: the block opened here is never closed")
        i += 1
        if language not in SHELL_INFO:
            continue
        runs, reason = True, ""
        if start > 0 and NOT_RUN_START.match(lines[start - 1]):
            marker = NOT_RUN.match(lines[start - 1])
            reason = marker.group(1).strip() if marker else ""
            if not reason:
                raise PageError(f"{path}:{start}: a not-run marker needs a reason: "
                                "<!-- not run: REASON -->")
            runs = False
        blocks.append((start + 1, runs, reason, "\n".join(body) + "\n"))
    return blocks


def closing_fence(fence):
    """A line that closes a block opened by `fence`: the same character, at least as many."""
    return re.compile(r"^ {0,3}" + re.escape(fence[0]) + "{" + str(len(fence)) + r",}\s*$")


def _opens_shell_block(lines, index):
    if index >= len(lines):
        return False
    match = FENCE.match(lines[index])
    if not match:
        return False
    words = match.group(3).split()
    return bool(words) and words[0] in SHELL_INFO


def session_script(blocks, state_dir):
    """One bash script that runs each block in turn, its output in a file of its own.

    Before each block the script records the block's number, so that when `set -e` ends the
    session the runner knows which block it was in.
    """
    parts = ["set -euo pipefail"]
    for number, (_, runs, _, code) in enumerate(blocks):
        if not runs:
            continue
        block_file = os.path.join(state_dir, f"block-{number}.sh")
        with open(block_file, "w", encoding="utf-8") as file:
            file.write(code)
        output = os.path.join(state_dir, f"output-{number}.txt")
        parts.append(f"echo {number} > {_quote(os.path.join(state_dir, 'current'))}")
        parts.append(f"source {_quote(block_file)} > {_quote(output)} 2>&1 < /dev/null")
    parts.append(f"echo done > {_quote(os.path.join(state_dir, 'current'))}")
    return "\n".join(parts) + "\n"


def _quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


def watched_melt(programs, path, seconds):
    """Writes into `programs` a melt that runs the real one found on `path` under a time limit,
    once more when that limit stopped it; nothing when there is no melt."""
    real = shutil.which("melt", path=path)
    if real is None:
        return
    wrapper = os.path.join(programs, "melt")
    with open(wrapper, "w", encoding="utf-8") as file:
        file.write(f"""#!/bin/bash
# The real melt, stopped when a run is still going after {seconds} s and then tried once more.
for attempt in 1 2; do
  timeout --foreground -k 10 {seconds} {_quote(real)} "$@"
  status=$?
  if [ "$status" -ne 124 ] && [ "$status" -ne 137 ]; then exit "$status"; fi
  echo "melt was still running after {seconds} s: stopped (attempt $attempt of 2)" >&2
done
exit "$status"
""")
    os.chmod(wrapper, 0o755)


def tail(text):
    if len(text) <= SHOWN_OUTPUT:
        return text
    return "[... output cut ...]\n" + text[-SHOWN_OUTPUT:]


def run_page(page, blocks, args):
    root = tempfile.mkdtemp(prefix="tesselon-docs-")
    try:
        names = ("work", "home", "tmp", "state", "programs")
        work, home, tmp, state, programs = (os.path.join(root, name) for name in names)
        for folder in (work, home, tmp, state, programs):
            os.mkdir(folder)
        path = os.pathsep.join([os.path.abspath(args.bin), os.environ.get("PATH", "/usr/bin:/bin")])
        watched_melt(programs, path, args.watch_seconds)
        env = dict(os.environ)
        env.update({
            "HOME": home,
            "TMPDIR": tmp,
            "PATH": os.pathsep.join([programs, path]),
            "FREI0R_PATH": os.path.abspath(args.frei0r),
            "TESSELON_SOURCE": os.path.abspath(args.source),
        })
        script = os.path.join(state, "session.sh")
        with open(script, "w", encoding="utf-8") as file:
            file.write(session_script(blocks, state))
        # A session of its own, so that whatever a block leaves running is stopped with it.
        process = subprocess.Popen(["bash", "-euo", "pipefail", script], cwd=work, env=env,
                                   stdin=subprocess.DEVNULL, start_new_session=True)
        try:
            status = process.wait(timeout=args.timeout)
        except subprocess.TimeoutExpired:
            status = None
        finally:
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            process.wait()
        try:
            with open(os.path.join(state, "current"), encoding="utf-8") as file:
                current = file.read().strip()
        except FileNotFoundError:
            current = ""
        if status == 0 and current == "done":
            ran = sum(1 for block in blocks if block[1])
            print(f"{page}: every block ran ({ran} run, {len(blocks) - ran} marked not run)")
            return 0
        if not current.isdigit():
            print(f"{page}: the shell session ended before its first block ({status})")
            return 1
        number = int(current)
        line = blocks[number][0]
        output_file = os.path.join(state, f"output-{number}.txt")
        with open(output_file, encoding="utf-8", errors="replace") as file:
            output = file.read()
        why = f"timed out after {args.timeout} s" if status is None else f"exit status {status}"
        print(f"{page}:{line}: the block starting here failed ({why})")
        print("--- the block ---")
        print(blocks[number][3], end="")
        print("--- its output ---")
        print(tail(output), end="" if output.endswith("\n") or not output else "\n")
        print("---")
        return 1
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main(argv):
    parser = argparse.ArgumentParser(description="Runs a documentation page's shell blocks.")
    parser.add_argument("page")
    parser.add_argument("--source", required=True, help="the repository's folder")
    parser.add_argument("--bin", required=True, help="the release build's bin/ folder")
    parser.add_argument("--frei0r", required=True, help="the built frei0r module's folder")
    parser.add_argument("--timeout", type=int, default=900, help="seconds for the whole page")
    parser.add_argument("--watch-seconds", type=int, default=180,
                        help="seconds a run of melt may take before it is stopped and tried again")
    parser.add_argument("--list", action="store_true", help="list the blocks, run nothing")
    args = parser.parse_args(argv[1:])
    page = os.path.relpath(os.path.abspath(args.page), os.path.abspath(args.source))
    try:
        blocks = read_blocks(args.page)
    except (PageError, OSError) as error:
        print(error)
        return 2
    if args.list:
        for line, runs, reason, _ in blocks:
            print(f"{page}:{line}: " + ("runs" if runs else f"not run: {reason}"))
        return 0
    return run_page(page, blocks, args)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
