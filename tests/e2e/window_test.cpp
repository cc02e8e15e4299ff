// What an interface reads when the aspiration window fails, and where the
// resignation rule draws its lines: through the binary, thinking on.
#include <gtest/gtest.h>

#include "e2e/e2e.h"

namespace {

TEST(AspirationWindow, FailHighLineCarriesBangThenTheSameDepthIsSearchedAgain) {
  // Depth 1 sees only a rook up; depth 2 finds the back-rank mate, far above
  // the window: "!" on the failing move, then the full-window re-search.
  EXPECT_EQ(untimed_session("setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\nst 100\nsd 5\ngo\n"),
            (std::vector<std::string>{"1 500 1 a1b1", "1 501 15 f2f3", "1 502 18 f2f4", "2 500 29 f2f4 f7f5",
                                      "2 32766 56 a1a8!", "2 32766 57 a1a8", "move a1a8", "1-0 {Checkmate}"}));
}

TEST(AspirationWindow, FailLowLineShowsTheOldBestMoveWithQuestionMark) {
  // The bishop takes on f7 at depth 1; at depth 2 every move falls below the
  // window, so the last best move is shown alone with "?" at the old bound.
  EXPECT_EQ(
      untimed_session("setboard r1b2rk1/pp1p1pp1/1b1p2B1/n1qQ2p1/8/5N2/P3RPPP/4R1K1 w - - 0 1\nst 100\nsd 3\ngo\n"),
      (std::vector<std::string>{"1 -1391 2 f3g5 c5d5", "1 -593 10 d5c5 d6c5", "1 -481 26 g6f7", "2 -531 225 g6f7?",
                                "2 -692 240 g6f7 f8f7 d5g5 c5g5 f3g5", "2 -593 262 d5c5 d6c5", "2 -577 416 g6e4 g5g4",
                                "3 -579 726 g6e4 g5g4 f3d2", "move g6e4"}));
}

struct ResignCase {
  const char* fen;
  int depth;
  const char* result;  // the line after the move; "" when the engine plays on
  const char* why;
};

TEST(Resignation, NeedsAScoreBelowMinus600AndMoreThan500MaterialDown) {
  const ResignCase cases[] = {
      // Queen, rook and three pawns against queen and two pawns: 600 down.
      {"7k/4Q1pp/8/8/q7/8/5PPP/4R1K1 b - - 0 1", 4, "1-0 {Black resigns}", "score -601, 600 down"},
      {"7k/4Q1pp/8/8/q7/8/5PPP/4R1K1 b - - 0 1", 3, "", "score exactly -600"},
      // A knight fork wins the queen next move, but the board is exactly 500 down.
      {"3q3k/5Npp/8/8/8/8/PPP2P2/Q5K1 b - - 0 1", 4, "", "exactly 500 down"},
      {"3q3k/5Npp/8/8/8/8/PPP2PP1/Q5K1 b - - 0 1", 4, "1-0 {Black resigns}", "600 down, fork"},
      // Rook and queen down, for either colour.
      {"k7/8/8/8/8/8/8/KQR5 b - - 0 1", 3, "1-0 {Black resigns}", "black clearly lost"},
      {"kqr5/8/8/8/8/8/8/K7 w - - 0 1", 3, "0-1 {White resigns}", "white clearly lost"},
  };
  for (const ResignCase& c : cases) {
    std::vector<std::string> lines =
        xboard_lines("setboard " + std::string(c.fen) + "\nnopost\nst 100\nsd " + std::to_string(c.depth) + "\ngo\n");
    ASSERT_FALSE(lines.empty()) << c.why;
    EXPECT_EQ(lines[0].rfind("move ", 0), 0u) << c.why;
    if (*c.result) {
      ASSERT_EQ(lines.size(), 2u) << c.why;
      EXPECT_EQ(lines[1], c.result) << c.why;
    } else {
      EXPECT_EQ(lines.size(), 1u) << c.why;
    }
  }
  // A resigned game takes no more moves.
  EXPECT_EQ(xboard_session("setboard k7/8/8/8/8/8/8/KQR5 b - - 0 1\nnopost\nsd 3\ngo\ngo\nb1b2\ngo\n"),
            xboard_session("setboard k7/8/8/8/8/8/8/KQR5 b - - 0 1\nnopost\nsd 3\ngo\n"));
}

}  // namespace
