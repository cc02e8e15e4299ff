// talvo-bench [DEPTH [HASH-MEGABYTES]]: the bench searches, one line per
// position, then the node total (the engine's behaviour signature, on the
// bench's own table size) and the speed.
#include <cstdio>

#include "engine/engine.h"
#include "platform/platform.h"
#include "search/search.h"

namespace {

// The table sizes talvo's argument reaches: 4096 and above all give its
// largest table.
constexpr int MAX_BENCH_HASH_MB = 4096;

constexpr char USAGE[] =
    "usage: talvo-bench [DEPTH [HASH-MEGABYTES]]\n"
    "       talvo-bench --help | --version\n";

void print_usage() {
  std::printf(
      "%s\n"
      "Searches the built-in bench positions to DEPTH (1 to %d, default %d) and\n"
      "prints each position's nodes, best move and score, then the node total\n"
      "(the search's behaviour signature) and the speed. HASH-MEGABYTES (%d to\n"
      "%d, default %d) sizes the table as talvo's argument does; the signature is\n"
      "the total on the default size.\n"
      "\n"
      "The manual is talvo-bench(6): \"man talvo-bench\" once installed,\n"
      "\"man -l docs/talvo-bench.6\" in the source tree.\n",
      USAGE, MAX_PLY, BENCH_DEFAULT_DEPTH, MIN_HASH_MB, MAX_BENCH_HASH_MB, BENCH_HASH_MB);
}

void print_position(int index) {
  std::printf("Position %2d: nodes %10lld  best %-5s  score %6d\n", index, static_cast<long long>(node_count),
              move_to_text(legal_moves[0].move), root_score);
}

}  // namespace

int main(int argc, char** argv) {
  init_io();
  if (answer_help_or_version(argc, argv, print_usage)) return 0;
  const int depth = argc > 1 ? read_argument(argv[1], 1, MAX_PLY) : BENCH_DEFAULT_DEPTH;
  const int megabytes = argc > 2 ? read_argument(argv[2], MIN_HASH_MB, MAX_BENCH_HASH_MB) : BENCH_HASH_MB;
  if (depth < 0 || megabytes < 0 || argc > 3) return usage_error(USAGE);
  start_up(megabytes, false);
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
