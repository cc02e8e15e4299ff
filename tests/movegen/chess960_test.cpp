// Chess960: castling with any king and rook files (the cases where the
// usual shortcuts break, with counts an independent generator confirms), the
// castling field in both of its forms, and the fields that are refused.
#include <gtest/gtest.h>

#include <string>

#include "position/board_check.h"

namespace {

class Chess960 : public ::testing::Test {
 protected:
  void SetUp() override {
    init_tables_once();
    use_chess960(true);
  }
  void TearDown() override {
    use_chess960(false);
    load(start_fen);
  }
};

// The castling moves of the legal list, in generation order.
std::string castlings() {
  MoveEntry list[MAX_MOVES];
  MoveEntry* end = gen_legal(list, 0);
  std::string text;
  for (MoveEntry* e = list; e != end; ++e)
    if (is_castle(e->move)) {
      if (!text.empty()) text += ' ';
      text += move_text(e->move);
    }
  return text;
}

// Field n (from 0) of a position text.
std::string fen_field(const std::string& fen, int n) {
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) start = fen.find(' ', start) + 1;
  return fen.substr(start, fen.find(' ', start) - start);
}

TEST_F(Chess960, CastlingEdgeCasesMatchTheReferenceCounts) {
  struct Case {
    const char* what;
    const char* fen;
    const char* castlings;
    u64 perft4;
  } cases[] = {
      {"king already on g1, queen-side rook on b1", "1r4kr/pppppppp/8/8/8/8/PPPPPPPP/1R4KR w HBhb - 0 1", "g1h1 g1b1",
       317204},
      {"both rooks already on f1 and d1", "3rkr2/pppppppp/8/8/8/8/PPPPPPPP/3RKR2 w FDfd - 0 1", "e1f1 e1d1", 272716},
      {"the king crosses its own rook's square", "1k5r/8/8/8/8/8/8/1K2R3 w E - 0 1", "b1e1", 78455},
      {"b-file rook shields c1 from a rook on a1", "4k3/8/8/8/8/8/8/rRK5 w B - 0 1", "", 12489},
      {"b-file rook shields c1 from a queen on a1", "4k3/8/8/8/8/8/8/qRK5 w B - 0 1", "", 19079},
      {"g-file rook beside the king: the two swap", "k7/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", 3339},
      {"g-file rook beside the king, g1 attacked", "k7/8/8/8/8/8/8/5KRr w G - 0 1", "", 9604},
      {"rights for one rook of each side only", "r3k2r/8/8/8/8/8/8/R3K2R w Ah - 0 1", "e1a1", 287806},
      {"the same, black to move", "r3k2r/8/8/8/8/8/8/R3K2R b Ah - 0 1", "e8h8", 287755},
      {"the other rook stands on the king's destination", "1k6/8/8/8/8/8/8/RKR5 w CA - 0 1", "b1c1", 4170},
      {"both destinations attacked", "2r1kr2/8/8/8/8/8/8/R2K3R w AH - 0 1", "", 240924},
      {"black, king on b8 between the corners", "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R b HAha - 0 1", "b8h8 b8a8",
       317199},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.fen);
    ASSERT_TRUE(load(c.fen)) << fen_error;
    EXPECT_EQ(castlings(), c.castlings);
    EXPECT_EQ(perft(4, 0, false), c.perft4);
    EXPECT_EQ(perft(4, 0, true), c.perft4);
    // Each castling undoes to the very same position and is found again by
    // its text.
    MoveEntry list[MAX_MOVES];
    MoveEntry* end = gen_legal(list, 0);
    for (MoveEntry* e = list; e != end; ++e) {
      if (!is_castle(e->move)) continue;
      EXPECT_EQ(text_to_move(move_text(e->move).c_str()), e->move);
      const Snapshot before = Snapshot::take(1);
      make_move(e->move, 0);
      EXPECT_STREQ(position_error(1), "") << move_text(e->move);
      EXPECT_EQ(castling[1] & (side == BLACK ? CASTLE_WK | CASTLE_WQ : CASTLE_BK | CASTLE_BQ), 0);
      unmake_move(e->move, 0);
      EXPECT_TRUE(Snapshot::take(1) == before) << move_text(e->move);
    }
  }
}

