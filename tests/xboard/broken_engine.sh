#!/usr/bin/env bash
# An xboard engine with one fault, to prove that the game harness notices it:
# FAULT=illegal answers with an impossible move, FAULT=claim claims a draw
# that is none, FAULT=crash dies of a segmentation fault when it should move,
# FAULT=hang stops reading its input, as if lost in a search that never ends
# (it loses on time and is still busy when the match ends).
force=1
moved=0
while IFS= read -r line; do
  case "$line" in
    protover*) echo 'feature done=0'; echo 'feature ping=1 setboard=1 time=1 colors=0 sigint=0 sigterm=0 myname="broken"'; echo 'feature done=1' ;;
    ping*) echo "pong ${line#ping }" ;;
    new) force=0 ;;
    force) force=1 ;;
    quit) exit 0 ;;
    go) force=0; reply=1 ;;
    *) reply=0; [[ $line =~ ^[a-h][1-8][a-h][1-8] ]] && [ $force = 0 ] && reply=1 ;;
  esac
  if [ "${reply:-0}" = 1 ]; then
    reply=0
    case $FAULT in
      illegal) echo "move a1a8" ;;
      claim) echo "1/2-1/2 {3 repetitions}" ;;
      crash) kill -SEGV $$ ;;
      hang) sleep 1000 ;;
    esac
  fi
done
