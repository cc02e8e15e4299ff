"""Scoring of the match directories that tools/match writes.

A match directory holds xboard's saved games (games.pgn), its debug log
(xboard.debug), the engine wrappers' process log (processes.log: one
"NAME PID started" line when an engine starts and "NAME PID STATUS" when it
ends) and each engine's standard error (NAME.PID.stderr). talvo is always
xboard's first engine, so it has White in the odd-numbered games of a
directory and Black in the even ones.

The verdict counts, from talvo's point of view: wins, draws and losses, the
Elo difference with its 95 % error bar, and every abnormal ending: a game
without a result, a time forfeit, an illegal move, a false claim, an engine
process that crashed or wrote to standard error.
"""

import argparse
import math
import os
import re
from dataclasses import dataclass, field

RESULTS = ("1-0", "0-1", "1/2-1/2", "*")

# How xboard words the endings that are somebody's fault rather than chess.
ABNORMAL = re.compile(
    r"on time|[Ff]alse|[Ii]llegal|[Ii]nvalid|[Ff]orfeit|crash|exit|disconnect|unexpected|[Ee]rror|abort")

# The two-sided z value of a 95 % confidence interval.
Z95 = 1.959964


@dataclass
class Game:
    tags: dict = field(default_factory=dict)
    result: str = "*"
    ending: str = ""  # the comment just before the result: why the game ended
    moves: int = 0  # full moves played (a game from a set-up position counts from it)


# ---------------------------------------------------------------- PGN

_TAG = re.compile(r'\[\s*([A-Za-z0-9_]+)\s+"((?:[^"\\]|\\.)*)"\s*\]')
_TOKEN = re.compile(r"""
      \{(?P<comment>[^}]*)\}?     # brace comment (may span lines)
    | ;[^\n]*                     # rest-of-line comment
    | (?P<open>\()  | (?P<close>\))
    | (?P<number>\d+)\.+          # move number, "12." or "12..."
    | (?P<result>1-0|0-1|1/2-1/2|\*)
    | \$\d+                       # numeric annotation glyph
    | (?P<word>[^\s{}();]+)
""", re.VERBOSE)


def _tag_value(text):
    return re.sub(r"\\(.)", r"\1", text)


def read_pgn(text):
    """Returns the games of a PGN text in order.

    Tolerates what xboard writes and what a killed xboard leaves: CRLF line
    ends, comments spanning lines, variations, and a last game cut off
    before its result (it counts as unfinished).
    """
    games = []
    game = None
    in_tags = False
    movetext = []

    def finish():
        if game is None:
            return
        depth = 0
        last = None  # the last main-line token before the result: comment or move
        first_number = last_number = None
        for match in _TOKEN.finditer("\n".join(movetext)):
            if match.group("open"):
                depth += 1
            elif match.group("close"):
                depth = max(0, depth - 1)
            elif depth:
                continue
            elif match.group("comment") is not None:
                last = ("comment", " ".join(match.group("comment").split()))
            elif match.group("number"):
                number = int(match.group("number"))
                first_number = number if first_number is None else first_number
                last_number = number
            elif match.group("result"):
                game.result = match.group("result")
                if last and last[0] == "comment":
                    game.ending = last[1]
                break
            elif match.group("word"):
                last = ("move", match.group("word"))
        if first_number is not None:
            game.moves = last_number - first_number + 1
        tag_result = game.tags.get("Result")
        if tag_result in RESULTS:
            game.result = tag_result
        games.append(game)

    for raw in text.splitlines():
        line = raw.rstrip("\r")
        tag = _TAG.match(line.strip()) if line.lstrip().startswith("[") else None
        if tag:
            if not in_tags:
                finish()
                game = Game()
                movetext = []
                in_tags = True
            game.tags[tag.group(1)] = _tag_value(tag.group(2))
        elif line.lstrip().startswith("%"):
            continue  # escape line
        else:
            in_tags = False
            if game is not None:
                movetext.append(line)
    finish()
    return games


# ---------------------------------------------------------------- Elo


def elo(score):
    return -400 * math.log10(1 / score - 1)


def elo_estimate(wins, draws, losses):
    """The Elo difference for a score and half the width of its 95 %
    interval (the interval of the mean game score carried through the
    logistic curve); None when no game was finished or the score is 0 or 1."""
    played = wins + draws + losses
    if played == 0:
        return None
    score = (wins + draws / 2) / played
    if score <= 0 or score >= 1:
        return None
    variance = (wins * (1 - score) ** 2 + draws * (0.5 - score) ** 2 + losses * score ** 2) / played
    error = math.sqrt(variance / played)
    low = max(score - Z95 * error, 0.001)
    high = min(score + Z95 * error, 0.999)
    difference = elo(score)
    if abs(difference) < 0.05:
        difference = 0.0  # no "-0.0"
    return difference, (elo(high) - elo(low)) / 2


