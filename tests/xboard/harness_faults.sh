#!/usr/bin/env bash
# The game harness must fail a match, and say why, when an engine plays an
# illegal move, makes a false claim, crashes or hangs; otherwise a passing
# xboard test would prove nothing. An engine still lost in thought when the
# match ends is killed by xboard: that is reported as what it is, not as a
# crash, and the engine left orphaned by the kill must not outlive the match.
#
# usage: harness_faults.sh OUT_DIR
set -uo pipefail
out=$1
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
status=0
# fault : games : a line the report must hold : a line it must not hold
for case in "illegal:2:Forfeit due to invalid move:" \
  "claim:2:False draw claim:" \
  "crash:2:ended with status 139:" \
  "hang:1:still thinking on a move when the match ended:crashed engine processes: talvo [1-9]"; do
  IFS=: read -r fault games reason wrong <<<"$case"
  engine=$out/$fault-engine
  printf '#!/bin/sh\nFAULT=%s exec bash %q\n' "$fault" "$here/broken_engine.sh" >"$engine"
  chmod +x "$engine"
  report=$(python3 "$here/no_leftovers.py" "$here/../../tools/match" --talvo "$engine" --games "$games" \
    --tc 40/0:03 --max-moves 10 --out "$out/$fault" --strict)
  rc=$?
  [ "$rc" = 77 ] && { echo "$report"; exit 77; }
  if [ "$rc" != 1 ] || ! grep -q "$reason" <<<"$report" || { [ -n "$wrong" ] && grep -q "$wrong" <<<"$report"; } ||
    grep -q "^LEFT RUNNING" <<<"$report"; then
    echo "FAIL: an engine with fault '$fault' was not caught as such (exit status $rc):"
    echo "$report"
    status=1
  else
    echo "caught '$fault': $(grep -m1 "$reason" <<<"$report" | sed 's/^ *//')"
  fi
done
exit $status
