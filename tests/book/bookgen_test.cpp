// The generator and the listing tool as people run them: the committed table
// is exactly what the source gives, faulty sources are refused with a reason,
// and the listing shows every entry.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/run_talvo.h"

namespace {

// Reads in binary so that line ends are compared as they are. A file that cannot be opened gives
// an empty string, which the caller must check for.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(BookGen, CommittedTableIsWhatTheSourceGives) {
  // Without arguments the generator reads its usual source and writes the table to standard
  // output.
  const RunResult r = run_program(TALVO_BOOKGEN_BIN, {}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string committed = read_file(std::string(TALVO_SOURCE_DIR) + "/book/book_data.cpp");
  ASSERT_FALSE(committed.empty());
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both tables in full on a mismatch.
  EXPECT_TRUE(r.out == committed) << "book/book_data.cpp is stale: regenerate it with talvo-bookgen";
}

TEST(BookGen, RefusesFaultySources) {
  struct Case {
    const char* fault;
    const char* source;
    const char* message;
  };
  // Messages are matched as fragments, and ":2:" is the line of the source at fault. Each source
  // is also far short of 923 positions, yet the fault in the line must still be reported. The
  // seven moves add up to 100, so only their number is wrong.
  const Case cases[] = {
      {"too few positions", ": e2e4 100\n", "1 positions, the book holds exactly 923"},
      {"no colon", "e2e4 100\n", ":1: no colon"},
      {"illegal book move", ": e2e5 100\n", ":1: book move e2e5 is not legal"},
      {"illegal path move", ": e2e4 100\ne2e5 : e7e5 100\n", ":2: path move e2e5 is not legal"},
      {"weights sum to 95", ": e2e4 50 d2d4 45\n", ":1: weights sum to 95"},
      {"zero weight", ": e2e4 100 d2d4 0\n", ":1: weight 0 is not a percentage"},
      {"seven moves", ": a2a3 10 b2b3 10 c2c3 10 d2d3 10 e2e3 10 f2f3 10 g2g3 40\n", ":1: expected 1 to 6 moves"},
      {"move twice", ": e2e4 50 e2e4 50\n", ":1: book move e2e4 given twice"},
      {"path leaves the book", ": e2e4 100\nd2d4 : d7d5 100\n", ":2: path move d2d4 is not a book move"},
      {"path through a missing entry", ": e2e4 100\ne2e4 e7e5 : g1f3 100\n", ":2: path move e7e5 is not a book move"},
      {"transposition listed twice",
       ": g1f3 50 b1c3 50\ng1f3 : g8f6 100\nb1c3 : g8f6 100\ng1f3 g8f6 : b1c3 100\nb1c3 g8f6 : g1f3 100\n"
       "g1f3 g8f6 b1c3 : d7d5 100\nb1c3 g8f6 g1f3 : d7d5 100\n",
       ":7: same position as line 6"},
  };
  const std::string path = testing::TempDir() + "talvo_book_source.txt";
  for (const Case& c : cases) {
    {
      // The inner block closes the stream, so the text is on disk before the generator opens it.
      // Each case overwrites the same file.
      std::ofstream out(path);
      out << c.source;
    }
    const RunResult r = run_program(TALVO_BOOKGEN_BIN, {path}, "");
    EXPECT_EQ(r.status, 1) << c.fault;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.fault << ": " << r.err;
    // A refused source must leave standard output empty, so that no partial table can be taken for
    // a good one.
    EXPECT_EQ(r.out, "") << c.fault;
  }
  // Status 2 marks a bad command line, as against 1 for a faulty source.
  EXPECT_EQ(run_program(TALVO_BOOKGEN_BIN, {"--check-blunders", "0"}, "").status, 2);
}

TEST(BookList, ListsEveryEntryFromTheStartPosition) {
  const RunResult r = run_program(TALVO_BOOK_BIN, {}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = split_lines(r.out);
  // One line for each of the 923 entries, plus the closing summary.
  ASSERT_EQ(lines.size(), 924u);
  EXPECT_EQ(lines.front(),
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1  e2e4 35 d2d4 30 g1f3 15 c2c4 10 b2b4 6 f2f4 4");
  // Black's moves are listed from Black's own side, and their weights again add up to 100.
  EXPECT_EQ(lines[1],
            "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1  e7e5 30 c7c5 30 e7e6 13 c7c6 11 "
            "d7d5 8 g8f6 8");
  // The two numbers must agree: an entry that the listing failed to reach would lower the second.
  EXPECT_EQ(lines.back(), "923 entries, 923 listed");
}

}  // namespace