def elo_line(wins, draws, losses):
    estimate = elo_estimate(wins, draws, losses)
    played = wins + draws + losses
    if played == 0:
        return "Elo difference: n/a (no finished games)"
    if estimate is None:
        return "Elo difference: n/a (score %d %%)" % int(100 * (wins + draws / 2) / played)
    return "Elo difference: %+.1f +/- %.1f (95 %%)" % estimate


# ---------------------------------------------------------------- xboard's debug log

_DEBUG_LINE = re.compile(r"^\d+ ([<>])(first |second): ?(.*)$")
_COORDINATE_MOVE = re.compile(r"^(usermove )?[a-h][1-8][a-h][1-8][a-z]?$")


@dataclass
class EngineEnd:
    quit_sent: bool = False
    thinking: bool = False  # asked for a move it had not given when xboard sent quit


def read_engine_ends(debug_text):
    """Whether xboard sent each engine "quit", and whether the engine was
    still searching a move then. An engine that reads its input only
    between moves cannot see quit in time, and xboard kills it."""
    ends = {"first": EngineEnd(), "second": EngineEnd()}
    force = {"first": True, "second": True}
    for line in debug_text.splitlines():
        match = _DEBUG_LINE.match(line)
        if not match:
            continue
        direction, engine, text = match.group(1), match.group(2).strip(), match.group(3).strip()
        end = ends[engine]
        if direction == "<":
            if text.startswith("move ") or text.startswith("resign") or text.split(" ")[0] in RESULTS:
                end.thinking = False
        elif text == "quit":
            end.quit_sent = True
        elif text == "force":
            force[engine] = True
        elif text in ("new", "playother"):
            force[engine] = False
        elif text == "go":
            force[engine] = False
            end.thinking = True
        elif _COORDINATE_MOVE.match(text) and not force[engine]:
            end.thinking = True
    return ends


# ---------------------------------------------------------------- the verdict


def _read(path, mode="r"):
    try:
        with open(path, mode, **({} if "b" in mode else {"errors": "replace"})) as f:
            return f.read()
    except FileNotFoundError:
        return b"" if "b" in mode else ""


def _process_faults(directory, ends):
    """Lines about engine processes that ended badly, split into faults
    (crashed, killed mid-match, wrote to standard error) and notes (ended
    with a match that was stopped, or killed by xboard at the end while
    still thinking: no fault of the engine)."""
    faults, notes = [], []
    started = {}  # (name, pid) -> still running
    last_started = {}
    stopping = False  # the match tool ended xboard and its engines from here on
    for line in _read(os.path.join(directory, "processes.log")).splitlines():
        words = line.split()
        if len(words) != 3:
            continue
        name, pid, what = words
        key = (name, pid)
        if name == "match" and what == "stopping":
            stopping = True
            continue
        if what == "started":
            started[key] = True
            last_started[name] = pid
            continue
        started.pop(key, None)
        if what in ("0", "1"):  # 0: left on quit, 1: left at end of input
            continue
        end = ends["first" if name == "talvo" else "second"]
        if stopping:  # by SIGTERM, SIGKILL, or a broken pipe as xboard went first
            notes.append("  %s process %s (%s) was ended with the stopped match" % (name, pid, directory))
        elif what == "143" and end.quit_sent and last_started.get(name) == pid:
            continue  # xboard's SIGTERM after quit, to an engine that did not decline it
        else:
            faults.append("  %s process %s (%s) ended with status %s" % (name, pid, directory, what))
    for (name, pid) in started:
        end = ends["first" if name == "talvo" else "second"]
        if stopping:
            notes.append("  %s process %s (%s) was ended with the stopped match" % (name, pid, directory))
        elif last_started.get(name) == pid and end.quit_sent and end.thinking:
            notes.append("  %s process %s (%s) was still thinking on a move when the match ended; xboard "
                         "killed it after waiting for it to read quit (not a crash)" % (name, pid, directory))
        else:
            faults.append("  %s process %s (%s) has no recorded end (killed)" % (name, pid, directory))
    for entry in sorted(os.listdir(directory)) if os.path.isdir(directory) else []:
        parts = entry.split(".")
        if len(parts) != 3 or parts[0] not in ("talvo", "opponent") or parts[2] != "stderr":
            continue
        text = _read(os.path.join(directory, entry), "rb")
        if text:
            first = text[:200].decode("utf-8", "replace").split("\n")[0]
            faults.append("  %s %s (%s) wrote to standard error: %s" % (parts[0], parts[1], directory, first))
    return faults, notes


