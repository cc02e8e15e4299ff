// The engine's own moves as an interface sees them: "go" and replies, the
// thinking lines, depth limits, mates and determinism.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/e2e.h"

namespace {

// 21 men: the book is never asked, the search always decides.
const std::string MIDDLEGAME = "r4rk1/pp3ppp/2n5/3q4/3P4/5N2/PP3PPP/R2Q1RK1 w - - 0 15";

bool is_number(const std::string& w, bool signed_ok) {
  size_t i = signed_ok && !w.empty() && w[0] == '-' ? 1 : 0;
  if (i == w.size()) return false;
  for (; i < w.size(); ++i)
    if (w[i] < '0' || w[i] > '9') return false;
  return true;
}

// "%d %d %ld %ld %s": iteration, score, centiseconds, nodes, the line.
bool is_thinking_line(const std::string& line) {
  std::vector<std::string> w = words(line);
  if (w.size() < 5 || !is_number(w[0], false) || !is_number(w[1], true) || !is_number(w[2], false) ||
      !is_number(w[3], false) || !is_move(w[4], "!?"))
    return false;
  for (size_t i = 5; i < w.size(); ++i)
    if (!is_move(w[i])) return false;
  return true;
}

bool is_move_line(const std::string& line) { return line.rfind("move ", 0) == 0 && is_move(line.substr(5)); }

int iteration_of(const std::string& line) { return std::stoi(line); }

// The thinking lines without their elapsed-time field.
std::vector<std::string> untimed_thinking(const std::string& out) {
  std::vector<std::string> lines;
  for (const std::string& line : split_lines(out))
    if (is_thinking_line(line)) lines.push_back(untimed(line));
  return lines;
}

TEST(EngineTurn, GoPrintsThinkingThenItsMove) {
  std::vector<std::string> lines = xboard_lines("setboard " + MIDDLEGAME + "\npost\nsd 3\ngo\n");
  ASSERT_GE(lines.size(), 2u);
  ASSERT_TRUE(is_move_line(lines.back())) << lines.back();
  int last_iteration = 0;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    ASSERT_TRUE(is_thinking_line(lines[i])) << lines[i];
    EXPECT_GE(iteration_of(lines[i]), last_iteration);
    last_iteration = iteration_of(lines[i]);
  }
  EXPECT_EQ(last_iteration, 3);
  // The move played heads the last line that did not fail high or low.
  const std::string& best = lines[lines.size() - 2];
  EXPECT_EQ(words(best)[4], words(lines.back())[1]);
}

TEST(EngineTurn, NopostPrintsOnlyTheMove) {
  std::vector<std::string> lines = xboard_lines("setboard " + MIDDLEGAME + "\nnopost\nsd 3\ngo\n");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(is_move_line(lines[0])) << lines[0];
}

TEST(EngineTurn, DepthLimitsOneAndZeroCompleteOneIteration) {
  for (const char* depth : {"1", "0"}) {
    std::vector<std::string> lines = xboard_lines("setboard " + MIDDLEGAME + "\nsd " + depth + "\ngo\n");
    ASSERT_GE(lines.size(), 2u) << depth;
    EXPECT_EQ(lines.back().rfind("move ", 0), 0u);
    for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(iteration_of(lines[i]), 1) << lines[i];
  }
}

// Half a second, as interfaces send it, is a real budget: the search goes
// past its first iteration (a budget read as 0 seconds stops it there).
TEST(EngineTurn, FractionalSecondsPerMoveSearchDeeperThanOnePly) {
  for (const char* control : {"st 0.5", "level 0 0:01 0.5"}) {
    std::vector<std::string> lines = xboard_lines("setboard " + MIDDLEGAME + "\npost\n" + control + "\ngo\n");
    ASSERT_GE(lines.size(), 2u) << control;
    EXPECT_TRUE(is_move_line(lines.back())) << control;
    EXPECT_GE(iteration_of(lines[lines.size() - 2]), 2) << control;
  }
}

// A twentieth of a second (what a scripting client sends for a short
// think) still searches past the first ply, where this back-rank mate in one
// is seen.
TEST(EngineTurn, ATwentiethOfASecondFindsAMateInOne) {
  const std::vector<std::string> lines = xboard_lines("setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1\nst 0.05\ngo\n");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "move d1d8"), lines.end());
}

