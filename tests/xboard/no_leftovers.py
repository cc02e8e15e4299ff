#!/usr/bin/env python3
"""Runs a command and fails if any process it started outlives it.

This process becomes a child subreaper (Linux), so every descendant of the
command that is orphaned (a display server, a GUI, an engine whose parent
was killed) is re-parented here instead of to init. Whatever is still our
child once the command has ended was left behind: it is listed, ended and
the run fails. Only our own descendants are ever looked at, so other
people's servers on the same machine do not count.

usage: no_leftovers.py COMMAND [ARG...]
Exit status: the command's, or 1 when something was left running.
"""

import ctypes
import os
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from process_group import live_processes  # noqa: E402

PR_SET_CHILD_SUBREAPER = 36


def become_subreaper():
    if ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def descendants(root=None):
    """Live processes below `root` (default: this process), with their
    command lines."""
    root = root or os.getpid()
    parents = {pid: parent for pid, (parent, _) in live_processes().items()}
    found, frontier = {}, [root]
    while frontier:
        parent = frontier.pop()
        for pid, ppid in parents.items():
            if ppid == parent and pid not in found:
                found[pid] = _command_line(pid)
                frontier.append(pid)
    return found


def _command_line(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return "?"


def reap():
    """Collects the exit status of re-parented processes that have ended."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def leftovers():
    """What is still running below us. Asked the moment the command has
    ended: a tool that ends its processes waits for them, so nothing may
    still be on its way out (not even a server told to go by the kernel
    because its parent died)."""
    reap()
    return descendants()


def end(processes):
    for pid in processes:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    time.sleep(0.2)
    reap()


def report(left):
    """Prints what was left, ends it, and returns whether anything was."""
    for pid, command in sorted(left.items()):
        print("LEFT RUNNING: process %d: %s" % (pid, command))
    end(left)
    return bool(left)


def main(argv):
    become_subreaper()
    status = subprocess.call(argv)
    if report(leftovers()):
        return 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
