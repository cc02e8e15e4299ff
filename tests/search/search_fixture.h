// The engine fixture (start-up once, a fresh start position and default
// settings per test) with the engine's default 16 MB table, so that node
// counts match a plain "talvo" run, plus the set-up the driver does before
// it calls search or quiesce.
#pragma once

#include <string>

#include "engine/engine_fixture.h"

class SearchTest : public EngineTest {
 protected:
  static void SetUpTestSuite() {
    EngineTest::SetUpTestSuite();
    tt_init(16);
  }

  static void load(const char* fen) { ASSERT_TRUE(load_fen(fen)) << fen << ": " << fen_error; }

  // Plays coordinate moves (space separated) as game moves.
  static void play(const std::string& moves) { ASSERT_TRUE(EngineTest::play(moves.c_str())) << moves; }

  // The legal move of the game position with this text.
  static Move legal(const char* text) {
    const Move m = text_to_move(text);
    EXPECT_NE(m, 0u) << text;
    return m;
  }

  // The state the driver sets up before calling search or quiesce at ply 1,
  // with a clock that never runs out. Row 1 is given the game position's
  // state too, so that a node can also be searched at ply 1 without a move.
  static void prepare_root() {
    ep_square[1] = ep_square[0];
    castling[1] = castling[0];
    fifty[1] = fifty[0];
    start_search(1 << 30);
    node_count = 0;
  }
};
