"""Unit tests of the match tool: PGN reading, the Elo line, the verdict over
a match directory, the option and time-control parsing, and the engine
wrapper that records how an engine process ended."""

import importlib.machinery
import importlib.util
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, "..", "..", "tools")
MATCH = os.path.join(TOOLS, "match")
sys.path.insert(0, TOOLS)
import match_score  # noqa: E402
import process_group  # noqa: E402

_loader = importlib.machinery.SourceFileLoader("match_tool", MATCH)
match_tool = importlib.util.module_from_spec(importlib.util.spec_from_loader("match_tool", _loader))
_loader.exec_module(match_tool)


def fixture(name):
    with open(os.path.join(HERE, "data", name)) as f:
        return f.read()


ONE_DRAW = '[Round "1"]\n[White "talvo"]\n[Black "other"]\n[Result "1/2-1/2"]\n\n1. e4 e5 {Draw agreed} 1/2-1/2\n'


class PgnReading(unittest.TestCase):
    # round, result, ending, full moves
    EXPECTED = [
        ("1", "1-0", "White mates", 4),  # a comment spanning lines in the moves
        ("2", "1-0", "Black loses on time", 3),  # a variation with a result inside a comment inside it
        ("3", "1/2-1/2", "Xboard adjudication: long game", 4),  # from a position at move 30, Black first
        ("4", "*", "", 2),  # cut off: xboard was stopped in the middle of the game
    ]

    def check(self, games):
        self.assertEqual([(g.tags["Round"], g.result, g.ending, g.moves) for g in games], self.EXPECTED)

    def test_games_as_xboard_saves_them(self):
        self.check(match_score.read_pgn(fixture("match.pgn")))

    def test_crlf_line_ends(self):
        self.check(match_score.read_pgn(fixture("match.pgn").replace("\n", "\r\n")))

    def test_tag_values_with_escapes(self):
        games = match_score.read_pgn('[White "talvo \\"QX\\" \\\\ 1"]\n[Result "0-1"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n')
        self.assertEqual(games[0].tags["White"], 'talvo "QX" \\ 1')
        self.assertEqual((games[0].result, games[0].ending, games[0].moves), ("0-1", "", 2))


class EloLine(unittest.TestCase):
    def test_scores(self):
        for (wins, draws, losses), line in [
            ((0, 0, 0), "Elo difference: n/a (no finished games)"),
            ((1, 0, 0), "Elo difference: n/a (score 100 %)"),
            ((0, 0, 1), "Elo difference: n/a (score 0 %)"),
            ((0, 4, 0), "Elo difference: +0.0 +/- 0.0 (95 %)"),
            ((10, 5, 5), "Elo difference: +88.7 +/- 143.9 (95 %)"),
            ((1, 2, 7), "Elo difference: -240.8 +/- 566.7 (95 %)"),
            ((3, 1, 1), "Elo difference: +147.2 +/- 653.9 (95 %)"),  # interval clamped at 99.9 %
            ((1, 0, 99), "Elo difference: -798.3 +/- 296.5 (95 %)"),
        ]:
            with self.subTest(wins=wins, draws=draws, losses=losses):
                self.assertEqual(match_score.elo_line(wins, draws, losses), line)


def debug_log(*lines):
    return "".join("%d %s\n" % (100 + i, line) for i, line in enumerate(lines))


class EngineEnds(unittest.TestCase):
    def test_thinking_when_quit_arrives(self):
        for lines, thinking in [
            ((">first : new", ">first : go", ">first : quit"), True),
            ((">first : go", "<first : move e2e4", ">first : quit"), False),
            ((">first : new", ">first : e2e4", ">first : quit"), True),  # talvo has Black and must answer
            ((">first : new", ">first : usermove e2e4", ">first : quit"), True),
            ((">first : go", ">first : force", ">first : quit"), True),  # force does not end a search
            ((">first : new", ">first : force", ">first : e2e4", ">first : result 1-0", ">first : quit"), False),
            ((">first : go", "<first : 1/2-1/2 {3 repetitions}", ">first : quit"), False),
        ]:
            with self.subTest(lines=lines):
                end = match_score.read_engine_ends(debug_log(*lines))["first"]
                self.assertTrue(end.quit_sent)
                self.assertEqual(end.thinking, thinking)
                self.assertFalse(match_score.read_engine_ends(debug_log(*lines))["second"].quit_sent)


