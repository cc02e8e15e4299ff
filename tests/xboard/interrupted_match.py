#!/usr/bin/env python3
"""A match interrupted in the middle of a game (SIGINT as from Ctrl-C,
SIGTERM as from a test runner's timeout) must end every process it started
(the display server, xboard, both engine wrappers and engines) before it
exits, and still print the score so far.

usage: interrupted_match.py TALVO OUT_DIR
Exit status 77 (skipped) where xboard or Xvfb is not installed.
"""

import os
import shutil
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True
import no_leftovers  # noqa: E402  (beside this file)

MATCH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "match")


def game_under_way(out):
    try:
        with open(os.path.join(out, "xboard.debug"), errors="replace") as f:
            return " <second: move " in f.read()
    except FileNotFoundError:
        return False


def interrupt(talvo, out, signum):
    """Returns a list of what went wrong (empty when all is well)."""
    shutil.rmtree(out, ignore_errors=True)  # no stale log to fool the wait below
    match = subprocess.Popen([sys.executable, MATCH, "--talvo", talvo, "--games", "4", "--tc", "40/1",
                              "--out", out], stdout=subprocess.PIPE, text=True)
    deadline = time.monotonic() + 120
    while not game_under_way(out) and match.poll() is None and time.monotonic() < deadline:
        time.sleep(0.1)
    if match.poll() is not None:
        output = match.communicate()[0]
        if match.returncode == 77:
            print(output, end="")
            sys.exit(77)
        return ["the match ended (status %d) before it could be interrupted:\n%s" % (match.returncode, output)]
    # What must go: proof that the check below is not vacuous.
    running = " ".join(no_leftovers.descendants(match.pid).values())
    problems = ["no %s was running during the game" % what for what in ("Xvfb", "xboard", "--run-engine talvo",
                                                                          "--run-engine opponent")
                if what not in running]
    match.send_signal(signum)
    try:
        output = match.communicate(timeout=60)[0]
    except subprocess.TimeoutExpired:
        match.kill()
        output = match.communicate()[0]
        problems.append("the match did not end within 60 s of the signal")
    name = signal.Signals(signum).name
    if match.returncode != 128 + signum:
        problems.append("exit status %d, not %d" % (match.returncode, 128 + signum))
    if "interrupted by %s" % name not in output:
        problems.append("the report does not say that the match was interrupted")
    if "crashed engine processes: talvo 0, opponent 0" not in output:
        problems.append("engines ended with the match were reported as crashed")
    left = no_leftovers.leftovers()
    if left:
        problems.append("left running: " + "; ".join("%d %s" % item for item in sorted(left.items())))
        no_leftovers.end(left)
    if problems:
        problems.append("the report was:\n" + output)
    return problems


def main(argv):
    talvo, out = argv
    no_leftovers.become_subreaper()
    failed = False
    for signum in (signal.SIGINT, signal.SIGTERM):
        problems = interrupt(talvo, os.path.join(out, signal.Signals(signum).name), signum)
        name = signal.Signals(signum).name
        for problem in problems:
            print("FAIL (%s): %s" % (name, problem))
        if not problems:
            print("%s: the match stopped, reported it and left nothing running" % name)
        failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
