// Feeds arbitrary bytes to the command loop as input lines, read by the
// loop's own line reader (at most 511 bytes of each line, up to and including
// its line end, the rest of a longer line skipped). Every search is bounded to
// one ply, or to two when the low two bits of the first byte are clear, so
// that an input stays fast; the time
// settings are left as the input set them, so absurd values still reach the
// time-budget arithmetic. After every line the game position must be legal
// and consistent.
#include <cstddef>
#include <cstdint>
#include <cstdio>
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
  if (size == 0) return 0;
  std::FILE* in = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (in == nullptr) std::abort();
  char line[INPUT_LINE_SIZE];
  while (read_command_line(in, line)) {
    limits.depth = depth;
    execute_line(line);  // "quit" only makes it return false
    xboard_mode = true;
    fuzz_check_position();
    if (game_result == IN_PROGRESS && legal_count == 0) std::abort();
  }
  std::fclose(in);
  return 0;
}
