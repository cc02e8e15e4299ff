// talvo-bench [DEPTH]: the bench searches, one line per position, then the
// node total (the engine's behaviour signature) and the speed.
#include <cstdio>
#include <cstdlib>

#include "engine/engine.h"
#include "platform/platform.h"
#include "search/search.h"

namespace {

void print_position(int index) {
  std::printf("Position %2d: nodes %10lld  best %-5s  score %6d\n", index, static_cast<long long>(node_count),
              move_to_text(legal_moves[0].move), root_score);
}

}  // namespace

int main(int argc, char** argv) {
  init_io();
  const int depth = argc > 1 ? std::atoi(argv[1]) : BENCH_DEFAULT_DEPTH;
  if (depth < 1) {
    std::fprintf(stderr, "usage: talvo-bench [DEPTH]   (DEPTH >= 1, default %d)\n", BENCH_DEFAULT_DEPTH);
    return 2;
  }
  start_up(DEFAULT_HASH_MB, false);
  const BenchResult r = run_bench(depth, print_position);
  if (r.refused) {
    std::fprintf(stderr, "position %d rejected (%s): %s\n", r.refused, fen_error, bench_positions[r.refused - 1]);
    return 1;
  }
  std::printf("\nNodes searched: %lld\n", static_cast<long long>(r.nodes));
  std::printf("Nodes/second: %lld\n", static_cast<long long>(r.seconds > 0 ? r.nodes / r.seconds : 0));
  shut_down();
  return 0;
}
