// The engine's turn: the resignation thresholds and the time control's
// count-down, which the protocol output shows only indirectly.
#include "engine_fixture.h"

namespace {

using TurnTest = EngineTest;

TEST_F(TurnTest, ResignsOnlyWhenScoreAndMaterialBothSayLost) {
  struct Case {
    const char* fen;  // material after the engine's move
    int engine, score, result;
  };
  const Case cases[] = {
      // White is a rook and a pawn (600) up.
      {"k7/8/8/8/8/8/P7/KR6 b - - 0 1", BLACK, -700, BLACK_RESIGNS},
      {"k7/8/8/8/8/8/P7/KR6 b - - 0 1", BLACK, -601, BLACK_RESIGNS},
      {"k7/8/8/8/8/8/P7/KR6 b - - 0 1", BLACK, -600, IN_PROGRESS},
      {"k7/8/8/8/8/8/P7/KR6 b - - 0 1", BLACK, -31000, BLACK_RESIGNS},
      // The winning side never resigns, whatever its search says.
      {"k7/8/8/8/8/8/P7/KR6 b - - 0 1", WHITE, -700, IN_PROGRESS},
      // Exactly a rook (500) down is not enough.
      {"k7/8/8/8/8/8/8/KR6 b - - 0 1", BLACK, -700, IN_PROGRESS},
      {"kr6/p7/8/8/8/8/8/K7 w - - 0 1", WHITE, -700, WHITE_RESIGNS},
      {"kr6/8/8/8/8/8/8/K7 w - - 0 1", WHITE, -700, IN_PROGRESS},
      {"kr6/p7/8/8/8/8/8/K7 w - - 0 1", WHITE, 0, IN_PROGRESS},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(load_fen(c.fen)) << c.fen;
    engine_side = c.engine;
    root_score = c.score;
    EXPECT_EQ(resign_result(), c.result) << c.fen << " engine " << c.engine << " score " << c.score;
  }
}

TEST_F(TurnTest, MovesToGoCountsDownAndRestarts) {
  char level[] = "level 3 5 0";
  execute_line(level);
  limits.depth = 1;
  ASSERT_TRUE(load_fen("r4rk1/pp3ppp/2n5/3q4/3P4/5N2/PP3PPP/R2Q1RK1 w - - 0 15"));
  const int expected[] = {2, 1, 3, 2, 1, 3};
  for (int left : expected) {
    play_engine_move();
    ASSERT_EQ(game_result, IN_PROGRESS);
    EXPECT_EQ(limits.moves_to_go, left);
  }
  // Increment mode has nothing to count.
  char increment[] = "level 0 2 12";
  execute_line(increment);
  play_engine_move();
  EXPECT_EQ(limits.moves_to_go, 0);
}

TEST_F(TurnTest, TurnPlaysForTheSideToMoveAndRecordsIt) {
  limits.depth = 1;
  ASSERT_TRUE(load_fen("r4rk1/pp3ppp/2n5/3q4/3P4/5N2/PP3PPP/R2Q1RK1 b - - 0 15"));
  ASSERT_EQ(engine_side, WHITE);
  play_engine_move();
  EXPECT_EQ(engine_side, BLACK);
  EXPECT_EQ(side, WHITE);
  EXPECT_EQ(record_top, 1);
  // Once the game is over the turn does nothing.
  game_result = STOPPED;
  play_engine_move();
  EXPECT_EQ(record_top, 1);
}

}  // namespace
