// Make and unmake: the rights, en-passant, promotion and castling details,
// and random games in which every make is checked against a recomputation
// from scratch and every unmake against a full snapshot.
#include <gtest/gtest.h>

#include "position/board_check.h"

namespace {

// Plays the moves given as text from row 0 upwards; fails the test if one is
// not legal.
int play(std::initializer_list<const char*> moves) {
  int p = 0;
  for (const char* text : moves) {
    const Move m = find_move(text, p);
    EXPECT_NE(m, 0u) << text;
    if (!m) break;
    make_move(m, p++);
  }
  return p;
}

TEST(Make, StartPositionState) {
  ASSERT_TRUE(load(start_fen));
  EXPECT_EQ(w_pieces, 7);
  EXPECT_EQ(b_pieces, 7);
  EXPECT_EQ(w_material, 3900);
  EXPECT_EQ(b_material, 3900);
  EXPECT_EQ(diag_sliders, 0x2C0000000000002Cull);
  EXPECT_STREQ(position_error(0), "");
}

TEST(Make, KeyWithoutStateTermsIsPlainPieceXor) {
  ASSERT_TRUE(load("4k3/8/8/8/8/8/8/4K2R w - - 0 1"));
  EXPECT_EQ(hash_key, zobrist_table[64 * KING + at("e1")] ^ zobrist_table[64 * ROOK + at("h1")] ^
                          zobrist_table[64 * (BLACK + KING) + at("e8")]);
}

TEST(Make, CastlingRights) {
  struct Case {
    const char* fen;
    const char* move;
    int rights_after;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", CASTLE_BK | CASTLE_BQ},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", CASTLE_BK | CASTLE_BQ},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1b1", CASTLE_WK | CASTLE_BK | CASTLE_BQ},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h8", CASTLE_WQ | CASTLE_BQ},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", CASTLE_WK | CASTLE_WQ},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8a1", CASTLE_WK | CASTLE_BK},
      // a rook away from its corner changes nothing
      {"r3k2r/8/8/8/8/8/8/1R2K2R w Kkq - 0 1", "b1b2", CASTLE_WK | CASTLE_BK | CASTLE_BQ},
      // a knight taking the rook on h8 still clears the black king side
      {"r3k2r/8/6N1/8/8/8/8/R3K2R w KQkq - 0 1", "g6h8", CASTLE_WK | CASTLE_WQ | CASTLE_BQ},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(load(c.fen)) << c.fen;
    play({c.move});
    EXPECT_EQ(castling[1], c.rights_after) << c.fen << " " << c.move;
    EXPECT_STREQ(position_error(1), "") << c.move;
  }
}

TEST(Make, CastlingMovesRookAndResetsFifty) {
  ASSERT_TRUE(load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 7 20"));
  play({"e1c1"});
  EXPECT_EQ(board[at("c1")], KING);
  EXPECT_EQ(board[at("d1")], ROOK);
  EXPECT_EQ(board[at("a1")], ESQ);
  EXPECT_EQ(w_king_sq, at("c1"));
  EXPECT_EQ(fifty[1], 0);
  ASSERT_TRUE(load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 7 20"));
  play({"e1c1", "h8h7"});
  EXPECT_EQ(fifty[2], 1);
}

TEST(Make, EnPassantSquareOnlyWhenUsable) {
  ASSERT_TRUE(load(start_fen));
  play({"e2e4"});
  EXPECT_EQ(ep_square[1], 0);
  EXPECT_STREQ(position_error(1), "");

  ASSERT_TRUE(load(start_fen));
  play({"e2e4", "d7d5", "e4e5", "f7f5"});
  EXPECT_EQ(ep_square[4], at("f6"));
  EXPECT_STREQ(position_error(4), "");
  // The incremental key equals the loader's key for the same position, and
  // the en-passant term is the only difference from the one without it.
  const u64 played = hash_key;
  ASSERT_TRUE(load("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"));
  EXPECT_EQ(hash_key, played);
  ASSERT_TRUE(load("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3"));
  EXPECT_EQ(hash_key ^ state_keys[at("f6")], played);
}

TEST(Make, EnPassantCaptureAndUndo) {
  ASSERT_TRUE(load("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"));
  const Snapshot before = Snapshot::take(1);
  const Move m = find_move("e5d6");
  ASSERT_EQ(move_kind(m), EN_PASSANT);
  make_move(m, 0);
  EXPECT_EQ(board[at("d5")], ESQ);
  EXPECT_EQ(board[at("d6")], PAWN);
  EXPECT_EQ(piece_count[BLACK + PAWN], 0);
  EXPECT_STREQ(position_error(1), "");
  unmake_move(m, 0);
  EXPECT_EQ(board[at("d5")], BLACK + PAWN);
  EXPECT_EQ(board[at("d6")], ESQ);
  EXPECT_TRUE(Snapshot::take(1) == before);
}

TEST(Make, CapturingPromotionMaterial) {
  ASSERT_TRUE(load("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1"));
  const Snapshot before = Snapshot::take(1);
  const Move m = find_move("a7b8q");
  ASSERT_NE(m, 0u);
  make_move(m, 0);
  EXPECT_EQ(w_material, 900);
  EXPECT_EQ(b_material, 0);
  EXPECT_EQ(w_pieces, 1);
  EXPECT_EQ(b_pieces, 0);
  EXPECT_EQ(piece_count[PAWN], 0);
  EXPECT_EQ(board[at("b8")], QUEEN);
  EXPECT_STREQ(position_error(1), "");
  unmake_move(m, 0);
  EXPECT_TRUE(Snapshot::take(1) == before);
}

// Random legal games from varied positions, using the search's row scheme
// (make at row p writes p + 1). At every node each legal move is made,
// checked against a recomputation and for legality, then unmade and checked
// bit for bit; one of them is then played on.
TEST(Make, RandomGamesKeepEveryFieldExact) {
  random_games(std::getenv("TALVO_SANITIZED") ? 3 : 12, 20261222, [](int p, MoveEntry* first, MoveEntry* end) {
    const Snapshot before = Snapshot::take(p + 1);
    for (MoveEntry* e = first; e != end; ++e) {
      make_move(e->move, p);
      ASSERT_STREQ(position_error(p + 1), "") << move_text(e->move);
      ASSERT_FALSE(side == WHITE ? attacked(b_king_sq, WHITE) : attacked(w_king_sq, BLACK))
          << "illegal " << move_text(e->move);
      unmake_move(e->move, p);
      ASSERT_TRUE(Snapshot::take(p + 1) == before) << move_text(e->move);
    }
  });
}

}  // namespace
