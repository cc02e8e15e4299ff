// The budgets talvo-uci's "go" leads to: the xboard engine's clock rules on
// the side to move's clock, Move Overhead kept back.
#include <climits>
#include <string>

#include "engine_fixture.h"

namespace {

using UciLimitsTest = EngineTest;

TEST_F(UciLimitsTest, GoGivesTheBudgetOfTheSideToMove) {
  struct Case {
    const char* position;  // moves from the start, "" for white to move
    const char* go;
    int budget;
  };
  const Case cases[] = {
      {"", "go movetime 500", 470},
      {"", "go movetime 10", 5},  // too short to keep the overhead back: half of it
      // Increment mode: the increment plus a hundredth of the clock, capped
      // by a fortieth of it plus 39/40 of the increment and by half of it.
      {"", "go wtime 60000 btime 1000 winc 1000 binc 0", 1599},
      {"e2e4", "go wtime 60000 btime 1000 winc 1000 binc 0", 9},
      {"", "go wtime 60000 btime 60000", 599},
      {"", "go wtime 2000 btime 2000 winc 2000 binc 2000", 960},  // half the clock
      // Moves to go: a share of the clock, at most a twentieth of it.
      {"", "go wtime 20000 btime 20000 movestogo 10", 998},
      {"", "go wtime 100000 btime 100000 movestogo 40", 2499},
      // A spent or unreadable clock is known to be spent: move at once.
      {"", "go wtime 10 btime 10", 0},
      {"", "go wtime x btime y", 0},
      {"", "go btime 50000", 0},
      {"", "go depth 5", INT_MAX},
      {"", "go infinite", INT_MAX},
      {"", "go", INT_MAX},
      {"", "go wtime 1000 btime 1000 infinite", INT_MAX},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_TRUE(play(c.position));
    limits = uci_go_limits(c.go);
    EXPECT_EQ(compute_time_budget(), c.budget) << c.position << " " << c.go;
  }
}

TEST_F(UciLimitsTest, DepthNodesAndMateLimitTheSearch) {
  struct Case {
    const char* go;
    int depth;
    long long nodes;
  };
  const Case cases[] = {
      {"go depth 5", 5, 0},  {"go depth", 0, 0},     {"go nodes 5000", 99, 5000},
      {"go nodes 0", 99, 1}, {"go mate 2", 4, 0},    {"go mate 3 depth 5", 5, 0},
      {"go mate 0", 99, 0},  {"go mate 100", 99, 0}, {"go searchmoves e2e4 depth 3", 3, 0},
  };
  for (const Case& c : cases) {
    limits = uci_go_limits(c.go);
    EXPECT_EQ(limits.depth, c.depth) << c.go;
    EXPECT_EQ(limits.nodes, c.nodes) << c.go;
  }
}

}  // namespace
