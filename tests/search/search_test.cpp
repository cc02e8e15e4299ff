// Alpha-beta rules that the thinking output alone cannot show (draws, table
// cut-offs, stopping), the driver against independently computed lines, its
// table preparation, and the time budget.
#include <string>
#include <vector>

#include "search_fixture.h"

namespace {

using AlphaBetaTest = SearchTest;

// The legal move from..to (and promotion) at ply row p of the current position.
Move move_at(int p, const char* text) {
  MoveEntry list[MAX_MOVES];
  MoveEntry* end = gen_legal(list, p);
  for (MoveEntry* e = list; e < end; ++e)
    if (std::string(move_to_text(e->move)) == text) return e->move;
  ADD_FAILURE() << text;
  return 0;
}

// Searches one node at `ply` with a full window; true when it returned at once
// as a draw (one node, score 0).
bool draw_at(int ply, int depth = 0) {
  node_count = 0;
  const int score = search(-32767, 32767, depth, ply);
  return node_count == 1 && score == 0;
}

TEST_F(AlphaBetaTest, RepetitionRightAfterARootMoveNeedsTwoEarlierOccurrences) {
  play("g1f3 g8f6 f3g1");
  prepare_root();
  Move back = legal("f6g8");  // back to the start position, seen once before
  make_move(back, 0);
  EXPECT_FALSE(draw_at(1));
  unmake_move(back, 0);

  play("f6g8 g1f3 g8f6 f3g1");
  prepare_root();
  back = legal("f6g8");  // now seen twice before
  make_move(back, 0);
  EXPECT_TRUE(draw_at(1));
  unmake_move(back, 0);
}

TEST_F(AlphaBetaTest, RepetitionDeeperInTheTreeNeedsOneEarlierOccurrence) {
  play("g1f3 g8f6");
  prepare_root();
  const Move m1 = legal("f3g1");
  make_move(m1, 0);
  search_stack[1].key = hash_key;
  search_stack[1].moves_end = move_stack;
  const Move m2 = move_at(1, "f6g8");
  make_move(m2, 1);
  EXPECT_TRUE(draw_at(2));  // the start position, game record entry 0
  unmake_move(m2, 1);
  unmake_move(m1, 0);

  // On the search path alone: the root position comes back four plies on.
  load("4k3/8/8/8/8/8/8/R3K3 w - - 10 40");
  prepare_root();
  const char* line[4] = {"a1a2", "e8d8", "a2a1", "d8e8"};
  for (int p = 0; p < 4; ++p) {
    const Move m = move_at(p, line[p]);
    make_move(m, p);
    search_stack[p + 1].key = hash_key;
    search_stack[p + 1].moves_end = move_stack;
  }
  EXPECT_EQ(hash_key, search_stack[0].key);
  EXPECT_TRUE(draw_at(4));
}

TEST_F(AlphaBetaTest, FiftyMovesDrawUnlessTheLastMoveMates) {
  load("6k1/5ppp/8/8/8/8/8/3R2K1 w - - 99 80");
  prepare_root();
  const Move quiet = legal("g1f1");
  make_move(quiet, 0);
  EXPECT_EQ(fifty[1], 100);
  EXPECT_TRUE(draw_at(1));
  unmake_move(quiet, 0);

  const Move mate = legal("d1d8");
  make_move(mate, 0);
  EXPECT_EQ(search(-32767, 32767, 0, 1), 1 - 31000);
  unmake_move(mate, 0);
}

TEST_F(AlphaBetaTest, InsufficientMaterialIsADrawAtOnce) {
  struct Case {
    const char* fen;
    bool draw;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},    {"4k3/8/8/8/8/8/8/4KN2 b - - 0 1", true},
      {"4k3/8/8/8/8/8/8/3NKN2 w - - 0 1", true},  {"4kn2/8/8/8/8/8/8/4KB2 w - - 0 1", true},
      {"4k3/8/8/8/8/8/8/3BKN2 w - - 0 1", false}, {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", false},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false}, {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", false},
      {"4k3/7p/8/8/8/8/8/4K3 w - - 0 1", false},
  };
  for (const Case& c : cases) {
    load(c.fen);
    prepare_root();
    EXPECT_EQ(draw_at(1), c.draw) << c.fen;
  }
}

TEST_F(AlphaBetaTest, TableCutoffsByBoundDepthAndMate) {
  prepare_root();
  // A mate-range lower bound cuts whatever its depth; an upper bound does not.
  tt_store(1, 0, TT_LOWER, 30500, 0);
  node_count = 0;
  EXPECT_EQ(search(-100, 100, 3, 1), 30500);
  EXPECT_EQ(node_count, 1);
  tt_store(1, 0, TT_UPPER, 30500, 0);
  node_count = 0;
  search(-100, 100, 1, 1);
  EXPECT_GT(node_count, 1);

  // An exact score of enough depth is returned as it is; only inside the
  // window does it give a one-move line.
  clear_tables();
  const Move e4 = legal("e2e4");
  tt_store(1, 3, TT_EXACT, 500, e4);
  EXPECT_EQ(search(-100, 100, 2, 1), 500);
  EXPECT_EQ(pv_length[1], 1);
  tt_store(1, 3, TT_EXACT, 50, e4);
  EXPECT_EQ(search(-100, 100, 3, 1), 50);
  EXPECT_EQ(pv_length[1], 2);
  EXPECT_EQ(pv[1][1], e4);
  // Too shallow: searched again.
  node_count = 0;
  search(-100, 100, 4, 1);
  EXPECT_GT(node_count, 1);
}