class Verdict(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="match-test.")
        self.addCleanup(shutil.rmtree, self.dir)

    def write(self, name, text):
        with open(os.path.join(self.dir, name), "w") as f:
            f.write(text)

    def test_a_match_with_a_forfeit_and_an_unfinished_game(self):
        self.write("games.pgn", fixture("match.pgn"))
        self.write("xboard.debug", debug_log(">first : result 1-0 {White mates}",
                                             ">first : result 1-0 {Black loses on time}"))
        lines, failed = match_score.score([self.dir], expected=5, seconds=12)
        self.assertTrue(failed)
        d = self.dir + "/games.pgn"
        self.assertEqual(lines[:-1], [
            "Match: talvo v1.2 QX vs Fairy-Max 5.0b, 4 games at 40/60, 12 s",
            "talvo: 1 wins, 1 draws, 1 losses (score 50.0 %)",
            "Elo difference: +0.0 +/- 561.2 (95 %)",
            "Endings: [White mates] 1; [Black loses on time] 1; [Xboard adjudication: long game] 1; [(none)] 1;",
            "Average length: 3.2 moves",
            "Abnormal endings: 2 (talvo: 2), in xboard's log: 1, crashed engine processes: talvo 0, opponent 0, "
            "illegal moves: 0",
            "  game 2 of %s (talvo black, 3 moves): 1-0 {Black loses on time} - blame: talvo" % d,
            "  game 4 of %s (talvo black, 2 moves): * {} - unfinished" % d,
            "  only 4 of 5 games were played",
            "  game ended: 1-0 {Black loses on time}",
        ])
        self.assertEqual(lines[-1], "Files: " + self.dir)

    def test_colours_follow_the_round_when_a_game_is_missing(self):
        # xboard saves no game without a move: round 1 is missing here, and
        # the opponent's time loss in round 2 is talvo's win with Black.
        self.write("games.pgn", '[Round "2"]\n[Result "0-1"]\n\n1. e4 e5 {White loses on time} 0-1\n')
        lines, _ = match_score.score([self.dir])
        self.assertIn("talvo: 1 wins, 0 draws, 0 losses (score 100.0 %)", lines)
        self.assertIn("blame: opponent", lines[6])
        self.assertIn("Abnormal endings: 1 (talvo: 0)", lines[5])

    def test_engine_processes(self):
        thinking = debug_log(">first : go", ">first : quit", ">second: quit")
        idle = debug_log(">first : go", "<first : move e2e4", ">first : quit", ">second: quit")
        d = self.dir
        # process log, debug log, standard error of talvo, a line of the
        # report, whether the match fails, talvo's crash count
        for log, debug, stderr, line, fails, crashes in [
            ("talvo 7 started\ntalvo 7 0\nopponent 8 started\nopponent 8 1\n", idle, "", None, False, 0),
            ("talvo 7 started\ntalvo 7 139\n", idle, "", "  talvo process 7 (%s) ended with status 139" % d,
             True, 1),
            # SIGTERM: xboard's way to end an engine after quit (unless it declined), otherwise a fault
            ("talvo 7 started\ntalvo 7 143\n", idle, "", None, False, 0),
            ("talvo 7 started\ntalvo 7 143\n", debug_log(">first : go"), "",
             "  talvo process 7 (%s) ended with status 143" % d, True, 1),
            ("talvo 7 started\ntalvo 7 0\n", idle, "==7==ERROR: AddressSanitizer: heap-use-after-free\nat x\n",
             "  talvo 7 (%s) wrote to standard error: ==7==ERROR: AddressSanitizer: heap-use-after-free" % d,
             True, 1),
            ("talvo 7 started\n", thinking, "", "  talvo process 7 (%s) was still thinking on a move when the "
             "match ended; xboard killed it after waiting for it to read quit (not a crash)" % d, False, 0),
            ("talvo 7 started\n", idle, "", "  talvo process 7 (%s) has no recorded end (killed)" % d, True, 1),
            # an engine that crashed and was restarted: the first one was not killed at the end
            ("talvo 7 started\ntalvo 9 started\n", thinking, "",
             "  talvo process 7 (%s) has no recorded end (killed)" % d, True, 1),
            ("talvo 7 started\nmatch 5 stopping\ntalvo 7 143\n", idle, "",
             "  talvo process 7 (%s) was ended with the stopped match" % d, False, 0),
        ]:
            with self.subTest(log=log, stderr=stderr):
                for entry in os.listdir(d):
                    os.remove(os.path.join(d, entry))
                self.write("games.pgn", ONE_DRAW)
                self.write("processes.log", log)
                self.write("xboard.debug", debug)
                self.write("talvo.7.stderr", stderr)
                lines, failed = match_score.score([d])
                self.assertEqual(failed, fails)
                self.assertIn("crashed engine processes: talvo %d, opponent 0" % crashes, lines[5])
                if line:
                    self.assertIn(line, lines)
                else:
                    self.assertEqual(len(lines), 7)

    def test_command_line(self):
        self.write("games.pgn", ONE_DRAW)
        score = os.path.join(TOOLS, "match-score")
        for args, status, last in [
            ([self.dir], 0, "Files: " + self.dir),
            (["--strict", "--games", "2", self.dir], 1, "FAILED"),
            (["--strict", "--stopped", self.dir], 1, "FAILED"),
            (["--games"], 2, ""),
            ([], 2, ""),
        ]:
            with self.subTest(args=args):
                run = subprocess.run([sys.executable, score] + args, capture_output=True, text=True)
                self.assertEqual(run.returncode, status, run.stderr)
                self.assertEqual(run.stdout.splitlines()[-1] if run.stdout else "", last)


