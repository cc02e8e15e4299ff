// Generation order on the positions where it is easiest to get wrong, and
// the attack and pin queries the generators rest on.
#include <gtest/gtest.h>

#include "position/board_check.h"

namespace {

TEST(Order, StartPosition) {
  ASSERT_TRUE(load(start_fen));
  MoveEntry list[MAX_MOVES];
  EXPECT_EQ(gen_captures(list, 0), list);
  EXPECT_EQ(list_text(list, gen_legal(list, 0)),
            "b1a3 b1c3 g1f3 g1h3 a2a3 b2b3 c2c3 d2d3 e2e3 f2f3 g2g3 h2h3 a2a4 b2b4 c2c4 d2d4 e2e4 f2f4 g2g4 h2h4");
}

// Full legal lists in generation order: captures (pieces, pawns towards the
// a-file then the h-file, en passant, queen promotions) before castling,
// piece moves, pushes, double pushes and under-promotions; evasions in their
// own order.
TEST(Order, LegalListOrder) {
  struct Case {
    const char* what;
    const char* fen;
    const char* moves;
  } cases[] = {
      {"captures before quiets, castling king side first", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
       "a1a8 h1h8 e1g1 e1c1 a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 e1d1 e1f1 e1d2 e1e2 e1f2 h1f1 h1g1 h1h2 h1h3 "
       "h1h4 h1h5 h1h6 h1h7"},
      {"pawn captures towards the a-file first, then en passant", "4k3/8/5n2/2npP3/8/8/8/4K3 w - d6 0 1",
       "e5f6 e5d6 e1d1 e1f1 e1d2 e1e2 e1f2 e5e6"},
      {"pawn captures by side, ascending destination", "4k3/8/8/8/8/1p1p1p2/2P1P3/4K3 w - - 0 1",
       "c2b3 e2d3 c2d3 e2f3 e1d1 e1f1 e1d2 e1f2 c2c3 e2e3 c2c4 e2e4"},
      {"promotions: queen among captures, under-promotions last", "r3k3/1P6/8/8/8/8/8/7K w - - 0 1",
       "b7a8q b7b8q h1g1 h1g2 h1h2 b7a8n b7a8b b7a8r b7b8n b7b8b b7b8r"},
      {"black pawns: towards the a-file is from - 9", "4k3/8/8/8/8/8/1p1p4/R1N3K1 b - - 0 1",
       "b2a1q d2c1q b2b1q d2d1q b2c1q e8d7 e8e7 e8f7 e8d8 e8f8 b2a1n b2a1b b2a1r d2c1n d2c1b d2c1r b2b1n b2b1b b2b1r "
       "d2d1n d2d1b d2d1r b2c1n b2c1b b2c1r"},
      {"pinned men: bishop on its ray, pawn pushes only, knight still", "4r2k/8/8/8/1b6/3p1p2/3BP3/4KN1r w - - 0 1",
       "d2b4 d2c3 e1d1 e1f2 e2e3 e2e4"},
      {"check by a rook: no step straight away from it", "4r3/8/8/8/4K3/8/8/k7 w - - 0 1",
       "e4d3 e4f3 e4d4 e4f4 e4d5 e4f5"},
      {"double check: king moves only, not along either line", "R3r2k/8/8/8/8/Q5n1/4K3/8 w - - 0 1",
       "e2d1 e2d2 e2f2 e2d3 e2f3"},
      {"single check: block, capture, then pawns and en passant", "4k3/8/8/8/1q6/P7/2P5/1N2K3 w - - 0 1",
       "e1d1 e1f1 e1e2 e1f2 b1d2 b1c3 c2c3 a3b4"},
      {"checking pawn taken en passant", "8/8/8/4k3/2pP4/8/8/4K3 b - d3 0 1",
       "e5d4 e5e4 e5f4 e5d5 e5f5 e5d6 e5e6 e5f6 c4d3"},
      {"promotion capturing the checker: all four pieces, queen first", "r3k3/1P6/8/8/8/8/8/K7 w - - 0 1",
       "a1b1 a1b2 b7a8q b7a8n b7a8b b7a8r"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(load(c.fen)) << c.what << ": " << fen_error;
    EXPECT_EQ(legal_text(), c.moves) << c.what;
  }
}

TEST(Order, EnPassantDiscoveredCheckAlongTheRank) {
  ASSERT_TRUE(load("8/8/8/r1pPK3/8/8/8/k7 w - c6 0 1"));
  EXPECT_EQ(find_move("d5c6"), 0u);
  ASSERT_TRUE(load("8/8/r7/2pPK3/8/8/8/k7 w - c6 0 1"));
  EXPECT_EQ(move_kind(find_move("d5c6")), EN_PASSANT);
  // A man between the king and the pair keeps the rank closed.
  ASSERT_TRUE(load("8/8/8/r1pPNK2/8/8/8/k7 w - c6 0 1"));
  EXPECT_NE(find_move("d5c6"), 0u);
  // A capturer pinned on a diagonal may take along its ray only.
  ASSERT_TRUE(load("4k3/5b2/8/2pP4/8/1K6/8/8 w - c6 0 1"));
  EXPECT_EQ(find_move("d5c6"), 0u);
  ASSERT_TRUE(load("4k3/1b6/8/2pP4/4K3/8/8/8 w - c6 0 1"));
  EXPECT_NE(find_move("d5c6"), 0u);
}

TEST(Order, CastlingThroughAttackedSquares) {
  struct Case {
    const char* fen;
    bool king_side, queen_side;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},     {"4k3/8/8/8/8/5r2/8/R3K2R w KQ - 0 1", false, true},  // f1
      {"4k3/8/8/8/8/6r1/8/R3K2R w KQ - 0 1", false, true},                                                        // g1
      {"4k3/8/8/8/8/7r/8/R3K2R w KQ - 0 1", true, true},     // only the rook's h1
      {"4k3/8/8/8/8/3r4/8/R3K2R w KQ - 0 1", true, false},   // d1
      {"4k3/8/8/8/8/2r5/8/R3K2R w KQ - 0 1", true, false},   // c1
      {"4k3/8/8/8/8/1r6/8/R3K2R w KQ - 0 1", true, true},    // b1 may be attacked
      {"4k3/8/8/8/8/8/8/RN2K1NR w KQ - 0 1", false, false},  // b1 and g1 occupied
      {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", true, true},     {"r3k2r/8/5R2/8/8/8/8/4K3 b kq - 0 1", false, true},
      {"r3k2r/8/2R5/8/8/8/8/4K3 b kq - 0 1", true, false},  {"r3k2r/8/1R6/8/8/8/8/4K3 b kq - 0 1", true, true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(load(c.fen)) << c.fen;
    const bool white = side == WHITE;
    EXPECT_EQ(find_move(white ? "e1g1" : "e8g8") != 0, c.king_side) << c.fen;
    EXPECT_EQ(find_move(white ? "e1c1" : "e8c8") != 0, c.queen_side) << c.fen;
  }
}

TEST(Attacks, OccupancyAsItStandsAndPinsIgnored) {
  // The square behind the king on the rook's file reads as not attacked
  // while the king still blocks the file.
  ASSERT_TRUE(load("4r3/8/8/8/4K3/8/8/k7 w - - 0 1"));
  EXPECT_EQ(attacked(at("e3"), BLACK), 0);
  EXPECT_EQ(attacked(at("e5"), BLACK), 1);
  // A pinned black knight still covers its squares: the king may not go there.
  ASSERT_TRUE(load("4k3/8/8/4n3/8/8/4R3/4K3 w - - 0 1"));
  EXPECT_EQ(attacked(at("f3"), BLACK), 1);
  // Each kind of attacker, by colour.
  ASSERT_TRUE(load("4k3/8/8/3p4/8/8/8/4K3 w - - 0 1"));
  EXPECT_EQ(attacked(at("c4"), BLACK), 1);
  EXPECT_EQ(attacked(at("d4"), BLACK), 0);
  EXPECT_EQ(attacked(at("c6"), WHITE), 0);
  EXPECT_EQ(attacked(at("f2"), WHITE), 1);  // king
  EXPECT_EQ(attacked(at("f7"), BLACK), 1);
}

TEST(Attacks, FindPinsAndItsCache) {
  ASSERT_TRUE(load(start_fen));
  EXPECT_EQ(find_pins(), 0u);
  ASSERT_TRUE(load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"));
  EXPECT_EQ(find_pins(), 0u);

  ASSERT_TRUE(load("4k3/8/8/8/4n3/8/8/4RK2 b - - 0 1"));
  EXPECT_EQ(find_pins(), square_bit[at("e4")]);
  u64 ray = 0;
  for (const char* s : {"e1", "e2", "e3", "e4", "e5", "e6", "e7"}) ray |= square_bit[at(s)];
  EXPECT_EQ(pin_ray[at("e4")], ray);

  // Second call answers from the cache: unchanged even with the board edited
  // behind the key's back, until the cache is emptied.
  remove_piece(WHITE + ROOK, at("e1"));
  const u64 key = hash_key;
  hash_key = game_record[0].key;
  EXPECT_EQ(find_pins(), square_bit[at("e4")]);
  reset_pin_cache();
  EXPECT_EQ(find_pins(), 0u);
  hash_key = key;
  put_piece(WHITE + ROOK, at("e1"));

  // Only the first man on the line is pinned, and only by a slider of the
  // line's kind.
  struct Case {
    const char* fen;
    u64 pinned;
  } cases[] = {
      {"4k3/4n3/4p3/8/8/8/8/4RK2 b - - 0 1", 0},
      {"4k3/4n3/8/8/4R3/8/8/5K2 b - - 0 1", square_bit[at("e7")]},
      {"4k3/3n4/8/8/B7/8/8/5K2 b - - 0 1", square_bit[at("d7")]},
      {"4k3/3n4/8/8/R7/8/8/5K2 b - - 0 1", 0},
      {"4k3/4n3/8/8/4B3/8/8/5K2 b - - 0 1", 0},
      {"4k3/8/8/8/8/8/8/q2BK1Nr w - - 0 1", square_bit[at("d1")] | square_bit[at("g1")]},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(load(c.fen)) << c.fen;
    EXPECT_EQ(find_pins(), c.pinned) << c.fen;
  }
}

}  // namespace
