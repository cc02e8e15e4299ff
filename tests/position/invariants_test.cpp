// The invariant checker notices every kind of drift an incremental update can
// leave behind, and a build configured with TALVO_CHECK_POSITION stops at the
// make or unmake that finds it.
#include <gtest/gtest.h>

#include <csignal>

#include "position/board_check.h"

namespace {

TEST(PositionCheck, NamesEveryFieldThatDisagreesWithTheBoard) {
  struct Case {
    const char* drift;
    void (*corrupt)();
    const char* report;
  };
  const Case cases[] = {
      {"a knight bit", [] { w_knight ^= square_bit[at("a4")]; }, "bitboard[3]"},
      {"a slider union", [] { orth_sliders ^= square_bit[at("h8")]; }, "bitboard[12]"},
      {"file occupancy", [] { occ_file ^= file_rot[at("e4")]; }, "occ_file"},
      {"a8-h1 occupancy", [] { occ_diag7 ^= diag7_rot[at("e4")]; }, "occ_diag7"},
      {"a1-h8 occupancy", [] { occ_diag9 ^= diag9_rot[at("e4")]; }, "occ_diag9"},
      {"material", [] { b_material += 100; }, "piece_count[8]"},
      {"piece count", [] { w_pieces -= 1; }, "piece_count[4]"},
      {"key", [] { hash_key ^= 1; }, "hash_key"},
      {"king square", [] { b_king_sq = at("d8"); }, "king squares"},
      {"side", [] { side = 1; }, "side"},
      // An en-passant square off ranks 3 and 6 is also a key term that is not there.
      {"en-passant square", [] { ep_square[0] = at("e4"); }, "hash_key ep_square"},
      // The mailbox alone loses a pawn: every derived field disagrees.
      {"the mailbox", [] { board[at("e2")] = ESQ; },
       "bitboard[0] bitboard[1] piece_count[0] piece_count[1] occ_file occ_diag7 occ_diag9 hash_key"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(load(start_fen));
    ASSERT_STREQ(position_error(0), "");
    c.corrupt();
    EXPECT_STREQ(position_error(0), c.report) << c.drift;
  }
  ASSERT_TRUE(load(start_fen));
}

TEST(PositionCheck, CheckedBuildStopsAtTheMakeOrUnmakeThatFindsDrift) {
#ifndef TALVO_CHECK_POSITION
  GTEST_SKIP() << "the checker runs after make and unmake only with -DTALVO_CHECK_POSITION=ON (the debug preset)";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_TRUE(load(start_fen));
  const Move e4 = find_move("e2e4");
  EXPECT_EXIT((hash_key ^= 1, make_move(e4, 0)), ::testing::KilledBySignal(SIGABRT),
              "Assertion failed: hash_key, file move, line");
  EXPECT_EXIT((make_move(e4, 0), w_material -= 100, unmake_move(e4, 0)), ::testing::KilledBySignal(SIGABRT),
              "Assertion failed: piece_count\\[0\\], file move, line");
#endif
}

}  // namespace
