// Feeds arbitrary text to the position loader, as standard chess and again as
// Chess960. Whatever the text, a load must leave a legal, consistent position
// with a move to play: the text's own position, or the starting position
// together with a failure text. A position that loads writes a position text
// that loads back to the same position.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzz/fuzz_support.h"

namespace {
u64 start_key;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_start_engine();
  start_key = hash_key;
  return 0;
}

namespace {
void load_and_play(const char* text) {
  fen_error[0] = 0;
  if (!load_fen(text) && (fen_error[0] == 0 || hash_key != start_key || legal_count != 20)) std::abort();
  if (legal_count <= 0) std::abort();
  fuzz_check_position();

  // Every listed move plays and takes back cleanly; make and unmake check
  // their own invariants as they go.
  const u64 key = hash_key;
  for (int i = 0; i < legal_count; ++i) {
    make_move(legal_moves[i].move, 0);
    unmake_move(legal_moves[i].move, 0);
  }
  if (hash_key != key || *position_error(0)) std::abort();

  char written[128];
  std::snprintf(written, sizeof written, "%s", position_fen());
  const int rights = castling[0];
  if (!load_fen(written) || hash_key != key || castling[0] != rights) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // "setboard" hands the loader the rest of one input line, at most 511 bytes.
  char text[512];
  if (size > sizeof text - 1) size = sizeof text - 1;
  std::memcpy(text, data, size);
  text[size] = 0;

  use_chess960(false);
  load_and_play(text);
  use_chess960(true);
  load_and_play(text);
  return 0;
}
