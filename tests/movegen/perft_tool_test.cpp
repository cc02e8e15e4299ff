// talvo-perft as a user runs it: counts, divide lines in generation order,
// the closing lines, and the refusals.
#include <gtest/gtest.h>

#include "support/run_talvo.h"

namespace {

// Each call is a separate run of the program, and the tests read its exit status, output and error
// text from the result.
RunResult perft(const std::vector<std::string>& args) { return run_program(TALVO_PERFT_BIN, args, ""); }

TEST(PerftTool, CountsAndClosingLines) {
  // With no position given the count is from the start position: 8902 leaves at depth 3, the same
  // with and without the bulk shortcut.
  for (const auto& args : std::vector<std::vector<std::string>>{{"3"}, {"--bulk", "3"}}) {
    const RunResult r = perft(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = split_lines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[0], "Nodes searched: 8902");
    // The speed differs from run to run, so only the start of the line is compared; rfind with
    // position 0 matches at the front or not at all.
    EXPECT_EQ(lines[1].rfind("Nodes/second: ", 0), 0u) << lines[1];
  }
  const RunResult kiwi = perft({"--bulk", "2", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"});
  EXPECT_EQ(split_lines(kiwi.out).front(), "Nodes searched: 2039");
}

TEST(PerftTool, DivideInGenerationOrder) {
  const RunResult r = perft({"--divide", "--bulk", "2", "r3k3/1P6/8/8/8/8/8/7K w - - 0 1"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = split_lines(r.out);
  // Eleven root moves: the b7 pawn captures on a8 or pushes to b8, each with four promotions, and
  // the king has three steps. Queen promotions come first, the underpromotions after the king
  // moves.
  const std::vector<std::string> roots = {"b7a8q", "b7b8q", "h1g1",  "h1g2",  "h1h2", "b7a8n",
                                          "b7a8b", "b7a8r", "b7b8n", "b7b8b", "b7b8r"};
  // The two extra lines are the node total and the speed.
  ASSERT_EQ(lines.size(), roots.size() + 2) << r.out;
  long total = 0;
  for (size_t i = 0; i < roots.size(); ++i) {
    EXPECT_EQ(lines[i].substr(0, lines[i].find(':')), roots[i]);
    // Skips the colon and space after the move, so the root counts can be summed and held against
    // the printed total.
    total += std::stol(lines[i].substr(lines[i].find(": ") + 2));
  }
  EXPECT_EQ(lines[roots.size()], "Nodes searched: " + std::to_string(total));
  EXPECT_EQ(perft({"--divide", "1"}).out.rfind("b1a3: 1\nb1c3: 1\n", 0), 0u);
  // As Chess960 the rooks come from file letters and castling is the king
  // taking its rook.
  const RunResult c = perft({"--chess960", "--divide", "1", "1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1"});
  // The leading newline makes g1h1 match only at the start of a line, and the two castling moves
  // must follow each other directly.
  EXPECT_NE(c.out.find("\ng1h1: 1\ng1b1: 1\n"), std::string::npos) << c.out;
}

// Split over threads (more than the processors are taken as the processors):
// the same lines as one thread, the speed line aside.
TEST(PerftTool, ThreadsCountAsOne) {
  const std::string kiwi = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  const auto counted = [&](const std::vector<std::string>& args) {
    const RunResult r = perft(args);
    // EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a lambda
    // that returns a string.
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out.substr(0, r.out.rfind("Nodes/second"));
  };
  const std::string one = counted({"--divide", "4", kiwi});
  // The single-thread output is checked against the known count first, so that two equally wrong
  // outputs cannot pass.
  EXPECT_NE(one.find("Nodes searched: 4085603\n"), std::string::npos) << one;
  EXPECT_EQ(counted({"--threads", "4", "--divide", "4", kiwi}), one);
  EXPECT_EQ(counted({"--bulk", "--threads", "999", "5"}), "Nodes searched: 4865609\n");
}

TEST(PerftTool, Refusals) {
  const RunResult bad_fen = perft({"3", "8/8/8/8/8/8/8/8 w - - 0 1"});
  EXPECT_EQ(bad_fen.status, 2);
  EXPECT_EQ(bad_fen.err, "each side must have exactly one king\n");
  EXPECT_EQ(bad_fen.out, "");
  // Three checkers: refused rather than counted with an illegal king move.
  const RunResult checkers = perft({"--divide", "1", "4R3/8/8/Q3k3/8/5N2/8/7K b - - 0 1"});
  // The rook on e8, the queen on a5 and the knight on f3 all attack the king on e5.
  EXPECT_EQ(checkers.status, 2);
  EXPECT_EQ(checkers.err, "too many checkers\n");
  EXPECT_EQ(checkers.out, "");
  // Covers a missing, malformed or negative depth, an unknown option, a surplus argument, and a
  // thread count that is zero, negative, not a number or absent.
  for (const auto& args : std::vector<std::vector<std::string>>{{},
                                                                {"x"},
                                                                {"3x"},
                                                                {"-1"},
                                                                {"--fast", "3"},
                                                                {"3", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "extra"},
                                                                {"--threads", "0", "3"},
                                                                {"--threads", "-2", "3"},
                                                                {"--threads", "two", "3"},
                                                                {"--threads"}}) {
    const RunResult r = perft(args);
    // The first case has no arguments, so args[0] is read only when there is one.
    EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]);
    EXPECT_EQ(r.err.rfind("usage: talvo-perft", 0), 0u) << r.err;
  }
}

}  // namespace
