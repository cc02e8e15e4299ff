// The budgets talvo-uci's "go" leads to: the side to move's clock shared
// out over the next 45 moves (or "movestogo" when closer), Move Overhead
// kept back.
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
      // Sudden death: a 45th of the clock less the overhead plus 3/4 of the
      // increment, never more than a twentieth of the clock, so that a short
      // clock spends less than the increment and grows back.
      {"", "go wtime 10000 btime 10000 winc 100 binc 100", 296},
      {"", "go wtime 60000 btime 1000 winc 1000 binc 0", 2082},
      {"e2e4", "go wtime 60000 btime 1000 winc 1000 binc 0", 21},
      {"", "go wtime 60000 btime 60000", 1332},
      {"", "go wtime 2000 btime 2000 winc 2000 binc 2000", 98},
      {"", "go wtime 200 btime 200 winc 10 binc 10", 8},
      {"", "go wtime 99999999999999 btime 1", INT_MAX},
      // Moves to go: shared over those moves and one more, or over 45 when
      // that is fewer; the last move of a control gets half the clock.
      {"", "go wtime 20000 btime 20000 movestogo 10", 1815},
      {"", "go wtime 100000 btime 100000 movestogo 40", 2438},
      {"", "go wtime 60000 btime 60000 movestogo 100", 1332},
      {"", "go wtime 5000 btime 5000 movestogo 1", 2485},
      {"", "go wtime 2000 btime 2000 winc 2000 binc 2000 movestogo 5", 985},
      {"", "go wtime 60000 btime 60000 movestogo -3", 1332},
      {"", "go wtime 60000 btime 60000 movestogo 99999999999999", 1332},  // the count saturates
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

// The option reaches the loop the way a GUI's line does.
ReadResult overhead_line(std::string& line, std::size_t) {
  line = "setoption name Move Overhead value 500";
  return READ_LINE;
}

TEST_F(UciLimitsTest, MoveOverheadIsKeptBackFromEveryClock) {
  const UciInput input = uci_input;
  uci_input.read = overhead_line;
  const bool stepped = uci_step();
  uci_input = input;
  ASSERT_TRUE(stepped);
  const struct {
    const char* go;
    int budget;
  } cases[] = {
      {"go wtime 10000 btime 10000", 211},
      {"go movetime 2000", 1500},
      {"go movetime 600", 300},
      {"go wtime 400 btime 400 winc 1000 binc 1000", 0},
  };
  for (const auto& c : cases) {
    limits = uci_go_limits(c.go);
    EXPECT_EQ(compute_time_budget(), c.budget) << c.go;
  }
  uci_reset();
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
