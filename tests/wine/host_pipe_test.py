#!/usr/bin/env python3
"""talvo-uci under Wine on a pipe of the host's, the way a Linux interface
(cutechess-cli, fastchess) starts it. Wine cannot peek at such a pipe, so the
engine cannot ask it whether a line waits; a search, on one thread or with
helpers, must still end on its own clock while the interface sends nothing
more, and on the interface's stop.

usage: host_pipe_test.py EMULATOR... PROGRAM
Exit status 0 when every step holds, 1 with the reason otherwise.
"""

import os
import select
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import process_group  # noqa: E402

# Wine may take seconds to start a program on a loaded machine; a 200 ms
# search must answer within a second of its "go".
START_SECONDS = 60
ANSWER_SECONDS = 1.0


class Engine:
    def __init__(self, argv):
        self.group = process_group.Group(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.pending = b""

    def send(self, line):
        self.group.process.stdin.write(line.encode() + b"\n")
        self.group.process.stdin.flush()

    def wait_for(self, prefix, seconds):
        """The first line starting with `prefix` within `seconds`, or None."""
        deadline = time.monotonic() + seconds
        out = self.group.process.stdout.fileno()
        while True:
            while b"\n" in self.pending:
                line, self.pending = self.pending.split(b"\n", 1)
                if line.startswith(prefix.encode()):
                    return line.decode(errors="replace").rstrip("\r")
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([out], [], [], left)[0]:
                return None
            chunk = os.read(out, 65536)
            if not chunk:
                return None
            self.pending += chunk


def run(engine):
    engine.send("uci")
    engine.send("setoption name OwnBook value false")
    engine.send("isready")
    if engine.wait_for("readyok", START_SECONDS) is None:
        return "no readyok after uci"
    # On one thread, then with helpers searching beside the main thread.
    for threads in (1, 4):
        engine.send("setoption name Threads value %d" % threads)
        started = time.monotonic()
        engine.send("go movetime 200")
        answer = engine.wait_for("bestmove", 10)
        taken = time.monotonic() - started
        if answer is None:
            return "no bestmove to go movetime 200 on %d threads within 10 s" % threads
        if taken > ANSWER_SECONDS:
            return "go movetime 200 on %d threads answered after %.2f s" % (threads, taken)
    # A stop that only the reading thread sees still ends every thread's search.
    engine.send("go infinite")
    if engine.wait_for("info depth 5", 10) is None:
        return "go infinite on 4 threads reached no depth 5 within 10 s"
    started = time.monotonic()
    engine.send("stop")
    if engine.wait_for("bestmove", 10) is None:
        return "no bestmove to stop on 4 threads within 10 s"
    taken = time.monotonic() - started
    if taken > ANSWER_SECONDS:
        return "stop on 4 threads answered after %.2f s" % taken
    # The input read so far must not be lost or reordered.
    engine.send("isready")
    if engine.wait_for("readyok", 10) is None:
        return "no readyok after the search"
    engine.send("quit")
    try:
        status = engine.group.process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        return "quit did not end the program"
    return None if status == 0 else "quit ended the program with status %d" % status


def main(argv):
    if len(argv) < 1:
        sys.stderr.write(__doc__)
        return 2
    engine = Engine(argv)
    try:
        failure = run(engine)
    finally:
        engine.group.end()
    if failure:
        print("host pipe: " + failure)
        return 1
    print("host pipe: go movetime 200 on 1 and 4 threads and stop answered in time")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
