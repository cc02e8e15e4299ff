// Shared set-up of the fuzz targets: the engine's start-up without the
// command loop, with the protocol output sent to /dev/null so that each input
// costs only the work of the engine itself, and the full consistency check
// of the game position.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "engine/engine.h"
#include "search/search.h"

inline void fuzz_start_engine() {
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  // Below 2 megabytes the table is the built-in single bucket, which every
  // position shares: hash moves of other positions then reach the search all
  // the time, and no per-input clearing of a real table slows the fuzzer.
  start_up(1, false);
  load_fen(start_fen);
}

// Aborts (a finding) unless the game position is legal and every field that
// is kept incrementally matches a recomputation from the board.
inline void fuzz_check_position() {
  static MoveEntry list[MAX_MOVES];
  if (*position_error(0)) std::abort();
  if (side == WHITE ? attacked(b_king_sq, WHITE) : attacked(w_king_sq, BLACK)) std::abort();
  if (gen_legal(list, 0) - list != legal_count) std::abort();
}
