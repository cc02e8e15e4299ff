// Loading positions: every failure text in the order the loader meets them,
// the accept cases whose details are easy to get wrong, and the board display.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/engine.h"
#include "position/board_check.h"

namespace {

TEST(Fen, StartPosition) {
  ASSERT_TRUE(load(start_fen));
  EXPECT_EQ(castling[0], 15);
  EXPECT_EQ(ep_square[0], 0);
  EXPECT_EQ(fifty[0], 0);
  EXPECT_EQ(move_number, 1);
  EXPECT_EQ(legal_count, 20);
  EXPECT_EQ(engine_side, BLACK);
  EXPECT_EQ(side, WHITE);
  EXPECT_EQ(record_top, 0);
  EXPECT_EQ(game_record[0].key, hash_key);
  EXPECT_EQ(game_record[0].castling, 15);
  EXPECT_STREQ(position_error(0), "");
}

// Each text fails with the first failure the loader meets; where two faults
// are present the earlier check must win.
TEST(Fen, FailureTextsInOrder) {
  struct Case {
    const char* fen;
    const char* error;
  } cases[] = {
      {"", "incomplete fen"},
      {"8/8/8/8/8/8/8/8", "incomplete fen"},
      {"4k3/8/8/8/8/8/8/4K3\n w", "incomplete fen"},
      {"4k3p/8/8/8/8/8/8/4K3 w - -", "bad rank/file in fen"},
      {"4k3/8/8/8/8/8/8/4K3/p w - -", "bad rank/file in fen"},
      {"4k3x/8/8/8/8/8/8/4K3 w - -", "bad rank/file in fen"},  // off the board wins over the letter
      {"4k3/8/8/8/8/8/8/4K2x w - -", "invalid piece in fen"},
      {"4k3/8/8/8/8/8/8/3\tK3 w - -", "invalid piece in fen"},
      {"4k3/8/8/8/8/8/8/4K2\r w - -", "invalid piece in fen"},
      {"4k3/9/8/8/8/8/8/4K3 w - -", "invalid piece in fen"},
      {"4k3/8/8/8/8/8/8/4K3 x - -", "bad color in fen"},
      {"4k3/8/8/8/8/8/8/4K3 ", "bad color in fen"},
      {"P3k3/8/8/8/8/8/8/8 w - -", "no pawns on first or last rank"},  // wins over the missing king
      {"4k3/8/8/8/8/8/8/p3K3 w - -", "no pawns on first or last rank"},
      {"8/8/8/8/8/8/8/8 w - -", "each side must have exactly one king"},
      {"4k3/8/8/8/8/8/8/4KK2 w - -", "each side must have exactly one king"},
      {"4k3/8/8/8/8/8/PPPPPPPP/QQ2K3 w - -", "maximum 8 pawns plus promoted pieces"},
      {"4k3/8/8/8/8/8/PPPPPPPP/NNN1K3 w - -", "maximum 8 pawns plus promoted pieces"},
      {"nnn1k3/pppppppp/8/8/8/8/8/4K3 w - -", "maximum 8 pawns plus promoted pieces"},
      {"4k3/8/8/8/8/8/8/4R1K1 w - -", "side not moving is in check"},
      {"4k3/8/8/8/8/8/8/r3K3 b - -", "side not moving is in check"},
      {"3k4/5b2/8/3pP3/8/1K6/8/8 w - d6 0 1", "ep square gives illegal position"},
      {"7K/k7/8/8/3Pp3/8/8/6B1 b - d3 0 1", "ep square gives illegal position"},
      {"4k3/4Q3/4K3/8/8/8/8/8 b - -", "game over - no moves"},
      {"k7/2Q5/1K6/8/8/8/8/8 b - -", "game over - no moves"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(load(c.fen)) << c.fen;
    EXPECT_STREQ(fen_error, c.error) << c.fen;
    // The start position stands in its place, complete.
    EXPECT_EQ(legal_count, 20) << c.fen;
    EXPECT_EQ(castling[0], 15) << c.fen;
    EXPECT_STREQ(position_error(0), "") << c.fen;
  }
}

TEST(Fen, MaterialWithinPromotionLimits) {
  EXPECT_TRUE(load("4k3/8/8/8/8/8/1PPPPPPP/QQ2K3 w - - 0 1"));  // seven pawns, two queens
  EXPECT_TRUE(load("nnnnnnnn/8/8/8/8/8/8/3QK1k1 w - - 0 1"));   // eight knights, no pawns
}

TEST(Fen, SuccessKeepsOldErrorText) {
  EXPECT_FALSE(load("8/8/8/8/8/8/8/8 w - -"));
  EXPECT_TRUE(load("4k3/8/8/8/8/8/8/4K3 w - -"));
  EXPECT_STREQ(fen_error, "each side must have exactly one king");
}

TEST(Fen, CastlingRightsNeedKingAndRookAtHome) {
  struct Case {
    const char* fen;
    int rights;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 15},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", CASTLE_WK | CASTLE_BQ},
      {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", 0},
      {"r3k3/8/8/8/8/8/8/R4K1R w KQkq - 0 1", CASTLE_BQ},  // white king off e1, no black h8 rook
      {"1r2k2r/8/8/8/8/8/8/R3K1R1 w KQkq - 0 1", CASTLE_WQ | CASTLE_BK},
      // the text ends after the side, or the rights run into a line end,
      // tab or other letter: every right that is at home is granted
      {"r3k2r/8/8/8/8/8/8/R3K2R w", 15},
      {"r3k3/8/8/8/8/8/8/4K2R b", CASTLE_WK | CASTLE_BQ},
      {"r3k2r/8/8/8/8/8/8/R3K2R w K\n", 15},
      {"r3k2r/8/8/8/8/8/8/R3K2R w K\tq", 15},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kx - 0 1", 15},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(load(c.fen)) << c.fen;
    EXPECT_EQ(castling[0], c.rights) << c.fen;
    EXPECT_STREQ(position_error(0), "") << c.fen;
  }
}

TEST(Fen, EnPassantSquareOnlyWhenCaptureIsReady) {
  struct Case {
    const char* fen;
    int ep;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0},  // no black pawn beside e4
      {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", at("e3")},
      {"4k3/8/8/8/4Pp2/8/8/4K3 b - e3 0 1", at("e3")},
      {"4k3/8/8/8/4P2p/8/8/4K3 b - e3 0 1", 0},
      {"4k3/8/8/8/4Pp2/8/8/4K3 w - e3 0 1", 0},  // wrong side to move for rank 3
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", at("d6")},
      {"4k3/8/8/pP6/8/8/8/4K3 w - a6 0 1", at("a6")},
      {"4k3/8/P7/7p/8/8/8/4K3 w - h6 0 1", 0},     // a6 is not beside h5
      {"4k3/8/3n4/3pP3/8/8/8/4K3 w - d6 0 1", 0},  // the square is occupied
      {"4k3/8/8/3pP3/8/8/8/4K3 w - z6 0 1", 0},
      // the pushed pawn on the king's file: it shielded the king before its
      // push too, so the position is legal from both sides
      {"3rk3/8/8/2Pp4/8/8/8/3K4 w - d6 0 1", at("d6")},
      {"3k4/8/8/8/3Pp3/8/8/3RK3 b - d3 0 1", at("d3")},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(load(c.fen)) << c.fen << ": " << fen_error;
    EXPECT_EQ(ep_square[0], c.ep) << c.fen;
    EXPECT_STREQ(position_error(0), "") << c.fen;
  }
}

TEST(Fen, ClocksAndShortFields) {
  struct Case {
    const char* fen;
    int fifty, move_number;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 99 1000", 99, 1000},
      {"4k3/8/8/8/8/8/8/4K3 w - - 100 7", 0, 7},
      {"4k3/8/8/8/8/8/8/4K3 w - - 150 7", 0, 7},
      {"4k3/8/8/8/8/8/8/4K3 w - - 12 123456", 12, 1234},
      {"4k3/8/8/8/8/8/8/4K3 w - - 12 1001", 12, 1001},
      {"4k3/8/8/8/8/8/8/4K3 w - - 12", 12, 1},
      {"4k3/8/8/8/8/8/8/4K3 w - - x 9", 0, 1},
      {"4k3/8/8/8/8/8/8/4K3 w - -", 0, 1},
      {"4k3/8/8/8/8/8/8/4K3 w", 0, 1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(load(c.fen)) << c.fen;
    EXPECT_EQ(fifty[0], c.fifty) << c.fen;
    EXPECT_EQ(move_number, c.move_number) << c.fen;
  }
}

TEST(Fen, PlacementMayBeShortOrHaveRunsOfDigits) {
  ASSERT_TRUE(load("4k3/8/8/8/8/4K3 w - - 0 1"));  // six ranks, the rest empty
  EXPECT_EQ(w_king_sq, at("e3"));
  ASSERT_TRUE(load("4k3/35/8/8/8/8/8/K w - - 0 1"));  // short and over-long ranks
  EXPECT_EQ(w_king_sq, at("a1"));
  ASSERT_TRUE(load("4k3/8/8/8/8/8/8/00004K3 b - - 0 1"));
  EXPECT_EQ(w_king_sq, at("e1"));
  EXPECT_EQ(engine_side, WHITE);
  // A long run of slashes and digits past the board never writes outside it.
  std::string deep = "4k3/8/8/8/8/8/8/4K3";
  for (int i = 0; i < 200; ++i) deep += "/88888888";
  ASSERT_TRUE(load((deep + " w - - 0 1").c_str()));
  EXPECT_FALSE(load((deep + "P w - - 0 1").c_str()));
  EXPECT_STREQ(fen_error, "bad rank/file in fen");
}

std::string captured_board(bool flipped) {
  ::testing::internal::CaptureStdout();
  print_board(flipped);
  return ::testing::internal::GetCapturedStdout();
}

// The writer gives back what the loader read, for every field that has
// several spellings or can be left out.
TEST(Fen, WrittenAsRead) {
  const char* const texts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 17 42",
      "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1",
      "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 3",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 99 70",
  };
  for (const char* text : texts) {
    ASSERT_TRUE(load(text)) << text << ": " << fen_error;
    EXPECT_STREQ(position_fen(), text);
  }
  // What the loader dropped is not written back: an en-passant square no pawn
  // can take on, castling without the rook at home.
  ASSERT_TRUE(load("4k3/8/8/8/4P2p/8/8/4K3 b Kk e3 5 9"));
  EXPECT_STREQ(position_fen(), "4k3/8/8/8/4P2p/8/8/4K3 b - - 5 9");
}

TEST(Fen, PrintBoardBothWays) {
  ASSERT_TRUE(load("4k3/8/8/8/8/8/8/R3K2n w - - 0 1"));
  const std::string sep = "  +---+---+---+---+---+---+---+---+\n";
  const std::string empty_row = "|   |   |   |   |   |   |   |   |\n";
  std::string want = "\n" + sep + "8 |   |   |   |   |<k>|   |   |   |\n" + sep;
  for (int r = 7; r >= 2; --r) want += std::to_string(r) + " " + empty_row + sep;
  want += "1 |[R]|   |   |   |[K]|   |   |<n>|\n" + sep + "    a   b   c   d   e   f   g   h\n";
  EXPECT_EQ(captured_board(false), want);

  std::string flipped = "\n" + sep + "1 |<n>|   |   |[K]|   |   |   |[R]|\n" + sep;
  for (int r = 2; r <= 7; ++r) flipped += std::to_string(r) + " " + empty_row + sep;
  flipped += "8 |   |   |   |<k>|   |   |   |   |\n" + sep + "    h   g   f   e   d   c   b   a\n";
  EXPECT_EQ(captured_board(true), flipped);
}

}  // namespace
