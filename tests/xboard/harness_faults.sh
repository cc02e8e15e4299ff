#!/usr/bin/env bash
# The game harness must fail a match, and say why, when an engine plays an
# illegal move, makes a false claim or crashes; otherwise a passing xboard
# test would prove nothing.
#
# usage: harness_faults.sh OUT_DIR
set -uo pipefail
out=$1
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
status=0
for case in "illegal:Forfeit due to invalid move" "claim:False draw claim" "crash:ended with status 139"; do
  fault=${case%%:*} reason=${case#*:}
  engine=$out/$fault-engine
  printf '#!/bin/sh\nFAULT=%s exec bash %q\n' "$fault" "$here/broken_engine.sh" >"$engine"
  chmod +x "$engine"
  report=$("$here/../../tools/match" --talvo "$engine" --games 2 --tc 40/0:03 --max-moves 10 --out "$out/$fault" --strict)
  rc=$?
  [ "$rc" = 77 ] && { echo "$report"; exit 77; }
  if [ "$rc" != 1 ] || ! grep -q "$reason" <<<"$report"; then
    echo "FAIL: an engine with fault '$fault' was not caught (exit status $rc):"
    echo "$report"
    status=1
  else
    echo "caught '$fault': $(grep -m1 "$reason" <<<"$report" | sed 's/^ *//')"
  fi
done
exit $status
