// The tables the search learns in: transposition-table sizing, replacement
// and mate correction; ordering scores and the partial sort; history,
// killers and principal-variation updates; the clock.
#include <climits>

#include "search_fixture.h"

namespace {

using TableTest = SearchTest;

// Restores the engine's default table after tests that resize it.
struct DefaultTableAfter {
  ~DefaultTableAfter() { tt_init(16); }
};

TEST_F(TableTest, TableSizesArePowersOfTwoThatFit) {
  DefaultTableAfter restore;
  struct Case {
    int megabytes;
    u32 entries;
    int reported;
  };
  const Case cases[] = {
      {4, 262144, 4},          {5, 262144, 4},
      {16, 1048576, 16},       {20, 1048576, 16},
      {31, 1048576, 16},       {32, 2097152, 32},
      {1000, 33554432, 512},   {4095, 134217728, 2048},
      {4096, 134217728, 2048}, {INT_MAX, 134217728, 2048},  // clamped: 4096 MB would overflow the sizing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tt_init(c.megabytes), c.reported) << c.megabytes;
    EXPECT_EQ(tt_entry_count(), c.entries) << c.megabytes;
  }
}

TEST_F(TableTest, BuiltInBucketServesEveryPositionAndIsNeverClearedOrAged) {
  DefaultTableAfter restore;
  // Below any size that is tried, negative ones included: the built-in bucket.
  for (int megabytes : {-1, INT_MIN, 0}) {
    EXPECT_EQ(tt_init(megabytes), 0) << megabytes;
    EXPECT_EQ(tt_entry_count(), 0u) << megabytes;
  }
  EXPECT_EQ(tt_init(1), 0);
  EXPECT_EQ(tt_entry_count(), 0u);
  hash_key = 0x1234;
  tt_store(1, 3, TT_EXACT, 10, legal("e2e4"));
  hash_key = 0x9999999900000001;  // any key shares the same two entries
  tt_store(1, 3, TT_EXACT, 20, legal("d2d4"));
  EXPECT_EQ(tt_slot(0x5678, 0).key, 0x9999999900000001u);
  EXPECT_EQ(tt_slot(0x5678, 1).key, 0x1234u);
  clear_tables();
  tt_age();
  for (int slot : {0, 1}) EXPECT_FALSE(tt_slot(0x5678, slot).old) << slot;
  TTHit hit;
  hash_key = 0x1234;
  ASSERT_TRUE(tt_probe(1, hit));
  EXPECT_EQ(hit.score, 10);
  hash_key = 0x9999999900000001;
  ASSERT_TRUE(tt_probe(1, hit));
  EXPECT_EQ(hit.score, 20);
}

TEST_F(TableTest, BucketComesFromTheKeyBitsBelowTheTableSize) {
  ASSERT_EQ(tt_entry_count(), 1u << 20);
  // The second key displaces the first to the second slot when they share a bucket.
  const auto share = [](u64 a, u64 b) {
    clear_tables();
    hash_key = a;
    tt_store(1, 1, TT_EXACT, 0, 0);
    hash_key = b;
    tt_store(1, 1, TT_EXACT, 0, 0);
    return tt_slot(b, 1).key == a;
  };
  const u64 key = 0x12345678'9ABCDEF2;
  EXPECT_TRUE(share(key, key ^ 1));           // the two slots are one bucket
  EXPECT_TRUE(share(key, key ^ (1u << 20)));  // beyond the table
  EXPECT_TRUE(share(key, key ^ (u64{1} << 40)));
  EXPECT_FALSE(share(key, key ^ 2));
  EXPECT_FALSE(share(key, key ^ (1u << 19)));
}

// Two keys with the same low 32 bits share a bucket.
constexpr u64 KEY_A = 0x00000001'00000010;
constexpr u64 KEY_B = 0x00000002'00000010;
constexpr u64 KEY_C = 0x00000003'00000010;

TTHit probe(u64 key, int ply = 1) {
  hash_key = key;
  TTHit hit{};
  EXPECT_TRUE(tt_probe(ply, hit)) << std::hex << key;
  return hit;
}

void store(u64 key, int depth, int bound, int score, Move move, int ply = 1) {
  hash_key = key;
  tt_store(ply, depth, bound, score, move);
}

// A GUI resends its options before each game: the same size again is a
// fresh, empty table without a new allocation.
TEST_F(TableTest, SameSizeAgainIsAnEmptyTable) {
  store(KEY_A, 3, TT_EXACT, 10, 0);
  history[0][123] = 7;
  ASSERT_EQ(tt_slot(KEY_A, 0).key, KEY_A);
  EXPECT_EQ(tt_init(16), 16);
  EXPECT_EQ(tt_slot(KEY_A, 0).key, 0u);
  EXPECT_EQ(history[0][123], 0u);
}

// The bench searches on a table of its own; the game's table, its owed age
// and the history counters come back exactly as they were.
TEST_F(TableTest, SetAsideTableComesBackAsItWas) {
  DefaultTableAfter restore;
  EXPECT_EQ(tt_init(4), 4);
  store(KEY_A, 3, TT_EXACT, 10, 0);
  history[0][123] = 7;
  tt_age();
  tt_set_aside();
  EXPECT_EQ(tt_entry_count(), 0u);
  EXPECT_EQ(tt_init(16), 16);
  EXPECT_EQ(tt_slot(KEY_A, 0).key, 0u);
  store(KEY_A, 9, TT_LOWER, 55, 0);
  history[0][123] = 99;
  tt_restore();
  EXPECT_EQ(tt_entry_count(), 262144u);
  const TTSlot s = tt_slot(KEY_A, 0);
  EXPECT_EQ(s.key, KEY_A);
  EXPECT_EQ(s.hit.score, 10);
  EXPECT_TRUE(s.old);
  EXPECT_EQ(history[0][123], 7u);
}

TEST_F(TableTest, StoredEntryRoundTripsItsFields) {
  const Move m = legal("g1f3");
  store(KEY_A, 7, TT_LOWER, -123, m);
  const TTHit hit = probe(KEY_A);
  EXPECT_EQ(hit.move, m);
  EXPECT_EQ(hit.bound, TT_LOWER);
  EXPECT_EQ(hit.depth, 7);
  EXPECT_EQ(hit.score, -123);
  store(KEY_B, -3, TT_UPPER, 5, 0);  // a negative depth is kept as 0
  EXPECT_EQ(probe(KEY_B).depth, 0);
  hash_key = KEY_C;
  TTHit miss;
  EXPECT_FALSE(tt_probe(1, miss));
}

TEST_F(TableTest, MateScoresAreStoredAsDistanceFromTheStoringNode) {
  store(KEY_A, 4, TT_EXACT, 30990, 0, 5);
  EXPECT_EQ(tt_slot(KEY_A, 0).hit.score, 30995);
  EXPECT_EQ(probe(KEY_A, 3).score, 30992);
  store(KEY_A, 4, TT_EXACT, -30990, 0, 5);
  EXPECT_EQ(probe(KEY_A, 3).score, -30992);
  store(KEY_A, 4, TT_EXACT, 30000, 0, 5);  // not a mate score: unchanged
  EXPECT_EQ(probe(KEY_A, 3).score, 30000);
}

TEST_F(TableTest, ResultWithoutMoveKeepsTheStoredMove) {
  const Move m = legal("e2e4");
  store(KEY_A, 5, TT_EXACT, 40, m);
  store(KEY_A, 2, TT_UPPER, 10, 0);
  TTHit hit = probe(KEY_A);
  EXPECT_EQ(hit.move, m);
  EXPECT_EQ(hit.bound, TT_UPPER);
  EXPECT_EQ(hit.depth, 2);
  // Also when the position sits in the second slot and the new result takes
  // the first one.
  clear_tables();
  store(KEY_B, 1, TT_EXACT, 0, m);
  store(KEY_C, 1, TT_EXACT, 0, legal("d2d4"));  // KEY_B drops to the second slot
  store(KEY_B, 1, TT_UPPER, 0, 0);              // back to the first, with its move
  EXPECT_EQ(tt_slot(KEY_B, 0).key, KEY_B);
  EXPECT_EQ(tt_slot(KEY_B, 1).key, KEY_C);
  EXPECT_EQ(probe(KEY_B).move, m);
}

TEST_F(TableTest, FirstSlotGoesOnlyToEqualOrDeeperResultsWithinASearch) {
  const Move ma = legal("e2e4"), mb = legal("d2d4");
  store(KEY_A, 6, TT_EXACT, 1, ma);
  store(KEY_B, 4, TT_EXACT, 2, mb);  // shallower: second slot, first untouched
  EXPECT_EQ(tt_slot(KEY_A, 0).key, KEY_A);
  EXPECT_EQ(tt_slot(KEY_A, 1).key, KEY_B);
  EXPECT_EQ(probe(KEY_B).move, mb);  // and the move given is used as it is
  store(KEY_C, 6, TT_EXACT, 3, 0);   // as deep: first slot, the old first moves down
  EXPECT_EQ(tt_slot(KEY_A, 0).key, KEY_C);
  EXPECT_EQ(tt_slot(KEY_A, 1).key, KEY_A);
  EXPECT_EQ(probe(KEY_A).score, 1);
}

TEST_F(TableTest, AgedFirstSlotGivesWayAndAProbeRefreshesAnEntry) {
  store(KEY_A, 9, TT_EXACT, 1, legal("e2e4"));
  store(KEY_B, 9, TT_EXACT, 2, legal("d2d4"));  // A moves to the second slot
  tt_age();
  EXPECT_TRUE(tt_slot(KEY_A, 0).old);
  EXPECT_TRUE(tt_slot(KEY_A, 1).old);
  EXPECT_EQ(probe(KEY_A).score, 1);  // found in the second slot: young again
  EXPECT_FALSE(tt_slot(KEY_A, 1).old);
  store(KEY_C, 1, TT_EXACT, 3, 0);  // first slot is old: taken despite depth 1 < 9
  EXPECT_EQ(tt_slot(KEY_A, 0).key, KEY_C);
  EXPECT_EQ(tt_slot(KEY_A, 1).key, KEY_B);
  EXPECT_FALSE(tt_slot(KEY_A, 0).old);
}

TEST_F(TableTest, ClearTablesEmptiesTableHistoryAndKillers) {
  store(KEY_A, 3, TT_EXACT, 1, legal("e2e4"));
  history[0][123] = 7;
  search_stack[63].killer1 = search_stack[0].killer2 = 99;
  clear_tables();
  TTHit hit;
  hash_key = KEY_A;
  EXPECT_FALSE(tt_probe(1, hit));
  EXPECT_EQ(history[0][123], 0u);
  EXPECT_EQ(search_stack[63].killer1, 0u);
  EXPECT_EQ(search_stack[0].killer2, 0u);
}

// Aging and clearing reach a line of four entries only when a probe or
// store first touches it. Whatever touches it, and however many passes it
// missed, its entries must read as if every pass had run at once.
TEST_F(TableTest, MissedAgesAndClearsReadAsIfDoneAtOnce) {
  // The other bucket of KEY_A's line: touches the line, not KEY_A's entries.
  constexpr u64 KEY_N = KEY_A + 2;
  struct Case {
    const char* steps;  // S/s store KEY_A/KEY_N, P/p probe them, a age, c clear
    bool present, old;
  };
  const Case cases[] = {
      {"Saa", true, true},         // aged twice before any touch
      {"Saap", true, true},        // the neighbour's probe settles the line once
      {"Saaps", true, true},       // and so does its store
      {"SaP", true, false},        // a probe refreshes the entry
      {"SaaS", true, false},       // and so does rewriting it
      {"Sac", false, false},       // clear after age
      {"Sacap", false, true},      // age after clear: the empty entry is old too
      {"Scas", false, true},       // store on a line owing a clear and an age
      {"SacSa", true, true},       // stored after the clear, aged since
      {"SpcSaP", true, false},     // touched before the clear, then after
      {"SaSpapcSas", true, true},  // settled again and again
  };
  for (const Case& c : cases) {
    clear_tables();
    TTHit hit;
    for (const char* p = c.steps; *p; ++p) {
      switch (*p) {
        case 'S':
          store(KEY_A, 9, TT_EXACT, 1, 0);
          break;
        case 's':
          store(KEY_N, 9, TT_EXACT, 2, 0);
          break;
        case 'P':
          hash_key = KEY_A, tt_probe(1, hit);
          break;
        case 'p':
          hash_key = KEY_N, tt_probe(1, hit);
          break;
        case 'a':
          tt_age();
          break;
        case 'c':
          clear_tables();
          break;
      }
    }
    const TTSlot a = tt_slot(KEY_A, 0);
    EXPECT_EQ(a.key == KEY_A, c.present) << c.steps;
    EXPECT_EQ(a.old, c.old) << c.steps;
    // Shallower than KEY_A's 9: the first slot is taken only if KEY_A aged or went.
    store(KEY_B, 1, TT_EXACT, 0, 0);
    EXPECT_EQ(tt_slot(KEY_A, 0).key == KEY_B, !c.present || c.old) << c.steps;
    hash_key = KEY_A;
    EXPECT_EQ(tt_probe(1, hit), c.present) << c.steps;
  }
}

// A line's stamp is a 16-bit count of ages and clears: what a line owes
// must survive the count running out, for lines touched at every search and
// for lines left alone across the wrap.
TEST_F(TableTest, OwedPassesSurviveAnyNumberOfSearches) {
  const u64 keys[] = {0x100, 0x200, 0x300, 0x400};  // four separate lines
  const int period[] = {1, 7, 5003, 70001};         // how often each is touched
  bool stored[4] = {};                              // since the last clear
  bool young[4] = {};                               // touched since the last age
  for (int step = 0; step < 4 * 65536; ++step) {
    // Mostly ages in the first half, mostly clears in the second, so that
    // the count runs out on either with lines owing either.
    const bool clear = step < 2 * 65536 ? step % 997 == 0 : step % 97 != 0;
    if (clear) {
      clear_tables();
      for (bool& b : stored) b = false;
    } else {
      tt_age();
    }
    for (bool& b : young) b = false;
    for (int k = 0; k < 4; ++k) {
      if (step % period[k]) continue;
      hash_key = keys[k];
      TTHit hit;
      if (step / period[k] % 2 == 0) {
        tt_store(1, 5, TT_EXACT, k, 0);
        stored[k] = young[k] = true;
      } else {
        ASSERT_EQ(tt_probe(1, hit), stored[k]) << step << " " << k;
        young[k] = stored[k];
      }
    }
    for (int k = 0; k < 4; ++k) {
      const TTSlot s = tt_slot(keys[k], 0);
      ASSERT_EQ(s.key == keys[k], stored[k]) << step << " " << k;
      if (stored[k]) {
        ASSERT_EQ(s.old, !young[k]) << step << " " << k;
      }
    }
  }
}

// ---------------------------------------------------------------- ordering

// The whole ordering the search applies lazily, one pass per move reached.
void order_moves(MoveEntry* first, MoveEntry* end, int ply, Move hash_move) {
  score_moves(first, end, ply, hash_move);
  for (int k = 0; k < SORT_PASSES && k + 1 < end - first; ++k)
    if (!sort_pass(first, end, k)) break;
}

int score_of(const char* fen, const char* text, Move hash_move = 0) {
  EXPECT_TRUE(load_fen(fen)) << fen;
  MoveEntry list[MAX_MOVES];
  MoveEntry* end = gen_legal(list, 0);
  const Move m = text_to_move(text);
  EXPECT_NE(m, 0u) << fen << " " << text;
  order_moves(list, end, 1, hash_move);
  for (MoveEntry* e = list; e < end; ++e)
    if (e->move == m) return e->score;
  ADD_FAILURE() << text;
  return 0;
}

TEST_F(TableTest, CaptureAndPromotionScoresEstimateTheExchange) {
  struct Case {
    const char* fen;
    const char* move;
    int score;
  };
  const Case cases[] = {
      {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", 900},         // pawn takes undefended queen
      {"4k3/2p5/3p4/8/8/8/8/3QK3 w - - 0 1", "d1d6", 100 - 900},  // queen takes defended pawn
      {"1k6/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", 800},          // promotion onto a safe square
      {"1k6/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", 800},          // under-promotion alike
      {"8/4Pk2/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", -100},          // promotion square covered
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},         // en passant
      {"4k3/2b5/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0},         // en passant onto a covered square
      {"4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", "e1e2", 500},           // king takes an undefended rook
  };
  for (const Case& c : cases) EXPECT_EQ(score_of(c.fen, c.move), c.score) << c.fen << " " << c.move;
}

TEST_F(TableTest, QuietScoresComeFromKillersHistoryAndTheHashMove) {
  const Move e4 = legal("e2e4"), d4 = legal("d2d4"), nf3 = legal("g1f3"), a3 = legal("a2a3");
  search_stack[1].killer1 = e4;
  search_stack[1].killer2 = d4;
  history[WHITE >> 3][history_index(nf3)] = 2701;
  history[BLACK >> 3][history_index(a3)] = 50;  // the other side's table is not read
  MoveEntry list[MAX_MOVES];
  MoveEntry* end = gen_legal(list, 0);
  order_moves(list, end, 1, d4);  // the hash move outranks its killer score
  EXPECT_EQ(list[0].move, nf3);   // a history counter above 2700 goes first
  EXPECT_EQ(list[0].score, 2701);
  EXPECT_EQ(list[1].move, d4);
  EXPECT_EQ(list[1].score, HASH_MOVE_SCORE);
  EXPECT_EQ(list[2].move, e4);
  EXPECT_EQ(list[2].score, 80);
  for (MoveEntry* e = list + 3; e < end; ++e) EXPECT_EQ(e->score, 0);
  // A capture equal to a killer is still scored as a capture.
  load("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
  const Move exd5 = legal("e4d5");
  search_stack[1].killer1 = exd5;
  end = gen_legal(list, 0);
  order_moves(list, end, 1, 0);
  EXPECT_EQ(list[0].move, exd5);
  EXPECT_EQ(list[0].score, 900);
}

TEST_F(TableTest, PartialSortBringsOnlyTheFiveBestForwardStably) {
  MoveEntry list[10];
  for (int i = 0; i < 10; ++i) {
    list[i].move = make_move_word(i, 63 - i, 0, 0, 3, NORMAL);
    history[WHITE >> 3][history_index(list[i].move)] = i + 1;
  }
  order_moves(list, list + 10, 1, 0);
  const int expected[10] = {10, 9, 8, 7, 6, 1, 2, 3, 4, 5};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(list[i].score, expected[i]) << i;

  // Equal scores keep their generation order.
  for (int i = 0; i < 10; ++i) history[WHITE >> 3][history_index(list[i].move)] = 0;
  MoveEntry same[4];
  for (int i = 0; i < 4; ++i) same[i].move = make_move_word(i, 20 + i, 0, 0, 3, NORMAL);
  const MoveEntry copy[4] = {same[0], same[1], same[2], same[3]};
  history[WHITE >> 3][history_index(same[3].move)] = 5;
  order_moves(same, same + 4, 1, 0);
  EXPECT_EQ(same[0].move, copy[3].move);
  EXPECT_EQ(same[1].move, copy[0].move);
  EXPECT_EQ(same[2].move, copy[1].move);
  EXPECT_EQ(same[3].move, copy[2].move);
}

TEST_F(TableTest, HistoryAndKillersLearnOnlyFromQuietMoves) {
  const Move e4 = legal("e2e4"), d4 = legal("d2d4");
  update_history(e4, 7, 3);
  EXPECT_EQ(history[WHITE >> 3][history_index(e4)], 9u);
  EXPECT_EQ(search_stack[7].killer1, e4);
  update_history(d4, 7, 0);  // depth 0 adds nothing but still shifts the killers
  EXPECT_EQ(history[WHITE >> 3][history_index(d4)], 0u);
  EXPECT_EQ(search_stack[7].killer1, d4);
  EXPECT_EQ(search_stack[7].killer2, e4);
  update_history(d4, 7, 2);  // already first killer: the second stays
  EXPECT_EQ(search_stack[7].killer2, e4);
  EXPECT_EQ(history[WHITE >> 3][history_index(d4)], 4u);

  load("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
  const Move exd5 = legal("e4d5");
  search_stack[7].killer1 = d4;
  update_history(exd5, 7, 5);
  EXPECT_EQ(history[WHITE >> 3][history_index(exd5)], 0u);
  EXPECT_EQ(search_stack[7].killer1, d4);
}

TEST_F(TableTest, UpdatePvPrefixesTheChildLine) {
  pv_length[6] = 9;
  pv[6][6] = 11, pv[6][7] = 12, pv[6][8] = 13;
  update_pv(5, 10);
  EXPECT_EQ(pv_length[5], 9);
  for (int j = 5; j < 9; ++j) EXPECT_EQ(pv[5][j], static_cast<Move>(j + 5)) << j;
  pv_length[6] = 6;  // empty child line
  update_pv(5, 20);
  EXPECT_EQ(pv_length[5], 6);
  EXPECT_EQ(pv[5][5], 20u);
}

// ---------------------------------------------------------------- clock

TEST_F(TableTest, ElapsedTimeIsRightAcrossAWrap) {
  EXPECT_EQ(tick_diff(INT32_MIN + 5, INT32_MAX - 4), 10);
  EXPECT_EQ(tick_diff(3, -2), 5);
  EXPECT_EQ(tick_diff(100, 100), 0);
}

TEST_F(TableTest, ClockStopsOnlyPastTheBudget) {
  search_start = static_cast<std::int32_t>(static_cast<u32>(tick_ms()) - 10u);
  time_budget = 0;
  check_clock();
  EXPECT_TRUE(stop_search);
  time_budget = 1 << 30;
  check_clock();
  EXPECT_FALSE(stop_search);
}

}  // namespace