class Options(unittest.TestCase):
    def test_time_controls(self):
        for text, args, seconds in [
            ("40/1", ["-tc", "1", "-mps", "40", "-inc", "-1"], 60),
            ("40/0:30", ["-tc", "0:30", "-mps", "40", "-inc", "-1"], 30),
            ("0:10+1", ["-tc", "0:10", "-inc", "1"], 10),
            ("2+0", ["-tc", "2", "-inc", "0"], 120),
        ]:
            with self.subTest(text=text):
                control = match_tool.TimeControl(text)
                self.assertEqual((control.xboard_args, control.base_seconds), (args, seconds))
        for text in ("40", "40/1:60", "1:5+1", "0+1", "40/0", "1+", "+1", "40/1+1"):
            with self.subTest(text=text):
                self.assertRaises(match_tool.UsageError, match_tool.TimeControl, text)

    def test_usage_errors(self):
        for args, message in [
            (["--games", "0"], "--games needs a positive number"),
            (["--games", "ten"], "--games needs a positive number"),
            (["--max-moves", "-1"], "--max-moves needs a number"),
            (["--concurrency", "0"], "--concurrency needs a positive number"),
            (["--tc"], "argument --tc: expected one argument"),
            (["--games", "2", "--colour"], "unrecognized arguments: --colour"),
            (["games"], "unrecognized arguments: games"),
        ]:
            with self.subTest(args=args):
                with self.assertRaises(match_tool.UsageError) as raised:
                    match_tool.parse_args(args)
                self.assertEqual(str(raised.exception), message)
        run = subprocess.run([sys.executable, MATCH, "--bogus"], capture_output=True, text=True)
        self.assertEqual(run.returncode, 2)
        self.assertTrue(run.stderr.startswith("usage: tools/match"))

    def test_values(self):
        options = match_tool.parse_args(["--uci", "stockfish -x", "--elo", "1500", "--uci-option", "Hash=16",
                                         "--games", "3", "--concurrency", "8", "--strict", "--screenshot", ""])
        self.assertEqual((options.opponent_kind, options.opponent_command), ("uci", "stockfish -x"))
        self.assertEqual(options.uci_options, ["UCI_LimitStrength=true", "UCI_Elo=1500", "Hash=16"])
        self.assertEqual((options.games, options.concurrency, options.strict), (3, 3, True))
        self.assertIsNone(match_tool.parse_args(["--games", "2", "--help"]))

    def test_game_shares(self):
        # Every game is played once, and every instance but the last plays
        # as many games with White as with Black.
        for games in range(1, 13):
            for instances in range(1, games + 1):
                shares = match_tool.game_shares(games, instances)
                with self.subTest(games=games, instances=instances, shares=shares):
                    self.assertEqual(sum(shares), games)
                    self.assertLessEqual(len(shares), instances)
                    self.assertTrue(all(share > 0 for share in shares))
                    self.assertTrue(all(share % 2 == 0 for share in shares[:-1]))


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


