// Feeds arbitrary bytes to the command loop as input lines, exactly as the
// loop reads them (pieces of at most 511 bytes, each up to and including its
// line end). Every search is bounded to one ply, or to two when the low two
// bits of the first byte are clear, so that an input stays fast; the time
// settings are left as the input set them, so absurd values still reach the
// time-budget arithmetic. After every line the game position must be legal
// and consistent.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"

namespace {

// A fresh game and the initial settings, so that every input replays alike.
void reset_engine() {
  force_mode = false;
  post_mode = true;
  limits = SearchLimits{};
  load_fen(start_fen);
  std::srand(1);  // the book's weighted choice
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_start_engine();
  xboard_mode = true;  // no console board before every line
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  reset_engine();
  const int depth = size > 0 && (data[0] & 3) == 0 ? 2 : 1;
  char line[512];
  std::size_t at = 0;
  while (at < size) {
    std::size_t n = 0;
    while (at < size && n < sizeof line - 1) {
      line[n++] = static_cast<char>(data[at]);
      if (data[at++] == '\n') break;
    }
    line[n] = 0;
    limits.depth = depth;
    execute_line(line);  // "quit" only makes it return false
    xboard_mode = true;
    fuzz_check_position();
    if (game_result == IN_PROGRESS && legal_count == 0) std::abort();
  }
  return 0;
}