TEST_F(AlphaBetaTest, NodeResultsAreStoredWithTheirBound) {
  prepare_root();
  const int score = search(-32767, 32767, 1, 1);
  TTHit hit;
  ASSERT_TRUE(tt_probe(1, hit));
  EXPECT_EQ(hit.bound, TT_EXACT);
  EXPECT_EQ(hit.score, score);
  EXPECT_EQ(hit.move, pv[1][1]);
  const Move best = hit.move;
  // Nothing beats alpha at the next depth: an upper bound that keeps the move.
  EXPECT_EQ(search(1000, 1001, 2, 1), 1000);
  ASSERT_TRUE(tt_probe(1, hit));
  EXPECT_EQ(hit.bound, TT_UPPER);
  EXPECT_EQ(hit.depth, 2);
  EXPECT_EQ(hit.score, 1000);
  EXPECT_EQ(hit.move, best);
  // A cut-off stores a lower bound with the cut-off score and move.
  EXPECT_GE(search(-1001, -1000, 3, 1), -1000);
  ASSERT_TRUE(tt_probe(1, hit));
  EXPECT_EQ(hit.bound, TT_LOWER);
  EXPECT_EQ(hit.depth, 3);
  EXPECT_NE(hit.move, 0u);
}

TEST_F(AlphaBetaTest, ClockStopUnwindsTheWholeTreeWithZero) {
  load("r4rk1/pp2qpp1/2n1b3/3p4/3P4/2N1B3/PP3PP1/R2Q1RK1 w - - 0 1");
  prepare_root();
  const u64 key = hash_key, occupied = w_men | b_men;
  search_start = static_cast<std::int32_t>(static_cast<u32>(tick_ms()) - 10u);
  time_budget = 0;
  EXPECT_EQ(search(-32767, 32767, 6, 1), 0);
  EXPECT_TRUE(stop_search);
  EXPECT_EQ(node_count, 1024);  // the poll node is the last one
  EXPECT_EQ(hash_key, key);
  EXPECT_EQ(w_men | b_men, occupied);
}

// ---------------------------------------------------------------- driver

using DriverTest = SearchTest;

// The lines a fixed-depth think() reports, as "depth score nodes pv", the
// first move marked "!" for a fail high and "?" for a fail low.
std::vector<std::string> reported;
void record_line(const SearchLine& line) {
  std::string text = std::to_string(line.depth) + " " + std::to_string(line.score) + " " + std::to_string(line.nodes);
  text += std::string(" ") + move_to_text(line.pv[0]);
  if (line.kind == LINE_FAIL_HIGH) text += "!";
  if (line.kind == LINE_FAIL_LOW) text += "?";
  for (int j = 1; j < line.pv_length; ++j) text += std::string(" ") + move_to_text(line.pv[j]);
  reported.push_back(text);
}

std::vector<std::string> think_lines(const char* fen, int depth) {
  EXPECT_TRUE(load_fen(fen));
  limits.move_time_ms = 1000000000;
  limits.depth = depth;
  reported.clear();
  search_hooks = {record_line, nullptr, nullptr};
  think();
  search_hooks = {};
  return reported;
}

// The thinking lines of a depth-4 search whose second iteration fails high:
// the "!" line, then the same iteration searched again with beta open.
TEST_F(DriverTest, FailHighIsMarkedAndResearchedWithAnOpenBeta) {
  const std::vector<std::string> expected = {
      "1 -96 86 d1d3 g4f3 e4g5",
      "1 -95 178 e2d3 g4f3 e4g5",
      "2 -95 273 e2d3 g4f3 e4g5",
      "2 -45 457 e4d6!",
      "2 5 462 e4d6 e7d6 f3a8",
      "3 5 578 e4d6 e7d6 f3a8",
      "4 3 1722 e4d6 e7d6 f3a8 d3e4 a8e4 f5e4",
  };
  EXPECT_EQ(think_lines("rn1qkbnr/3pp3/1p6/p1p2pp1/4N1p1/1PPb1BB1/P3PP1P/2RQK1NR w Kkq - 0 13", 4), expected);
  EXPECT_STREQ(move_to_text(legal_moves[0].move), "e4d6");
  EXPECT_EQ(root_score, 3);
}

