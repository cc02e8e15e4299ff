// Loading positions through "setboard": every kind of rejected position
// falls back to the starting position with the game in progress; accepted
// positions keep their castling rights, en-passant square and clocks.
#include <gtest/gtest.h>

#include "e2e/e2e.h"

namespace {

// True when `move` is played from `fen`: the board drawn afterwards differs.
bool plays(const std::string& fen, const std::string& move) {
  return xboard_session("setboard " + fen + "\n" + move + "\nboard\n") != board_of(fen);
}

TEST(Setboard, BadPositionsReportAndFallBackToTheStart) {
  struct Case {
    const char* fen;
    const char* error;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppp", "incomplete fen"},
      {"", "incomplete fen"},
      {"rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "bad rank/file in fen"},
      {"8/8/8/8/8/8/8/8/k6K w - - 0 1", "bad rank/file in fen"},
      {"rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "invalid piece in fen"},
      {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "invalid piece in fen"},
      {"rnbqkbnr/pppp\tppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "invalid piece in fen"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "bad color in fen"},
      {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "no pawns on first or last rank"},
      {"P7/8/8/8/8/8/8/4K3 w - - 0 1", "no pawns on first or last rank"},
      {"8/8/8/8/8/8/8/8 w - - 0 1", "each side must have exactly one king"},
      {"kk6/8/8/8/8/8/8/4K3 w - - 0 1", "each side must have exactly one king"},
      {"4k3/8/8/8/8/8/PPPPPPPP/QQ2K3 w - - 0 1", "maximum 8 pawns plus promoted pieces"},
      {"4k3/8/8/8/8/8/PPPPPPPP/NNN1K3 w - - 0 1", "maximum 8 pawns plus promoted pieces"},
      {"4k3/4R3/8/8/8/8/8/4K3 w - - 0 1", "side not moving is in check"},
      // No move gives more than a double check.
      {"4R3/8/8/Q3k3/8/5N2/8/7K b - - 0 1", "too many checkers"},
      {"4k3/5b2/8/3pP3/8/8/K7/8 w - d6 0 1", "ep square gives illegal position"},
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "game over - no moves"},
      {"k7/8/1Q6/8/8/8/8/7K b - - 0 1", "game over - no moves"},
  };
  const std::string start_board = xboard_session("board\n");
  for (const Case& c : cases) {
    EXPECT_EQ(xboard_session(std::string("setboard ") + c.fen + "\nboard\n"),
              std::string("Error (") + c.error + "): setboard\n" + start_board)
        << c.fen;
  }
  // The fallback is a game in progress with no history: the first move is
  // played and can be taken back exactly once.
  EXPECT_EQ(xboard_session("setboard 8/8/8/8/8/8/8/8 w - - 0 1\ne2e4\nunmove\nunmove\n"),
            "Error (each side must have exactly one king): setboard\nNot enough history\n");
}

TEST(Setboard, AcceptedPositionsKeepRightsAndEnPassant) {
  struct Case {
    const char* fen;
    const char* move;
    bool played;
  };
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", true},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "e1g1", false},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "e1c1", true},
      {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "e1c1", false},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQk - 0 1", "e8c8", false},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQk - 0 1", "e8g8", true},
      // A text that ends after the side letter gets every right at home.
      {"r3k2r/8/8/8/8/8/8/R3K2R w", "e1g1", true},
      {"r3k2r/8/8/8/8/8/8/R3K2R b", "e8c8", true},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", true},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 2", "e5d6", false},
      {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 2", "e4d3", true},
      // A double check can arise; it loads and only the king may move.
      {"4k3/8/8/1B6/8/8/8/4R1K1 b - - 0 1", "e8f7", true},
      {"4k3/8/8/1B6/8/8/3n4/4R1K1 b - - 0 1", "d2e4", false},
  };
  for (const Case& c : cases) EXPECT_EQ(plays(c.fen, c.move), c.played) << c.fen << " " << c.move;
}

TEST(Setboard, HalfMoveClockIsKept) {
  EXPECT_EQ(xboard_session("setboard 7k/8/8/8/8/8/R7/K7 w - - 99 80\na2b2\n"), "1/2-1/2 {50 move rule}\n");
  EXPECT_EQ(xboard_session("setboard 7k/8/8/8/8/8/R7/K7 w - - 98 80\na2b2\n"), "");
  // 100 or more is not a clock a game can reach: it reads as 0.
  EXPECT_EQ(xboard_session("setboard 7k/8/8/8/8/8/R7/K7 w - - 150 80\na2b2\n"), "");
}

TEST(Setboard, SetboardArgumentKeepsItsCase) {
  // Lower-casing the whole line would turn the white men black.
  EXPECT_EQ(board_of("4k3/8/8/8/8/8/8/R3K3 w - - 0 1"),
            xboard_session("SETBOARD 4k3/8/8/8/8/8/8/R3K3 w - - 0 1\nboard\n"));
  EXPECT_NE(board_of("4k3/8/8/8/8/8/8/R3K3 w - - 0 1"), board_of("4k3/8/8/8/8/8/8/r3K3 w - - 0 1"));
}

}  // namespace
