// talvo-uci entry point: the engine's start-up, then the UCI loop; or, as
// "talvo-uci bench [DEPTH]", the bench alone.
#include <cstring>

#include "engine/engine.h"

namespace {
constexpr int HASH_MB = 16;
}

int main(int argc, char** argv) {
  init_io();
  start_up(HASH_MB, false);
  load_fen(start_fen);
  if (argc > 1 && std::strcmp(argv[1], "bench") == 0) {
    const int depth = argc > 2 ? read_int(argv[2]) : BENCH_DEFAULT_DEPTH;
    if (depth >= 1) uci_bench(depth);
    shut_down();
    return depth >= 1 ? 0 : 2;
  }
  uci_loop();
}
