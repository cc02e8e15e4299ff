// The consistency checks stop the process with the expression, the source
// name and the line of the check, whatever the build type.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "position/board_check.h"

namespace {

// abort() raises SIGABRT on POSIX; the Windows C runtime exits with status 3.
#ifdef _WIN32
const ::testing::ExitedWithCode aborted(3);
#else
const ::testing::KilledBySignal aborted(SIGABRT);
#endif

// What a failed check writes: the expression as written, the source's name
// and a line number.
std::string report(const std::string& expr, const std::string& source) {
  std::string quoted;
  for (char c : expr) {
    if (std::string("[]()|&*+?.\\^$").find(c) != std::string::npos) quoted += '\\';
    quoted += c;
  }
  return "Assertion failed: " + quoted + ", file " + source + ", line .+\n";
}

class AssertDeath : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(load(start_fen));
  }
};

TEST_F(AssertDeath, PutOnOccupiedSquare) {
  EXPECT_EXIT(put_piece(QUEEN, 4), aborted, report("board[b1]==ESQ", "move"));
}

TEST_F(AssertDeath, RemoveWrongManOrKing) {
  const std::string want = report("(board[b2]==c1) && ((c1 & TYPE) != KING)", "move");
  EXPECT_EXIT(remove_piece(KNIGHT, 8), aborted, want);
  EXPECT_EXIT(remove_piece(BLACK + KING, 60), aborted, want);
}

TEST_F(AssertDeath, MoveThatDoesNotMatchTheBoard) {
  const std::string want = report("board[b1]==c1 && board[b2]==ESQ", "move");
  // The piece field names a knight where a pawn stands.
  EXPECT_EXIT(make_move(make_move_word(12, 28, 0, 0, KNIGHT, NORMAL), 0), aborted, want);
  // A destination that is not empty.
  EXPECT_EXIT(move_piece(ROOK, 0, 8), aborted, want);
}

TEST_F(AssertDeath, GeneratorGivenPawnsOrPinnedKing) {
  u64 pinned = 0;
  EXPECT_EXIT(gen_piece_moves(legal_moves, ~u64{0}, &pinned, w_men), aborted,
              report("(men & (w_pawn | b_pawn))==0", "gen"));
  pinned = w_king;
  EXPECT_EXIT(gen_piece_moves(legal_moves, ~u64{0}, &pinned, w_king), aborted, report("0", "gen"));
}

}  // namespace
