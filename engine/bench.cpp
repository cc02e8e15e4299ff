// The bench: fixed-depth searches of built-in positions with the engine's
// own driver, each position loaded fresh as a new position is. The node total
// is the engine's behaviour signature: any change to move generation,
// ordering, the table or the search rules shows up in it. talvo-bench and
// talvo-uci's "bench" run the same searches, so both give the same total.
#include <chrono>

#include "engine/engine.h"
#include "search/search.h"

// At most 24 men each: middlegames, tactics and endgames.
const char* const bench_positions[] = {
    "r4rk1/pp2qpp1/2n1b3/3p4/3P4/2N1B3/PP3PP1/R2Q1RK1 w - - 0 1",
    "r2q1rk1/1b2bpp1/p3pn2/1p6/3N4/1BN1P3/PP3PP1/R2Q1RK1 w - - 0 1",
    "2rq1rk1/pb3ppp/1p2pn2/8/2PP4/P1B2N2/5PPP/R2Q1RK1 b - - 0 1",
    "r1b2rk1/pp1nqpp1/2p5/3p4/3P4/2NBP3/PP3PP1/R2Q1RK1 w - - 0 1",
    "3r1rk1/p4ppp/1qp1b3/8/4P3/1P6/P1QB1PPP/3R1RK1 w - - 0 1",
    "r3r1k1/ppq2ppp/2pb4/8/3P4/2PB1Q2/PP3PPP/R3R1K1 b - - 0 1",
    "r1bqr1k1/1pp2ppp/2n5/3p4/3P4/2PB1N2/P4PPP/R2QR1K1 b - - 0 1",
    "2kr3r/1pp2pp1/2n5/2b1p3/4P1q1/2NP1N2/1PP2PP1/R2QK2R w KQ - 0 1",
    "3q1rk1/5ppp/p2p4/1p1Pp3/1P2P1n1/P4N2/3Q1PPP/2R3K1 w - - 0 1",
    "4rrk1/pp3ppp/3b4/3p4/3P2n1/2N1B3/PPQ2PPP/4RRK1 b - - 0 1",
    "5rk1/1p3ppp/p1n5/8/1P1Nq3/P5Q1/5PPP/3R2K1 w - - 0 1",
    "2q3k1/1p3ppp/p2b4/3p4/3Pn3/1P1BP3/P2Q1PPP/2R3K1 b - - 0 1",
    "r1b2rk1/pp1p1pp1/1b1p2B1/n1qQ2p1/8/5N2/P3RPPP/4R1K1 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "r5k1/5ppp/8/8/8/8/1q3PPP/3R2K1 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/5pk1/6p1/8/3R4/6P1/5PK1/2r5 w - - 0 1",
    "8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 1",
    "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",
    "8/8/2k5/8/8/8/8/3QK3 w - - 0 1",
    "8/8/8/8/4k3/8/8/R3K3 w - - 0 1",
    "8/1k6/8/8/8/8/5B2/4K1N1 w - - 0 1",
    "8/pp3k2/2p5/3p4/3P4/2P5/PP3K2/8 w - - 0 1",
    "1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1",
    "4k3/8/8/3PK3/8/8/r7/7R b - - 0 1",
    "8/8/8/4k3/8/2r5/8/3QK3 w - - 0 1",
    "8/8/1KP5/3r4/8/8/8/k7 w - - 0 1",
    "6k1/pp3ppp/8/3N4/8/8/PP3PPP/6K1 w - - 0 1",
    "2r3k1/5ppp/p7/1p6/8/P4N2/1P3PPP/3R2K1 w - - 0 1",
    "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1",
    "8/p7/1p6/2p5/2P2k2/1P6/P4K2/8 w - - 0 1",
    "r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1",
    "8/8/1p1r1k2/p1pPN1p1/P3KnP1/1P6/8/3R4 b - - 0 1",
};
const int bench_position_count = sizeof bench_positions / sizeof bench_positions[0];

BenchResult run_bench(int depth, void (*each)(int index)) {
  // Ample time: only the depth limit ends a search; nothing is reported.
  limits = SearchLimits{};
  limits.move_time_ms = 1000000000;
  limits.depth = depth;
  search_hooks = {};
  BenchResult result{0, 0, 0};
  for (int index = 1; index <= bench_position_count; ++index) {
    if (!load_fen(bench_positions[index - 1])) {
      result.refused = index;
      return result;
    }
    // Searching only is timed: loading clears the table.
    const auto start = std::chrono::steady_clock::now();
    think();
    result.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.nodes += node_count;
    if (each) each(index);
  }
  return result;
}