TEST(EngineTurn, RepliesInXboardModeOnlyOutOfForceMode) {
  const std::string setup = "setboard " + MIDDLEGAME + "\nnopost\nsd 2\n";
  // "xboard" sets force mode: the move is recorded, not answered.
  EXPECT_EQ(xboard_session(setup + "f3e5\n"), "");
  std::vector<std::string> lines = xboard_lines(setup + "f3e5\ngo\n");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("move ", 0), 0u);
  // "new" clears force mode: every user move is answered until "force".
  lines = xboard_lines("new\n" + setup + "f3e5\n");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("move ", 0), 0u);
  EXPECT_EQ(xboard_session("new\n" + setup + "force\nf3e5\n"), "");
}

TEST(EngineTurn, ConsoleReplyAndFlippedBoard) {
  // The person plays white: the engine answers as black, the board stays
  // white-side-down and the prompt is white's next move.
  std::string out = run_talvo("setboard " + MIDDLEGAME + "\nnopost\nsd 2\nf3e5\n").out;
  size_t reply = out.find("move ");
  ASSERT_NE(reply, std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 37), "    a   b   c   d   e   f   g   h\n16 ");
  // The engine takes white with "go": now the person sits on black's side.
  out = run_talvo("setboard " + MIDDLEGAME + "\nnopost\nsd 2\ngo\n").out;
  EXPECT_EQ(out.substr(out.size() - 43), "    h   g   f   e   d   c   b   a\n15 . . . ");
}

TEST(EngineTurn, MatingMoveIsFollowedByItsResult) {
  struct Case {
    const char* fen;
    const char* move;
    const char* result;
    const char* mate_score;  // display score of the mate found
  };
  const Case cases[] = {
      {"7k/R7/8/8/8/8/8/KR6 w - - 0 1", "move b1b8", "1-0 {Checkmate}", "32766"},
      {"kr6/8/8/8/8/8/r7/7K b - - 0 1", "move b8b1", "0-1 {Checkmate}", "32766"},
      // Promotions are announced with their letter.
      {"k7/4P3/1K6/8/8/8/8/8 w - - 0 1", "move e7e8q", "1-0 {Checkmate}", "32766"},
      // Re8+ Rxe8 Rxe8: mate in 3 plies.
      {"r5k1/5ppp/8/8/8/8/4R3/4R1K1 w - - 0 1", "move e2e8", nullptr, "32764"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = xboard_lines(std::string("setboard ") + c.fen + "\npost\nsd 5\ngo\n");
    ASSERT_GE(lines.size(), 2u) << c.fen;
    if (c.result) {
      EXPECT_EQ(lines[lines.size() - 2], c.move) << c.fen;
      EXPECT_EQ(lines.back(), c.result) << c.fen;
    } else {
      EXPECT_EQ(lines.back(), c.move) << c.fen;
    }
    const std::string& last_thinking = lines[lines.size() - (c.result ? 3 : 2)];
    EXPECT_EQ(last_thinking.substr(last_thinking.find(' ') + 1, 5), c.mate_score) << last_thinking;
  }
}

TEST(EngineTurn, SameSearchAfterNewOrSetboardWhateverCameBefore) {
  const std::string search = "setboard " + MIDDLEGAME + "\npost\nsd 4\ngo\n";
  std::string fresh = xboard_session(search);
  std::string after_other =
      xboard_session("setboard 8/5pk1/6p1/8/3R4/6P1/5PK1/3r4 w - - 0 40\nsd 5\ngo\ngo\n" + search);
  std::string after_new =
      xboard_session("new\nforce\ne2e4\nnopost\nsd 3\nsetboard " + MIDDLEGAME + "\ngo\nnew\nforce\n" + search);
  std::vector<std::string> expected = untimed_thinking(fresh);
  ASSERT_FALSE(expected.empty());
  std::vector<std::string> other = untimed_thinking(after_other);
  std::vector<std::string> renewed = untimed_thinking(after_new);
  ASSERT_GE(other.size(), expected.size());
  ASSERT_GE(renewed.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(other.end() - expected.size(), other.end()), expected);
  EXPECT_EQ(std::vector<std::string>(renewed.end() - expected.size(), renewed.end()), expected);
}

}  // namespace
