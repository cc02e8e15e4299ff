// talvo-bench's node total is the engine's behaviour signature. It is pinned
// in tests/data/bench.txt, so a change that alters what the search does
// cannot land unnoticed: such a change updates the pin and says "Bench: N".
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/run_talvo.h"

namespace {

TEST(BenchTool, NodeTotalIsThePinnedSignature) {
  std::ifstream in(std::string(TALVO_DATA_DIR) + "/bench.txt");
  std::string pinned;
  ASSERT_TRUE(std::getline(in, pinned)) << "tests/data/bench.txt is missing";
  ASSERT_EQ(pinned.rfind("Nodes searched: ", 0), 0u) << pinned;

  // Slow builds (sanitizers, the checked debug build) need minutes for it.
  const RunResult r = run_program(TALVO_BENCH_BIN, {}, "", 540);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = split_lines(r.out);
  ASSERT_GE(lines.size(), 2u) << r.out;
  EXPECT_EQ(lines[lines.size() - 2], pinned) << "the search's behaviour changed: update tests/data/bench.txt and end "
                                                "the commit message with \"Bench: N\"";
  EXPECT_EQ(lines.back().rfind("Nodes/second: ", 0), 0u) << lines.back();
}

// The size argument reaches the table: the default size named gives the
// default's total, and at depth 5 a 4 MB table already loses entries that
// change the count.
TEST(BenchTool, HashArgumentSizesTheTable) {
  const auto total = [](const std::vector<std::string>& args) {
    const RunResult r = run_program(TALVO_BENCH_BIN, args, "", 300);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = split_lines(r.out);
    return lines.size() >= 2 ? lines[lines.size() - 2] : r.out;
  };
  const std::string by_default = total({"5"});
  EXPECT_EQ(by_default.rfind("Nodes searched: ", 0), 0u) << by_default;
  EXPECT_EQ(total({"5", "16"}), by_default);
  EXPECT_NE(total({"5", "4"}), by_default);
}

}  // namespace
