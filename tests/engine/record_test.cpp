// Move text and the game record: what the protocol output alone cannot show.
#include "engine_fixture.h"

namespace {

using RecordTest = EngineTest;

TEST_F(RecordTest, TextToMove) {
  struct Case {
    const char* fen;
    const char* text;
    const char* move;  // move_to_text of the result; "" for no move
  };
  const Case cases[] = {
      {nullptr, "e2e4", "e2e4"},
      {nullptr, "E2E4", "e2e4"},
      {nullptr, "e2e4 and more", "e2e4"},
      {nullptr, "e2e4\r\n", "e2e4"},
      {nullptr, "e2e5", ""},
      {nullptr, "e2e", ""},
      {nullptr, "e2e4xy", ""},
      {nullptr, "e2e4q", ""},
      {nullptr, "g1f3", "g1f3"},
      {nullptr, "", ""},
      // Off-board names must not alias real squares: the arithmetic of
      // "a9a1" gives a1b1, that of "i1a1" gives a2a1.
      {"2k5/8/8/8/8/8/8/R3K3 w - - 0 1", "a1b1", "a1b1"},
      {"2k5/8/8/8/8/8/8/R3K3 w - - 0 1", "a9a1", ""},
      {"2k5/8/8/8/8/8/R7/4K3 w - - 0 1", "i1a1", ""},
      {"4k3/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8", ""},
      {"k7/4P3/8/8/8/8/8/7K w - - 0 1", "e7e8", ""},
      {"k7/4P3/8/8/8/8/8/7K w - - 0 1", "e7e8q", "e7e8q"},
      {"k7/4P3/8/8/8/8/8/7K w - - 0 1", "E7E8N", "e7e8n"},
      {"k7/4P3/8/8/8/8/8/7K w - - 0 1", "e7e8r", "e7e8r"},
      {"k7/4P3/8/8/8/8/8/7K w - - 0 1", "e7e8b", "e7e8b"},
      {"k7/4P3/8/8/8/8/8/7K w - - 0 1", "e7e8k", ""},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "e1g1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "e8c8"},
  };
  for (const Case& c : cases) {
    const char* fen = c.fen ? c.fen : start_fen;
    ASSERT_TRUE(load_fen(fen)) << fen;
    Move m = text_to_move(c.text);
    EXPECT_STREQ(m ? move_to_text(m) : "", c.move) << fen << " / " << c.text;
  }
}

TEST_F(RecordTest, MoveTextOfSpecialMoves) {
  ASSERT_TRUE(load_fen("k7/4P3/8/8/8/8/8/7K w - - 0 1"));
  int promotions = 0;
  for (int i = 0; i < legal_count; ++i) {
    Move m = legal_moves[i].move;
    if (move_from(m) == 52 && move_to(m) == 60) {
      ++promotions;
      EXPECT_EQ(text_to_move(move_to_text(m)), m);
    }
  }
  EXPECT_EQ(promotions, 4);
}

TEST_F(RecordTest, RecordDropsTwentyOldestAtTwoHundred) {
  // Knight shuffles: 200 plies that keep the game going as far as the
  // record is concerned (the result codes are not looked at here).
  const char* cycle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  for (int ply = 0; ply < 200; ++ply) {
    Move m = text_to_move(cycle[ply % 4]);
    ASSERT_NE(m, 0u) << ply;
    play_game_move(m);
    ASSERT_LE(record_top, 199);
    if (ply == 198) {
      EXPECT_EQ(record_top, 199);
    }
  }
  EXPECT_EQ(record_top, 180);
  EXPECT_EQ(move_number, 101);
  EXPECT_EQ(game_record[180].key, hash_key);
  // Entry 0 is now the position after 20 plies: the start position again.
  u64 start_key = hash_key;
  int takebacks = 0;
  while (take_back()) ++takebacks;
  EXPECT_EQ(takebacks, 180);
  EXPECT_EQ(hash_key, start_key);
  EXPECT_EQ(move_number, 11);
  EXPECT_EQ(castling[0], 15);
  EXPECT_EQ(legal_count, 20);
  // The next move still records and takes back normally.
  ASSERT_TRUE(play("e2e4"));
  EXPECT_EQ(record_top, 1);
  EXPECT_TRUE(take_back());
  EXPECT_FALSE(take_back());
}

TEST_F(RecordTest, TakeBackRestoresRowZero) {
  ASSERT_TRUE(load_fen("r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 7 20"));
  const u64 key = hash_key;
  const int ep = ep_square[0], rights = castling[0], clock = fifty[0];
  ASSERT_NE(ep, 0);
  for (const char* line : {"e5d6", "e1g1", "a1a8", "h1h2"}) {
    ASSERT_TRUE(play(line)) << line;
    ASSERT_TRUE(take_back());
    EXPECT_EQ(hash_key, key) << line;
    EXPECT_EQ(ep_square[0], ep) << line;
    EXPECT_EQ(castling[0], rights) << line;
    EXPECT_EQ(fifty[0], clock) << line;
    EXPECT_EQ(move_number, 20) << line;
    EXPECT_EQ(record_top, 0) << line;
  }
}

}  // namespace
