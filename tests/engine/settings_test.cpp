// Numeric arguments and the time-control settings as the loop records them.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "engine_fixture.h"

namespace {

using SettingsTest = EngineTest;

bool run(const char* line) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%s", line);
  return execute_line(buffer);
}

TEST(ReadInt, DigitsSignAndSaturation) {
  struct Case {
    const char* text;
    int value;
  };
  const Case cases[] = {
      {"42", 42},
      {"  \t-7\n", -7},
      {"+5", 0},
      {"- 5", 0},
      {"abc", 0},
      {"", 0},
      {"12abc", 12},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"2147483648", INT_MAX},
      {"99999999999999999999999", INT_MAX},
      {"-99999999999999999999999", INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(read_int(c.text), c.value) << '"' << c.text << '"';
}

TEST(TrimLeading, RemovesOnlyLeadingWhiteSpace) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {{"  \t x y \n", "x y \n"}, {"x  ", "x  "}, {" \r\n", ""}, {"", ""}};
  for (const Case& c : cases) {
    char buffer[32];
    std::strcpy(buffer, c.in);
    trim_leading(buffer);
    EXPECT_STREQ(buffer, c.out);
  }
}

TEST_F(SettingsTest, Level) {
  struct Case {
    const char* line;
    int moves;
    long long base_ms, increment_ms;
    int to_go;
    long long move_time_ms;
  };
  const long long big = INT_MAX;
  const Case cases[] = {
      {"level 40 5 0", 40, 300000, 0, 40, 0},
      {"level 40 0 0", 40, 0, 0, 40, 2000},
      {"level 0 2 12", 0, 120000, 12000, 0, 0},
      {"level 40 0:30 0", 40, 30000, 0, 40, 0},
      {"level 0 1:30 2", 0, 90000, 2000, 0, 0},
      {"level 0 0:05 1\r\n", 0, 5000, 1000, 0, 0},
      {"level 40 0:00 0", 40, 0, 0, 40, 2000},
      {"level -1 5 0", -1, 300000, 0, -1, 2000},
      {"level 40 5 -3", 40, 300000, -3000, 40, 2000},
      {"level 99999999999 5 0", INT_MAX, 300000, 0, INT_MAX, 0},
      {"level 30 99999999999 0", 30, big * 60000, 0, 30, 0},
      // A number that cannot be read ends the scan: it and what follows keep
      // their earlier values (here the defaults).
      {"level 40", 40, 0, 0, 40, 2000},
      {"level x 5 0", 0, 0, 0, 0, 2000},
      {"level 40 five 7", 40, 0, 0, 40, 2000},
      // Decimal increments, to the millisecond.
      {"level 0 0:10 0.1", 0, 10000, 100, 0, 0},
      {"level 0 4:57 3.0", 0, 297000, 3000, 0, 0},
      {"level 0 1 .25", 0, 60000, 250, 0, 0},
      {"level 0 1 0.12345", 0, 60000, 123, 0, 0},
      {"level 0 1 -0.5", 0, 60000, -500, 0, 2000},
      {"level 0 1 .x", 0, 60000, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_TRUE(run(c.line));
    EXPECT_EQ(limits.control_moves, c.moves) << c.line;
    EXPECT_EQ(limits.control_base_ms, c.base_ms) << c.line;
    EXPECT_EQ(limits.increment_ms, c.increment_ms) << c.line;
    EXPECT_EQ(limits.moves_to_go, c.to_go) << c.line;
    EXPECT_EQ(limits.move_time_ms, c.move_time_ms) << c.line;
  }
  // A later whole-minute base clears the seconds; a partial level keeps the
  // increment of the earlier one.
  SetUp();
  run("level 0 0:30 3");
  run("level 0 2");
  EXPECT_EQ(limits.control_base_ms, 120000);
  EXPECT_EQ(limits.increment_ms, 3000);
}

// The budget the commands lead to. Whole numbers give the budgets they always
// gave; decimal seconds count to the millisecond.
TEST_F(SettingsTest, TimeCommandsGiveTheirBudget) {
  struct Case {
    const char* lines;  // commands separated by ';'
    int budget;
  };
  const Case cases[] = {
      {"", 1900},
      {"st 2", 1900},
      {"st 10", 9900},
      {"st 1x", 900},
      {"st 0.5", 400},
      {"st 2.5", 2400},
      {"st .75", 650},
      // Too short to keep 100 ms back: half of it.
      {"st 0.05", 25},
      {"st 0.199", 99},
      {"st 0.2", 100},
      {"st 1.0001", 900},
      {"st 99999999999.5", INT_MAX},
      {"level 40 5 0", 7500},
      {"level 40 5 0;time 30000", 7500},
      {"level 0 2 12", 13200},
      {"level 0 2 12;time 1000", 4975},
      {"level 0 0:10 0.1", 200},
      {"level 0 0:10 0.1;time 200", 145},
      {"level 0 4:57 3.0", 5970},
      {"level 0 1 1.5", 2100},
      {"st 0.5;level 0 1 0", 600},
      {"level 0 1 0;st 0.5", 400},
  };
  for (const Case& c : cases) {
    SetUp();
    std::string lines = c.lines;
    for (std::size_t at = 0; at < lines.size();) {
      const std::size_t end = std::min(lines.find(';', at), lines.size());
      EXPECT_TRUE(run((lines.substr(at, end - at) + "\n").c_str()));
      at = end + 1;
    }
    EXPECT_EQ(compute_time_budget(), c.budget) << c.lines;
  }
}

TEST_F(SettingsTest, NumericCommandsAndModes) {
  run("sd 7");
  EXPECT_EQ(limits.depth, 7);
  run("SD");
  EXPECT_EQ(limits.depth, 0);
  run("st 99999999999");
  EXPECT_EQ(limits.move_time_ms, INT_MAX * 1000LL);
  run("time 12345");
  EXPECT_EQ(limits.clock_ms, 123450);
  run("otim 1");
  EXPECT_EQ(limits.clock_ms, 123450);
  run("post");
  EXPECT_TRUE(post_mode);
  run("nopost");
  EXPECT_FALSE(post_mode);
  run("new");
  EXPECT_FALSE(force_mode);
  // "new" keeps the time settings and the depth limit.
  EXPECT_EQ(limits.move_time_ms, INT_MAX * 1000LL);
  EXPECT_EQ(limits.depth, 0);
  run("force");
  EXPECT_TRUE(force_mode);
  EXPECT_FALSE(run("quit"));
  EXPECT_FALSE(run("  Quit\r\n"));
  EXPECT_TRUE(run("quitx"));
}

TEST_F(SettingsTest, ProtocolLineIsCutToItsBuffer) {
  // Lines handed over whole (not through the 512-byte reader) can be longer
  // than any reply: the reply is cut at 511 characters, not overrun.
  std::string line = "ping " + std::string(2000, 'x') + "\n";
  testing::internal::CaptureStdout();
  EXPECT_TRUE(execute_line(line.data()));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "pong " + std::string(506, 'x') + "\n");
}

TEST_F(SettingsTest, ResultStopsTheGameUntilAPositionLoads) {
  run("result");
  EXPECT_EQ(game_result, STOPPED);
  run("e2e4");
  EXPECT_EQ(record_top, 0);
  run("setboard 4k3/8/8/8/8/8/8/R3K3 b - - 0 1");
  EXPECT_EQ(game_result, IN_PROGRESS);
  EXPECT_EQ(engine_side, WHITE);
  run("setboard nonsense");
  EXPECT_EQ(game_result, IN_PROGRESS);
  EXPECT_EQ(engine_side, BLACK);
}

}  // namespace
