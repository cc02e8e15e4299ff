#!/usr/bin/env bash
# talvo against talvo inside the real xboard, in match mode, on a virtual
# display: fails on any game without a proper result, any time forfeit,
# illegal move or false claim, and any engine process that crashed, was
# killed or wrote to standard error (sanitizer reports included), and on any
# process of the match left running after it. With a UCI engine, talvo
# plays it through polyglot (talvo-uci: the same engine, the other front end).
#
# usage: xboard_games.sh TALVO CONTROL MAX_MOVES OUT_DIR [UCI_ENGINE]
# Exit status 77 (skipped) where xboard or Xvfb, or polyglot for a UCI
# engine, is not installed.
set -uo pipefail
talvo=$1 control=$2 max_moves=$3 out=$4 uci=${5:-}
games=2
# Under the sanitizers one game per control keeps the suite short; the
# clocks are real, so the engines simply search less deeply.
[ "${TALVO_SANITIZED:-0}" = 1 ] && games=1
opponent=()
if [ -n "$uci" ]; then
  if ! command -v polyglot >/dev/null && [ ! -x /usr/games/polyglot ]; then
    echo "SKIPPED: needs polyglot for a UCI engine (Debian: apt-get install polyglot)"
    exit 77
  fi
  opponent=(--uci "$uci")
fi
here=$(cd "$(dirname "$0")" && pwd)
exec python3 "$here/no_leftovers.py" "$here/../../tools/match" --talvo "$talvo" "${opponent[@]}" --games "$games" \
  --tc "$control" --max-moves "$max_moves" --out "$out" --screenshot "$out/xboard.png" --strict