TEST_F(DriverTest, FailLowShowsThePreviousBestAndResearchesWithAnOpenAlpha) {
  const std::vector<std::string> expected = {
      "1 -800 8 b3d4 c5d4 g3f4 d4c3 b2c3",   "1 -701 29 c3d4 f4g3 f2g3 c5d4",
      "2 -701 89 c3d4 f4g3 f2g3 c5d4",       "3 -751 790 c3d4?",
      "3 -794 889 c3d4 c5c4 b1c3 c4b3 g3f4", "4 -794 2116 c3d4 c5c4 b1c3 c4b3 g3f4",
  };
  EXPECT_EQ(think_lines("r1q1kbr1/pb2n3/1p2p1p1/2ppP3/3n1p2/PNP3PP/1P1P1K2/RNB2B1R w q - 0 18", 4), expected);
  EXPECT_STREQ(move_to_text(legal_moves[0].move), "c3d4");
}

TEST_F(DriverTest, TablesAreClearedAfterARepetitionOrLateInTheFiftyMoveCountElseAged) {
  const u64 marker_key = 0x0123456789ABCDEFu;
  struct Case {
    const char* fen;
    const char* moves;
    bool cleared;
  };
  const Case cases[] = {
      {nullptr, "g1f3", false},
      {nullptr, "g1f3 g8f6 f3g1 f6g8", true},  // the start position again
      {"4k3/8/8/8/8/8/8/R3K3 w - - 90 60", "", false},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 91 60", "", true},
  };
  for (const Case& c : cases) {
    load(c.fen ? c.fen : start_fen);
    play(c.moves);
    const u64 key = hash_key;
    hash_key = marker_key;
    tt_store(1, 5, TT_EXACT, 7, 0);
    hash_key = key;
    history[0][0] = 0x1000;  // a1a1: never a real move, so only aging or clearing touch it
    search_stack[10].killer1 = 1;
    limits.depth = 1;
    limits.move_time_ms = 1000000;
    think();
    EXPECT_EQ(history[0][0], c.cleared ? 0u : 0x10u) << c.moves;
    EXPECT_EQ(search_stack[10].killer1, 0u);
    hash_key = marker_key;
    const TTSlot first = tt_slot(marker_key, 0);
    EXPECT_EQ(first.key == marker_key, !c.cleared) << c.moves;
    if (!c.cleared) {
      EXPECT_TRUE(first.old) << c.moves;  // aged
    }
    hash_key = key;
  }
}

// ---------------------------------------------------------------- time budget

TEST_F(DriverTest, TimeBudgetFollowsTheTimeControl) {
  struct Case {
    int per_move, moves, base, base_seconds, increment, to_go, clock;
    int budget;
    const char* what;
  };
  const Case cases[] = {
      {2, 0, 0, 0, 0, 0, 0, 1900, "initial st 2"},
      {0, 40, 5, 0, 0, 40, 0, 7500, "40 moves in 5 min, clock unknown: the share"},
      {0, 40, 5, 0, 0, 40, 30000, 7500, "clock share equals the share"},
      {0, 40, 5, 0, 0, 20, 30000, 15000, "22500 capped at a twentieth of the clock"},
      {0, 40, 5, 0, 0, 10, 2000, 1000, "low clock: a twentieth of it"},
      {0, 0, 2, 0, 12, 0, 0, 13200, "increment, clock unknown"},
      {0, 0, 2, 0, 12, 0, 100000, 13200, "increment, plenty of clock"},
      // A base in minutes:seconds ("level 40 0:30 0").
      {0, 40, 0, 30, 0, 40, 0, 750, "minutes:seconds base 0:30"},
      {0, 40, 1, 30, 0, 40, 0, 2250, "minutes:seconds base 1:30"},
      {0, 0, 0, 30, 1, 0, 0, 1300, "increment with a 0:30 base"},
      {0, 0, 2, 0, 12, 0, 12000, 13200, "increment, clock still ample"},
      {0, 0, 2, 0, 12, 0, 1000, 4975, "increment: at most half the clock left after 50 ms"},
      {0, 0, 2, 0, 12, 0, 4000, 12698, "increment: a fortieth of the clock plus 39/40 of the increment"},
      {0, 0, 1, 0, 0, 0, 6000, 600, "level 0 1 0 at the start: 600 ms"},
      {0, 0, 1, 0, 0, 0, 500, 123, "level 0 1 0 late in the game: a fortieth of the clock"},
      {0, 0, 1, 0, 0, 0, 3, 0, "clock almost gone: move at once"},
      {INT_MAX, 0, 0, 0, 0, 0, 0, INT_MAX, "absurd st saturates"},
      {0, 0, INT_MAX, 0, INT_MAX, 0, 0, INT_MAX, "absurd level saturates"},
  };
  for (const Case& c : cases) {
    limits.move_time_ms = c.per_move * 1000LL;
    limits.control_moves = c.moves;
    limits.control_base_ms = c.base * 60000LL + c.base_seconds * 1000LL;
    limits.increment_ms = c.increment * 1000LL;
    limits.moves_to_go = c.to_go;
    limits.clock_ms = c.clock * 10LL;
    EXPECT_EQ(compute_time_budget(), c.budget) << c.what;
  }
}

}  // namespace
