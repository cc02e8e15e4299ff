// What a person at a terminal sees: the board with white men in [ ] and
// black men in < >, and the move prompt, seen from the side the person plays.
#include <gtest/gtest.h>

#include "e2e/e2e.h"

namespace {

const char* const FILE_LINE = "    a   b   c   d   e   f   g   h\n";
const char* const REVERSED_FILE_LINE = "    h   g   f   e   d   c   b   a\n";

// The prompt after every board: the text from the file line to the end of
// that output line (a reply printed after the prompt shares its line).
std::vector<std::string> prompts(const std::string& out) {
  std::vector<std::string> found;
  size_t pos = 0;
  for (;;) {
    size_t a = out.find(FILE_LINE, pos), b = out.find(REVERSED_FILE_LINE, pos);
    size_t at = std::min(a, b);
    if (at == std::string::npos) break;
    size_t start = at + 34;
    size_t end = out.find('\n', start);
    found.push_back(out.substr(start, end == std::string::npos ? std::string::npos : end - start));
    pos = start;
  }
  return found;
}

TEST(Console, StartBoardAndPrompt) {
  const std::string sep = "  +---+---+---+---+---+---+---+---+\n";
  std::string expected = "talvo v1.2 QX 16 mb hash\n\n" + sep;
  expected += "8 |<r>|<n>|<b>|<q>|<k>|<b>|<n>|<r>|\n" + sep;
  expected += "7 |<p>|<p>|<p>|<p>|<p>|<p>|<p>|<p>|\n" + sep;
  for (int rank = 6; rank >= 3; --rank) expected += std::to_string(rank) + " |   |   |   |   |   |   |   |   |\n" + sep;
  expected += "2 |[P]|[P]|[P]|[P]|[P]|[P]|[P]|[P]|\n" + sep;
  expected += "1 |[R]|[N]|[B]|[Q]|[K]|[B]|[N]|[R]|\n" + sep;
  expected += std::string(FILE_LINE) + "1 ";
  EXPECT_EQ(run_talvo("").out, expected);
}

TEST(Console, FlippedWhenTheEngineHasWhite) {
  // A loaded position gives the engine the side not to move: with black to
  // move the person plays black and sees rank 1 on top, file h on the left.
  std::string out = run_talvo("setboard 4k3/8/8/8/8/8/P7/R3K3 b - - 0 12\n").out;
  std::string last_board = out.substr(startup_output().size());
  EXPECT_EQ(last_board.rfind("\n  +---+---+---+---+---+---+---+---+\n1 |   |   |   |[K]|   |   |   |[R]|\n", 0), 0u);
  EXPECT_EQ(prompts(out).back(), "12 . . . ");
  EXPECT_NE(last_board.find(REVERSED_FILE_LINE), std::string::npos);
  // "board" always draws white at the bottom.
  out = run_talvo("setboard 4k3/8/8/8/8/8/P7/R3K3 b - - 0 12\nboard\n").out;
  std::string drawn = out.substr(out.find("12 . . . ") + 9);
  EXPECT_EQ(drawn.rfind("\n  +---+---+---+---+---+---+---+---+\n8 |   |   |   |   |<k>|", 0), 0u);
}

TEST(Console, PromptFollowsMoveNumberThroughMovesAndTakeBacks) {
  std::string out = run_talvo("force\ne2e4\ne7e5\ng1f3\nunmove\nunmove\nunmove\nunmove\nquit\n").out;
  std::vector<std::string> expected = {
      "1 ", "1 ", "1 . . . ", "2 ", "2 . . . ", "2 ", "1 . . . ", "1 Not enough history", "1 "};
  EXPECT_EQ(prompts(out), expected);
  // Loaded move numbers, up to the reader's limit of four digits.
  EXPECT_EQ(prompts(run_talvo("setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 37\n").out).back(), "37 ");
  EXPECT_EQ(prompts(run_talvo("setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 123456\n").out).back(), "1234 ");
}

TEST(Console, GameOverPromptsForCommands) {
  std::string out = run_talvo("force\nf2f3\ne7e5\ng2g4\nd8h4\nboard\nunmove\n").out;
  size_t mate = out.find("0-1 {Checkmate}\ncmd: ");
  ASSERT_NE(mate, std::string::npos);
  // After the take-back the board and prompt come back.
  const std::string tail = std::string(FILE_LINE) + "2 . . . ";
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  EXPECT_EQ(run_talvo("result\n").out.substr(startup_output().size()), "cmd: ");
}

}  // namespace