class ProcessGroups(unittest.TestCase):
    def test_ending_a_group_ends_what_hides_in_it(self):
        # A leader deaf to SIGTERM, its child, and a grandchild orphaned by
        # its own parent's exit (as an engine is when xboard kills the
        # wrapper): all must be gone when end() returns.
        group = process_group.Group(["sh", "-c", 'trap "" TERM; sleep 100 & echo $!; (sleep 100 & echo $!); wait'],
                                 stdout=subprocess.PIPE, text=True)
        pids = [group.pid, int(group.process.stdout.readline()), int(group.process.stdout.readline())]
        self.assertTrue(group.running())
        self.assertTrue(all(alive(pid) for pid in pids))
        self.assertEqual(group.end(), -signal.SIGKILL)
        group.process.stdout.close()
        self.assertEqual([pid for pid in pids if alive(pid)], [])
        self.assertFalse(group.running())

    def test_a_match_past_its_time_is_stopped(self):
        # xboard can wait for ever on an engine that never answers a ping;
        # the wall-clock limit then ends xboard (with its engines) and the
        # display, and says so in the process log.
        out = tempfile.mkdtemp(prefix="match-test.")
        self.addCleanup(shutil.rmtree, out)
        options = match_tool.parse_args([])
        instance = match_tool.Instance(options, match_tool.TimeControl("40/1"), out, 2, "")
        instance.xboard = match_tool.Group(["sh", "-c", "sleep 100 & wait"])
        instance.xvfb = match_tool.Group(["sleep", "100"])
        instance.started, instance.limit = 0, 1
        instance.poll()
        self.assertTrue(instance.timed_out)
        self.assertFalse(instance.running())
        self.assertEqual([g.pid for g in (instance.xboard, instance.xvfb) if alive(g.pid) or g.members()], [])
        with open(os.path.join(out, "processes.log")) as f:
            self.assertEqual(f.read(), "match %d stopping\n" % os.getpid())


class EngineWrapper(unittest.TestCase):
    """The wrapper as xboard runs it: in the match directory, on the
    engine's standard input and output."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="match-test.")
        self.addCleanup(shutil.rmtree, self.dir)

    def start(self, code, drop_computer=False):
        with open(os.path.join(self.dir, "engines.json"), "w") as f:
            json.dump({"talvo": {"command": [sys.executable, "-c", code], "drop_computer": drop_computer}}, f)
        return subprocess.Popen([sys.executable, MATCH, "--run-engine", "talvo"], cwd=self.dir, text=True,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def records(self, wrapper):
        with open(os.path.join(self.dir, "processes.log")) as f:
            log = f.read()
        with open(os.path.join(self.dir, "talvo.%d.stderr" % wrapper.pid)) as f:
            return log, f.read()

    def test_ends(self):
        echo = "import sys\nfor line in sys.stdin: print(line, end='')"
        for code, drop, given, status, output, stderr in [
            (echo, False, "new\ncomputer\n", 0, "new\ncomputer\n", ""),
            # "computer" dropped, the input closed after "quit"
            (echo, True, "new\ncomputer\ngo\nquit\nnew\n", 0, "new\ngo\nquit\n", ""),
            ("import os, signal; os.kill(os.getpid(), signal.SIGSEGV)", False, "", 139, "", ""),
            ("import sys; sys.stderr.write('assertion failed\\n'); sys.exit(3)", False, "", 3, "",
             "assertion failed\n"),
        ]:
            with self.subTest(code=code, drop=drop):
                wrapper = self.start(code, drop)
                out, err = wrapper.communicate(given, timeout=30)
                self.assertEqual((wrapper.returncode, out, err), (status, output, ""))
                log, engine_stderr = self.records(wrapper)
                self.assertTrue(log.endswith("talvo %d started\ntalvo %d %d\n" % (wrapper.pid, wrapper.pid, status)))
                self.assertEqual(engine_stderr, stderr)

    def test_signals_reach_the_engine(self):
        # xboard interrupts an engine's search with SIGINT unless the
        # engine refused it: the wrapper must pass it on, not die of it.
        wrapper = self.start("import signal, sys, time\n"
                             "signal.signal(signal.SIGINT, lambda *a: sys.exit(5))\n"
                             "print('ready', flush=True)\ntime.sleep(30)")
        self.assertEqual(wrapper.stdout.readline(), "ready\n")
        wrapper.send_signal(signal.SIGINT)
        wrapper.communicate(timeout=30)
        self.assertEqual(wrapper.returncode, 5)
        self.assertIn("talvo %d 5\n" % wrapper.pid, self.records(wrapper)[0])

    def test_missing_engine(self):
        with open(os.path.join(self.dir, "engines.json"), "w") as f:
            json.dump({"talvo": {"command": ["/nonexistent/talvo"], "drop_computer": False}}, f)
        wrapper = subprocess.run([sys.executable, MATCH, "--run-engine", "talvo"], cwd=self.dir,
                                 capture_output=True, text=True, timeout=30)
        self.assertEqual(wrapper.returncode, 127)
        with open(os.path.join(self.dir, "processes.log")) as f:
            log = f.read()
        self.assertRegex(log, r"talvo (\d+) started\ntalvo \1 127\n")


if __name__ == "__main__":
    unittest.main()