def score(directories, expected=0, stopped="", seconds=None):
    """Scores match directories together. Returns the report's lines and
    whether the match failed (any abnormal ending, crash, illegal move,
    missing game, or a match that was stopped, for which `stopped` says
    why)."""
    games = []  # (directory, number in it, game)
    process_faults, process_notes, xboard_ends, illegal = [], [], [], []
    for directory in directories:
        for index, game in enumerate(read_pgn(_read(os.path.join(directory, "games.pgn"))), 1):
            round_tag = game.tags.get("Round", "")
            games.append((directory, int(round_tag) if round_tag.isdigit() else index, game))
        debug = _read(os.path.join(directory, "xboard.debug"))
        faults, notes = _process_faults(directory, read_engine_ends(debug))
        process_faults += faults
        process_notes += notes
        for line in debug.splitlines():
            # xboard saves no game without a move, but it announces every
            # game end to the first engine with a result line.
            match = re.match(r"^\d+ >first : result (.*)$", line)
            if match and ABNORMAL.search(match.group(1)):
                xboard_ends.append(match.group(1))
            if re.search(r"Illegal move|[Ii]nvalid move", line):
                illegal.append(line)

    wins = draws = losses = abnormal = talvo_abnormal = total_moves = 0
    endings = {}
    details = []
    for directory, number, game in games:
        talvo_white = number % 2 == 1
        result = game.result
        loser = ""
        if result == "1-0":
            loser = "opponent" if talvo_white else "talvo"
        elif result == "0-1":
            loser = "talvo" if talvo_white else "opponent"
        if loser == "opponent":
            wins += 1
        elif loser == "talvo":
            losses += 1
        elif result == "1/2-1/2":
            draws += 1
        blame = ""
        if result not in ("1-0", "0-1", "1/2-1/2"):
            blame = "unfinished"
        elif ABNORMAL.search(game.ending):
            blame = "blame: " + (loser or "talvo or opponent")
        if blame:
            abnormal += 1
            if blame != "blame: opponent":
                talvo_abnormal += 1
            details.append("  game %d of %s (talvo %s, %d moves): %s {%s} - %s" % (
                number, os.path.join(directory, "games.pgn"), "white" if talvo_white else "black",
                game.moves, result, game.ending, blame))
        ending = game.ending or "(none)"
        endings[ending] = endings.get(ending, 0) + 1
        total_moves += game.moves

    n = len(games)
    first = games[0][2] if games else None
    names = "%s vs %s" % (first.tags.get("White", "?"), first.tags.get("Black", "?")) if first else "(no games)"
    control = first.tags.get("TimeControl", "?") if first else "-"
    played = wins + draws + losses
    talvo_crashes = sum(1 for line in process_faults if line.startswith("  talvo"))
    opponent_crashes = sum(1 for line in process_faults if line.startswith("  opponent"))

    lines = [
        "Match: %s, %d game%s at %s%s" % (names, n, "" if n == 1 else "s", control,
                                           ", %d s" % seconds if seconds is not None else ""),
        "talvo: %d wins, %d draws, %d losses (score %.1f %%)" % (
            wins, draws, losses, 100 * (wins + draws / 2) / played if played else 0),
        elo_line(wins, draws, losses),
        "Endings:" + "".join(" [%s] %d;" % item for item in endings.items()),
        "Average length: %.1f moves" % (total_moves / n if n else 0),
        "Abnormal endings: %d (talvo: %d), in xboard's log: %d, crashed engine processes: talvo %d, "
        "opponent %d, illegal moves: %d" % (abnormal, talvo_abnormal, len(xboard_ends), talvo_crashes,
                                            opponent_crashes, len(illegal)),
    ]
    lines += details
    if stopped:
        lines.append("  " + stopped)
    if expected and n < expected:
        lines.append("  only %d of %d games were played" % (n, expected))
    lines += process_faults + process_notes
    lines += ["  game ended: " + end for end in xboard_ends[:5]]
    lines += ["  xboard: " + line for line in illegal[:5]]
    lines.append("Files: " + " ".join(directories))
    failed = bool(abnormal or xboard_ends or process_faults or illegal or stopped or (expected and n < expected))
    return lines, failed


def main(argv):
    """The command line of tools/match-score; returns the exit status."""
    parser = argparse.ArgumentParser(prog="match-score", description="Scores match directories written by tools/match.")
    parser.add_argument("directories", metavar="DIR", nargs="+", help="a match directory")
    parser.add_argument("--games", metavar="N", type=int, default=0,
                        help="the number of games that should have been played")
    parser.add_argument("--strict", action="store_true", help="exit 1 on any abnormal ending or engine crash")
    parser.add_argument("--stopped", action="store_true", help="the match was stopped before its end")
    parser.add_argument("--seconds", metavar="S", type=int, help="the match's duration, for the summary")
    args = parser.parse_args(argv)
    stopped = "the match did not finish in time and was stopped" if args.stopped else ""
    lines, failed = score(args.directories, args.games, stopped, args.seconds)
    print("\n".join(lines))
    if args.strict and failed:
        print("FAILED")
        return 1
    return 0
