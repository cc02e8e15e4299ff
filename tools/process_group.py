"""Process groups for the match tools and their tests: what /proc says about
the processes on the machine, and a process started as the leader of a group
of its own, which can be ended with everything it started."""

import os
import signal
import subprocess
import time

# Seconds a stopped process group gets to end on SIGTERM before SIGKILL (an
# Xvfb ended by SIGTERM also removes its lock file and socket).
GRACE_SECONDS = 3


def live_processes():
    """{pid: (parent, group)} for every process that is not a zombie."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                # The command name may hold spaces and brackets: the fields
                # that matter follow its last closing bracket.
                fields = f.read().rsplit(")", 1)[1].split()
            if fields[0] != "Z":
                found[int(entry)] = (int(fields[1]), int(fields[2]))
        except (OSError, IndexError, ValueError):
            continue
    return found


# Every group started here, in order; a tool ends all of them on the way out.
groups = []


class Group:
    """A process started as the leader of a process group of its own.

    The leader is not reaped until the group has been ended: while it is an
    unreaped zombie its number cannot be reused, so signalling the group
    can only reach processes this tool started, however long they outlive
    it.
    """

    def __init__(self, argv, **popen_args):
        self.process = subprocess.Popen(argv, start_new_session=True, **popen_args)
        self.pid = self.process.pid
        self.ended = False
        groups.append(self)

    def running(self):
        """Whether the leader still runs (without reaping it)."""
        if self.ended:
            return False
        try:
            info = os.waitid(os.P_PID, self.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT)
        except ChildProcessError:
            return False
        return info is None

    def members(self):
        """The live processes of the group (zombies excluded)."""
        return [pid for pid, (_, group) in live_processes().items() if group == self.pid]

    def end(self):
        """Ends every process of the group, SIGTERM first, then reaps the
        leader. Returns the leader's exit status."""
        if self.ended:
            return self.process.returncode
        for signum in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(self.pid, signum)
            except ProcessLookupError:
                break
            deadline = time.monotonic() + GRACE_SECONDS
            while self.members() and time.monotonic() < deadline:
                time.sleep(0.05)
            if not self.members():
                break
        self.ended = True
        return self.process.wait()
