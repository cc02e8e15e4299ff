// With ample time per move a fixed depth makes the search deterministic: the
// thinking lines, times aside, are fixed by the position, the game so far and
// the hash size. They are pinned here at depths where the transposition table
// fills and replaces, and across two searches of one game, so that a build
// for another platform or compiler must search exactly the same tree.
#include <gtest/gtest.h>

#include "e2e/e2e.h"

namespace {

TEST(ReproducibleSearch, FixedDepthThinkingLinesAreThePinnedOnes) {
  struct Session {
    const char* commands;
    std::vector<std::string> lines;
  };
  const Session sessions[] = {
      {// A queen's-gambit middlegame, then the second search of the same game
       // after Black's reply, on the table the first one left.
       "post\nst 100000\nsd 6\nsetboard r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9\ngo\n"
       "c8d7\n",
       {"1 -400 6 c3d5 e6d5 c4d5 f6d5",
        "1 -200 8 c4d5 e6d5",
        "1 -199 11 a1b1",
        "1 -197 25 f1e2",
        "1 -195 28 f1d3",
        "2 -197 114 f1d3 e7d6",
        "3 -197 699 f1d3 e7b4 c4d5 b4c3 b2c3 e6d5",
        "3 -196 952 c4d5 e6d5 f1d3",
        "4 -200 4050 c4d5 e6d5 f1d3 c8e6",
        "4 -197 6001 f1d3 e7b4 c4d5 b4c3 b2c3 e6d5",
        "5 -197 19650 f1d3 e7b4 c4d5 b4c3 b2c3 e6d5",
        "5 -196 95344 a2a3 c8d7 f1d3 e7d6 h2h4",
        "6 -198 175479 a2a3 c8d7 f1d3 a7a5 h2h4 e7d6",
        "6 -197 228516 f1d3 e7b4 c4d5 b4c3 b2c3 e6d5",
        "move f1d3",
        "1 -398 5 c3d5 e6d5 c4d5 f6d5",
        "1 -198 11 c4d5 e6d5",
        "1 -197 14 e1g1",
        "1 -196 68 a2a3",
        "1 -195 77 a2a4",
        "2 -197 135 a2a4 e7d6",
        "3 -197 740 a2a4 e7b4 a1c1 b4c3 c1c3",
        "3 -196 1004 c4d5 e6d5 h2h4",
        "3 -193 2368 e3e4 e7b4 c4d5 b4c3 b2c3 e6d5",
        "4 -193 4415 e3e4 e7b4 c4d5 b4c3 b2c3 e6d5",
        "5 -193 15974 e3e4 e7b4 c4d5 b4c3 b2c3 e6d5",
        "6 -193 187932 e3e4 d5e4 c3e4 d8b6 e4f6 e7f6",
        "move e3e4"}},
      {// A rook ending, one ply deeper.
       "post\nst 100000\nsd 7\nsetboard 8/5pk1/6p1/8/3R4/6P1/5PK1/3r4 w - - 0 40\ngo\n",
       {"1 500 1 d4d1", "2 498 30 d4d1 g7f6", "3 500 109 d4d1 g7f6 g2f3", "4 498 587 d4d1 f7f5 g2f3 g7f6",
        "5 500 1741 d4d1 f7f5 f2f4 g7f6 g2f3", "6 500 6881 d4d1 f7f5 f2f4 g7f6 g2f3 f6e6",
        "7 501 21788 d4d1 f7f5 f2f4 g6g5 f4g5 g7g6 g2f3 g6g5", "move d4d1"}},
  };
  for (const Session& s : sessions) EXPECT_EQ(untimed_session(s.commands), s.lines) << s.commands;
}

}  // namespace
