// The programs' command lines as a person types them: the tools answer
// --help and --version like the engines, and a number that is not one is
// refused the same way by every program, with its usage on standard error and
// exit status 2, before anything runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_talvo.h"

namespace {

struct Program {
  const char* path;
  const char* name;
};

const Program bench{TALVO_BENCH_BIN, "talvo-bench"};
const Program perft{TALVO_PERFT_BIN, "talvo-perft"};
const Program book{TALVO_BOOK_BIN, "talvo-book"};
const Program bookgen{TALVO_BOOKGEN_BIN, "talvo-bookgen"};
const Program uci{TALVO_UCI_BIN, "talvo-uci"};

std::string shown(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += " '" + a + "'";
  return text;
}

TEST(CommandLine, ToolsAnswerHelpAndVersion) {
  for (const Program& p : {bench, perft, book, bookgen}) {
    const RunResult help = run_program(p.path, {"--help"}, "");
    EXPECT_EQ(help.status, 0) << p.name;
    EXPECT_EQ(help.out.rfind(std::string("usage: ") + p.name, 0), 0u) << p.name << ": " << help.out;
    // A screenful, not the bench's lines, a count or the 923 book entries.
    EXPECT_LT(split_lines(help.out).size(), 20u) << p.name << " ran instead of answering";
    EXPECT_EQ(help.out.find("Nodes/second"), std::string::npos) << p.name << " ran instead of answering";
    const RunResult version = run_program(p.path, {"--version"}, "");
    EXPECT_EQ(version.status, 0) << p.name;
    EXPECT_EQ(version.out, "talvo v1.2 QX\n") << p.name;
  }
}

TEST(CommandLine, BadNumbersGetTheUsageAndStatusTwo) {
  struct Case {
    Program program;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      // A number with something after it was once read as its digits.
      {bench, {"2x"}},
      {bench, {"0"}},
      {bench, {"-3"}},
      {bench, {"+2"}},
      {bench, {" 2"}},
      {bench, {"65"}},
      {bench, {"99999999999"}},
      {bench, {"2", "3"}},
      {bench, {"2", "64mb"}},
      {bench, {"2", "4097"}},
      {bench, {"2", "16", "1"}},
      {uci, {"bench", "0"}},
      {uci, {"bench", "x"}},
      {uci, {"bench", "4x"}},
      {uci, {"bench", "4", "5"}},
      {perft, {"3.0"}},
      {bookgen, {"--check-blunders"}},
      {bookgen, {"--check-blunders", "2x"}},
      {book, {"x"}},
  };
  for (const Case& c : cases) {
    const RunResult r = run_program(c.program.path, c.args, "");
    EXPECT_EQ(r.status, 2) << c.program.name << shown(c.args);
    EXPECT_EQ(r.out, "") << c.program.name << shown(c.args);
    EXPECT_EQ(r.err.rfind(std::string("usage: ") + c.program.name, 0), 0u)
        << c.program.name << shown(c.args) << ": " << r.err;
  }
}

}  // namespace
