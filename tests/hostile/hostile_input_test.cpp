// Whatever an interface or a person sends, talvo answers as the protocol
// says (nothing, the error line or the reply), never crashes or hangs, and
// keeps the game position intact and legal. Every case drives the real
// binary; its standard error must stay empty, which also catches sanitizer
// reports in the sanitizer build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "e2e/e2e.h"

namespace {

const std::string MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9";
const std::string ENDGAME = "8/5pk1/6p1/8/3R4/6P1/5PK1/3r4 w - - 0 40";

// An xboard-mode session that must end cleanly on its closing "quit".
std::string clean_session(const std::string& commands, const std::vector<std::string>& args = {}) {
  RunResult r = run_talvo("xboard\n" + commands + "quit\n", args);
  EXPECT_EQ(r.status, 0) << commands.substr(0, 200);
  EXPECT_EQ(r.err, "") << commands.substr(0, 200);
  return r.out.substr(std::min(r.out.size(), startup_output().size()));
}

int count_lines_starting(const std::string& out, const std::string& prefix) {
  int n = 0;
  for (const std::string& line : split_lines(out)) n += line.rfind(prefix, 0) == 0;
  return n;
}

TEST(HostileInput, JunkLinesAreIgnoredAndLeaveTheGameAsItWas) {
  // Each line arrives between two moves of a game in force mode; the board
  // afterwards must be exactly the one of the same game without it.
  const std::string expected = clean_session("new\nforce\ne2e4\ne7e5\nboard\n");
  const std::string cases[] = {
      std::string(2000, 'x'),          // only the first 511 characters are read
      std::string(700, ' ') + "d7d5",  // a move beyond them is never played
      std::string("\0e7e5", 5),        // a NUL ends the line before the move
      "\xff\xfe\xfd",                  // bytes above 127
      "\xc3\xa9tat",                   // UTF-8 text
      "e7e5\xff",                      // a move with a bad fifth character
      "quit\xa0",                      // no-break space is no white space here
      "\x01\x02\x1b[2J\x7f",           // control characters
      "\t\v\f ",                       // white space only
      "e7e5q",
      "E7E6E5",
      "e7",
      "e7e9",
      "z9z9",
      "usermove e7e5",  // protocol words talvo never asked for
      "hint",
      "bk",
      "draw",
      "name Somebody",
      "rating 2100 1800",
      "ics -",
      "variant normal",
      "memory 64",
      "cores 2",
      "egtpath syzygy /tmp",
      "option Hash=64",
      "pause",
      "resume",
  };
  for (const std::string& junk : cases) {
    EXPECT_EQ(clean_session("new\nforce\ne2e4\n" + junk + "\ne7e5\nboard\n"), expected)
        << '"' << junk.substr(0, 40) << '"';
  }
}

TEST(HostileInput, CrlfSessionAnswersExactlyLikeLf) {
  // A Windows interface ends its lines with CR LF: the position text of
  // "setboard", the numbers of "level" and "sd", the ping argument and moves
  // must all read as if the CR were not there. (The long fixed time per move
  // keeps the depth-limited search whole on a busy machine.)
  const std::string lf =
      "protover 2\nping 1\nlevel 40 0:30 0\nst 100\nnopost\nsd 2\n"
      "setboard r3k2r/8/8/8/8/8/8/R3K2R w\nforce\ne1g1\nboard\n"
      "setboard " +
      ENDGAME + "\ngo\nd4d7\nboard\nping 2\nnew\nforce\ne2e4\nunmove\nboard\n";
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::string out = clean_session(lf);
  EXPECT_EQ(count_lines_starting(out, "move "), 1) << out;
  EXPECT_EQ(clean_session(crlf), out);
}

TEST(HostileInput, EndOfInputInMidLineStillRunsTheLine) {
  struct Case {
    const char* what;
    std::string input;
    std::string expected_tail;  // the end of standard output
  };
  const Case cases[] = {
      {"go", "xboard\nsetboard " + ENDGAME + "\nnopost\nsd 2\ngo", "move "},
      {"a move", "xboard\nnew\nnopost\nsd 2\nsetboard " + ENDGAME + "\nd4d7", "move "},
      {"setboard", "xboard\nsetboard 8/8/8 w", "Error (each side must have exactly one king): setboard\n"},
      {"a partial command word", "xboard\nping 4\nqui", "pong 4\n\n"},
  };
  for (const Case& c : cases) {
    RunResult r = run_talvo(c.input);
    EXPECT_EQ(r.status, 1) << c.what;  // end of input, not "quit"
    EXPECT_EQ(r.err, "") << c.what;
    std::vector<std::string> lines = split_lines(r.out);
    ASSERT_FALSE(lines.empty()) << c.what;
    // (The console prompt drawn before "xboard" was read has no line end,
    // so a lone reply shares its line.)
    if (c.expected_tail == "move ")
      EXPECT_NE(lines.back().find("move "), std::string::npos) << c.what << ": " << lines.back();
    else
      EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), c.expected_tail.size())), c.expected_tail) << c.what;
  }
}