// A right is lost by its own rook's move or capture alone, wherever that rook
// starts; the king's move loses both.
TEST_F(Chess960, RightsFollowTheirOwnRooks) {
  struct Case {
    const char* fen;
    const char* move;
    const char* rights_after;
  } cases[] = {
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "g1g2", "Bgb"},
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "b1b8", "Gg"},
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "e1d1", "gb"},
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "e1b1", "gb"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(load(c.fen)) << c.fen;
    const Move m = text_to_move(c.move);
    ASSERT_NE(m, 0u) << c.move;
    play_game_move(m);
    EXPECT_EQ(fen_field(position_fen(), 2), c.rights_after) << c.fen << " " << c.move;
  }
}

// The castling field is written back in the form it was read: file letters
// when it came as file letters, otherwise K and Q for the outermost rooks and
// a file letter for an inner one.
TEST_F(Chess960, CastlingFieldIsWrittenInTheFormRead) {
  struct Case {
    const char* fen;
    const char* written;  // nullptr: as read
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", nullptr},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", nullptr},
      {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", nullptr},
      {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9", nullptr},
      {"1r2k1rr/8/8/8/8/8/8/RR2K1R1 w GBgb - 0 1", nullptr},
      {"1r2k1rr/8/8/8/8/8/8/RR2K1R1 w KBkq - 0 1", nullptr},
      // X-FEN: an outermost rook by K or Q even when it came as a file
      {"1r2k1rr/8/8/8/8/8/8/RR2K1R1 w KBkb - 0 1", "1r2k1rr/8/8/8/8/8/8/RR2K1R1 w KBkq - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b Ah - 0 1", nullptr},
      {"r3k2r/8/8/8/8/8/8/R3K2R b - - 0 1", nullptr},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(load(c.fen)) << c.fen << ": " << fen_error;
    EXPECT_STREQ(position_fen(), c.written ? c.written : c.fen);
  }
}

// A field that names a rook which is not there, or two rooks on one side of
// the king, is refused with its reason; the position falls back to the start
// position as every refused text does.
TEST_F(Chess960, ImpossibleCastlingFieldsAreRefused) {
  struct Case {
    const char* fen;
    const char* error;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w K - 0 1", "castling K names no rook"},
      {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", ""},
      {"4k3/8/8/8/8/8/8/R3K3 w H - 0 1", "castling H names no rook"},
      {"4k3/8/8/8/8/8/8/R3K3 w a - 0 1", "castling a names no rook"},  // a black right, white's rook
      {"4k3/8/8/8/8/8/8/R3K2R w E - 0 1", "castling E names no rook"},
      {"4k3/8/8/8/8/8/4K3/R6R w HA - 0 1", "castling H without a king on its first rank"},
      {"4k3/8/8/8/8/8/8/4KRRR w HG - 0 1", "castling G: king not between its rooks"},
      {"4k3/8/8/8/8/8/8/4KR1R w KF - 0 1", "castling F: king not between its rooks"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQx - 0 1", "bad castling field in fen"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQKQKQKQK - 0 1", "bad castling field in fen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    if (!*c.error) {
      EXPECT_TRUE(load(c.fen)) << fen_error;
      continue;
    }
    EXPECT_FALSE(load(c.fen));
    EXPECT_STREQ(fen_error, c.error);
    EXPECT_STREQ(position_fen(), start_fen);
  }
}

// With Chess960 off nothing of the above applies: castling is written as the
// king's step and a field of file letters is read the old way.
TEST(Chess960Off, StandardCastlingTextAndFieldsAreUnchanged) {
  init_tables_once();
  ASSERT_TRUE(load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"));
  EXPECT_EQ(castlings(), "e1g1 e1c1");
  EXPECT_EQ(text_to_move("e1h1"), 0u);
  use_chess960(true);
  EXPECT_EQ(castlings(), "e1h1 e1a1");
  EXPECT_EQ(text_to_move("e1g1"), 0u);
  use_chess960(false);
  ASSERT_TRUE(load("4k3/8/8/8/8/8/8/4K3 w K - 0 1"));
  EXPECT_EQ(castling[0], 0);
}

}  // namespace