// Mangles a position text the way a broken interface or a careless person
// might: characters replaced, dropped or doubled, the text cut short, and
// bytes from anywhere in the character set.
std::string mangle(std::string text, std::mt19937& rng) {
  static const std::string alphabet = "pnbrqkPNBRQK/12345678 -wbKQkqabcdefgh09\t\r\x7f\xe9\xff:;+#x";
  const int edits = std::uniform_int_distribution<int>(1, 6)(rng);
  for (int e = 0; e < edits && !text.empty(); ++e) {
    const size_t at = std::uniform_int_distribution<size_t>(0, text.size() - 1)(rng);
    switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
      case 0:
        text[at] = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
        break;
      case 1:
        text.erase(at, 1);
        break;
      case 2:
        text.insert(at, 1, text[at]);
        break;
      case 3:
        text.resize(at);
        break;
      default:
        text[at] = static_cast<char>(std::uniform_int_distribution<int>(1, 255)(rng));
        break;
    }
  }
  return text;
}

TEST(HostileInput, SetboardWithAnyTextLeavesAPlayablePosition) {
  // Every "setboard" either loads its position or reports why and falls back
  // to the starting position; either way the engine then has a legal move.
  const std::set<std::string> reasons = {
      "incomplete fen",
      "bad rank/file in fen",
      "invalid piece in fen",
      "bad color in fen",
      "no pawns on first or last rank",
      "each side must have exactly one king",
      "maximum 8 pawns plus promoted pieces",
      "side not moving is in check",
      "ep square gives illegal position",
      "game over - no moves",
  };
  const std::string seeds[] = {START_FEN,
                               MIDDLEGAME,
                               ENDGAME,
                               "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                               "8/8/8/KPp4r/8/8/8/7k w - c6 0 2",
                               "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1"};
  std::mt19937 rng(20261222);
  std::string input = "nopost\nsd 1\n";
  const int loads = std::getenv("TALVO_SANITIZED") ? 150 : 600;
  for (int i = 0; i < loads; ++i) {
    std::string text = mangle(seeds[i % std::size(seeds)], rng);
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    input += "setboard " + text + "\ngo\n";
  }
  input += "setboard\ngo\nsetboard " + std::string(900, 'K') + "\ngo\n";
  const std::string out = clean_session(input, {"4"});
  int errors = 0;
  for (const std::string& line : split_lines(out)) {
    if (line.rfind("Error (", 0) != 0) continue;
    ++errors;
    const size_t close = line.find("): setboard");
    ASSERT_NE(close, std::string::npos) << line;
    EXPECT_TRUE(reasons.count(line.substr(7, close - 7))) << line;
  }
  // One reply per load, then the engine's move in whatever position stands.
  EXPECT_EQ(count_lines_starting(out, "move "), loads + 2);
  EXPECT_GT(errors, loads / 10);
  EXPECT_LT(errors, loads);
}

TEST(HostileInput, AbsurdNumbersInNumericCommands) {
  const std::string values[] = {
      "-1", "-2147483648", "2147483647", "2147483648", "99999999999999999999", "-99999999999999999999", "+7", "seven",
      "",   "0x10",        "1e9",        "0"};
  // Each setting is made with the search already bounded some other way, so
  // that the absurd value (in place of every %) reaches the time arithmetic
  // without a long think.
  const char* const commands[] = {
      "st 0\nsd %",
      "sd 2\nst %",
      "sd 2\nlevel % 5 0",
      "sd 2\nlevel 40 % 0",
      "sd 2\nlevel 0 1 %",
      "sd 2\nlevel 40 0:% 3",
      "sd 2\nlevel % % %",
      "sd 2\nlevel 40 5 0\ntime %",
      "sd 2\nlevel 0 2 12\ntime %",
      "sd 2\nlevel 40 0:30 0\ntime %\notim %",
  };
  for (const char* command : commands) {
    std::string input = "nopost\n";
    for (const std::string& v : values) {
      std::string text = command;
      for (size_t at; (at = text.find('%')) != std::string::npos;) text.replace(at, 1, v);
      input += "setboard " + MIDDLEGAME + "\n" + text + "\ngo\n";
    }
    const std::string out = clean_session(input);
    EXPECT_EQ(count_lines_starting(out, "move "), static_cast<int>(std::size(values))) << command;
  }
}

TEST(HostileInput, AbsurdHashArgument) {
  const std::string args[] = {"-1", "-2147483648", "0", "+8", "eight", "4.5", "0x100", "", " 16", "2147483648"};
  for (const std::string& a : args) {
    RunResult r = run_talvo("xboard\nsetboard " + MIDDLEGAME + "\nnopost\nsd 2\ngo\nquit\n", {a});
    EXPECT_EQ(r.status, 0) << a;
    EXPECT_EQ(r.err, "") << a;
    std::vector<std::string> lines = split_lines(r.out);
    ASSERT_GE(lines.size(), 2u) << a;
    const std::string prefix = "talvo v1.2 QX ";
    ASSERT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
    const int mb = std::stoi(lines[0].substr(prefix.size()));
    EXPECT_TRUE(mb >= 4 && mb <= 2048 && (mb & (mb - 1)) == 0) << a << ": " << lines[0];
    EXPECT_NE(lines.back().find("move "), std::string::npos) << a << ": " << lines.back();
  }
}

TEST(HostileInput, FinishedGameRefusesPlayAndNewLeavesNoTrace) {
  // A game won by the engine's mating move, then everything an interface
  // may still send: no reply, and the board stays as the mate left it.
  const std::string mate = "setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1\nnopost\nst 100\nsd 3\ngo\n";
  const std::string after_mate = clean_session(mate + "board\n");
  ASSERT_NE(after_mate.find("1-0 {Checkmate}"), std::string::npos) << after_mate;
  EXPECT_EQ(clean_session(mate + "go\ng8h8\nf7f6\nd8d1\nforce\ngo\nresult 1-0 {Checkmate}\ngo\ne2e4\nboard\n"),
            after_mate);

  // A new game in the same process searches exactly as in a fresh one: the
  // first game's tables, record, clock settings and result leave no trace.
  const std::string probe = "new\nforce\na2a3\nh7h6\nh2h3\na7a6\npost\nst 100\nsd 4\ngo\n";
  const std::string fresh = clean_session(probe);
  ASSERT_EQ(fresh.find("(Book)"), std::string::npos) << "the probe position must be out of book";
  const std::string reused = clean_session(mate + "go\ne2e4\nresult 1-0 {Checkmate}\nlevel 40 0:30 0\ntime 1\n" +
                                           "otim 99999\nsetboard " + MIDDLEGAME + "\nsd 5\ngo\ngo\nforce\n" + probe);
  auto thinking_and_moves = [](const std::string& out) {
    std::vector<std::string> lines;
    for (const std::string& line : split_lines(out)) {
      if (std::isdigit(static_cast<unsigned char>(line[0])) && words(line).size() > 3)
        lines.push_back(untimed(line));
      else if (line.rfind("move ", 0) == 0)
        lines.push_back(line);
    }
    return lines;
  };
  const std::vector<std::string> expected = thinking_and_moves(fresh);
  const std::vector<std::string> got = thinking_and_moves(reused);
  ASSERT_FALSE(expected.empty());
  ASSERT_GE(got.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(got.end() - expected.size(), got.end()), expected);
}

TEST(HostileInput, RandomBytesNeverCrashOrHang) {
  // Lines built from command words, move texts and raw bytes in any order;
  // the engine must still answer a ping at the end. The depth limit of the
  // first line keeps every search short (the mix has no "sd").
  static const char* const words[] = {"go",    "new",  "force",  "unmove",   "result", "setboard", "ping",
                                      "board", "post", "nopost", "protover", "time",   "otim",     "e2e4",
                                      "e7e5",  "g1f3", "b8c6",   "d2d4",     "e7e8q",  "xboard",   "?"};
  const int lines = std::getenv("TALVO_SANITIZED") ? 800 : 3000;
  for (unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 rng(seed);
    std::string input = "xboard\nsd 1\nst 0\n";
    for (int i = 0; i < lines; ++i) {
      const int kind = std::uniform_int_distribution<int>(0, 3)(rng);
      if (kind < 2) input += words[std::uniform_int_distribution<size_t>(0, std::size(words) - 1)(rng)];
      if (kind != 1) {
        const int n = std::uniform_int_distribution<int>(0, kind == 3 ? 80 : 12)(rng);
        input += ' ';
        for (int j = 0; j < n; ++j) input += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
      }
      input += '\n';
    }
    RunResult r = run_talvo(input + "\nping 424242\nquit\n");
    EXPECT_EQ(r.err, "") << "seed " << seed;
    std::vector<std::string> out = split_lines(r.out);
    // "quit" may have come earlier from the random bytes; otherwise the
    // engine is still answering at the end.
    if (r.status == 0 && r.out.find("pong 424242") == std::string::npos) continue;
    EXPECT_EQ(r.status, 0) << "seed " << seed;
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[out.size() - 2], "pong 424242") << "seed " << seed;
  }
}

}  // namespace
