// talvo-uci as a UCI GUI or tester drives it: commands written while the
// program runs, answers read as they come.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e.h"
#include "support/session.h"

namespace {

// 21 men: the book is never asked.
const std::string MIDDLEGAME = "r4rk1/pp3ppp/2n5/3q4/3P4/5N2/PP3PPP/R2Q1RK1 w - - 0 15";
bool is_digits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// One of the twenty first moves of the side whose men start on `back` and
// `pawns` ('1' and '2' for white).
bool is_first_move(const std::string& m, char back, char pawns) {
  const int ahead = pawns > back ? 1 : -1;
  if (m.size() != 4) return false;
  if (m[1] == pawns)
    return m[0] >= 'a' && m[0] <= 'h' && m[2] == m[0] && (m[3] == pawns + ahead || m[3] == pawns + 2 * ahead);
  const std::string knight_moves[] = {"ba", "bc", "gf", "gh"};
  for (const std::string& k : knight_moves)
    if (m[0] == k[0] && m[1] == back && m[2] == k[1] && m[3] == back + 2 * ahead) return true;
  return false;
}

// "N nodes N nps" with the given node total.
bool is_bench_line(const std::string& line, const std::string& total) {
  const std::string head = total + " nodes ";
  if (line.rfind(head, 0) != 0 || line.size() < head.size() + 5 || line.compare(line.size() - 4, 4, " nps") != 0)
    return false;
  return is_digits(line.substr(head.size(), line.size() - 4 - head.size()));
}

// Word n of a line ("" past its end).
std::string word(const std::string& line, std::size_t n) {
  std::istringstream in(line);
  std::string w;
  for (std::size_t i = 0; i <= n; ++i)
    if (!(in >> w)) return "";
  return w;
}

class Uci : public Session {
 public:
  Uci() : Session(TALVO_UCI_BIN) {}
  // The output of a "go" up to its answer.
  std::vector<std::string> go(const std::string& request) {
    send(request);
    std::vector<std::string> lines = read_until("bestmove ");
    EXPECT_TRUE(found()) << request;
    return lines;
  }
  // The move of the answer alone.
  std::string best(const std::string& request) {
    const std::vector<std::string> lines = go(request);
    return lines.empty() ? "" : word(lines.back(), 1);
  }
  // What a command answers before "readyok".
  std::vector<std::string> answer(const std::string& command) {
    send(command);
    send("isready");
    std::vector<std::string> lines = read_until("readyok");
    EXPECT_TRUE(found()) << command;
    if (!lines.empty()) lines.pop_back();
    return lines;
  }
};

// The line just before "bestmove": the search's final report, which no
// xboard thinking line matches.
bool is_final_line(const std::vector<std::string>& output, std::size_t i) {
  return i + 1 < output.size() && output[i + 1].rfind("bestmove ", 0) == 0;
}

// An info line as "depth score nodes pv...", the first move marked "!" for a
// lower bound and "?" for an upper bound, as the xboard lines mark them; the
// final report left out.
std::vector<std::string> uci_lines(const std::vector<std::string>& output) {
  std::vector<std::string> lines;
  for (std::size_t n = 0; n < output.size(); ++n) {
    const std::string& line = output[n];
    const std::vector<std::string> w = words(line);
    if (w.size() < 2 || w[0] != "info" || w[1] != "depth" || is_final_line(output, n)) continue;
    std::string depth, score, nodes, mark, pv;
    for (std::size_t i = 2; i < w.size(); ++i) {
      if (w[i] == "depth") depth = w[++i];
      if (w[i] == "score") score = w[i + 1] + " " + w[i + 2], i += 2;
      if (w[i] == "lowerbound") mark = "!";
      if (w[i] == "upperbound") mark = "?";
      if (w[i] == "nodes") nodes = w[++i];
      if (w[i] == "pv")
        for (std::size_t j = i + 1; j < w.size(); ++j) pv += " " + w[j] + (j == i + 1 ? mark : "");
      if (w[i] == "pv") break;
    }
    if (depth.empty()) depth = w[2];
    lines.push_back(depth + " " + score + " " + nodes + pv);
  }
  return lines;
}

// The depth of the last search line of a go's output ("" when none): the
// "info currmove" lines of a search past its first second come after it.
std::string last_depth(const std::vector<std::string>& output) {
  const std::vector<std::string> lines = uci_lines(output);
  return lines.empty() ? "" : word(lines.back(), 0);
}

// talvo's thinking lines of `commands` in the same form (scores as "cp N").
std::vector<std::string> xboard_lines(const std::string& commands) {
  std::vector<std::string> lines;
  for (const std::string& line : split_lines(xboard_session("post\nst 100000\n" + commands))) {
    const std::vector<std::string> w = words(line);
    if (w.size() < 5 || w[0] == "move") continue;
    std::string text = w[0] + " cp " + w[1] + " " + w[3];
    for (std::size_t i = 4; i < w.size(); ++i) text += " " + w[i];
    lines.push_back(text);
  }
  return lines;
}

long long ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

TEST(Uci, HandshakeNamesTheEngineAndItsOptions) {
  Uci uci;
  uci.send("uci");
  const std::vector<std::string> lines = uci.read_until("uciok");
  ASSERT_TRUE(uci.found());
  const std::vector<std::string> expected = {
      "id name talvo v1.2 QX",
      "id author the talvo developers",
      "option name Hash type spin default 16 min 4 max 2048",
      "option name Threads type spin default 1 min 1 max 256",
      "option name Clear Hash type button",
      "option name OwnBook type check default true",
      "option name Ponder type check default false",
      "option name Move Overhead type spin default 30 min 0 max 5000",
      "option name MultiPV type spin default 1 min 1 max 16",
      "option name UCI_LimitStrength type check default false",
      "option name UCI_Elo type spin default 1700 min 800 max 1700",
      "option name UCI_Chess960 type check default false",
      "option name UCI_AnalyseMode type check default false",
      "option name UCI_ShowWDL type check default false",
      "uciok",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(uci.answer(""), std::vector<std::string>{});
  EXPECT_EQ(uci.finish(), 1);  // end of input
}

// A value is taken only when it is wholly a number in range, or true or
// false; anything else is refused with the reason and the value in force.
TEST(Uci, OptionsAreSetAndReported) {
  Uci uci;
  struct Case {
    const char* command;
    std::vector<std::string> answer;
  };
  const Case cases[] = {
      {"setoption name Hash value 64", {"info string hash 64 mb"}},
      {"setoption name Hash value 100", {"info string hash 64 mb"}},  // a power of two, as at start-up
      {"setoption name hash value 1", {"info string Hash takes a number from 4 to 2048, not \"1\"; it stays 64"}},
      {"setoption name Hash value -5", {"info string Hash takes a number from 4 to 2048, not \"-5\"; it stays 64"}},
      {"setoption name Hash value 64mb", {"info string Hash takes a number from 4 to 2048, not \"64mb\"; it stays 64"}},
      {"setoption name Hash", {"info string Hash takes a number from 4 to 2048, not \"\"; it stays 64"}},
      {"setoption name Clear Hash", {}},
      {"setoption name Move Overhead value 100", {}},
      {"setoption name OwnBook value maybe", {"info string OwnBook takes true or false, not \"maybe\"; it stays true"}},
      {"setoption name UCI_LimitStrength value 1",
       {"info string UCI_LimitStrength takes true or false, not \"1\"; it stays false"}},
      {"setoption name multipv value 0", {"info string MultiPV takes a number from 1 to 16, not \"0\"; it stays 1"}},
      {"setoption name MultiPV value abc",
       {"info string MultiPV takes a number from 1 to 16, not \"abc\"; it stays 1"}},
      {"setoption name MultiPV value 4x", {"info string MultiPV takes a number from 1 to 16, not \"4x\"; it stays 1"}},
      {"setoption name UCI_Elo value 1,600",
       {"info string UCI_Elo takes a number from 800 to 1700, not \"1,600\"; it stays 1700"}},
      {"setoption name UCI_Elo value 99999999999999999999",
       {"info string UCI_Elo takes a number from 800 to 1700, not \"99999999999999999999\"; it stays 1700"}},
      {"setoption name UCI_Elo value 1500", {}},
      {"setoption name UCI_Elo value 100",
       {"info string UCI_Elo takes a number from 800 to 1700, not \"100\"; it stays 1500"}},
      {"setoption name Ponder value true", {}},
      {"setoption name Ponder value often", {"info string Ponder takes true or false, not \"often\"; it stays true"}},
      {"setoption name Pondering value true", {"info string unknown option pondering"}},
  };
  for (const Case& c : cases) EXPECT_EQ(uci.answer(c.command), c.answer) << c.command;
  // OwnBook decides whether the start position is answered from the book;
  // the refused MultiPV values left one line.
  uci.send("position startpos");
  EXPECT_EQ(uci.go("go wtime 1000 btime 1000").front(), "info string book move");
  uci.send("setoption name OwnBook value false");
  const std::vector<std::string> searched = uci.go("go depth 2");
  EXPECT_EQ(searched.front().rfind("info depth 1 seldepth ", 0), 0u) << searched.front();
  for (const std::string& line : searched) EXPECT_EQ(line.find(" multipv "), std::string::npos) << line;
  EXPECT_EQ(uci.finish(), 1);
}

// The same tree as "sd N" in talvo: every line, node count and principal
// variation alike, also when the game's moves lead to the position, and
// after several lines and a playing level were asked for and switched off.
TEST(Uci, FixedDepthSearchesTheSameTreeAsTalvo) {
  struct Case {
    std::string fen, moves;
    int depth;
    bool options_undone;
  };
  const Case cases[] = {
      {MIDDLEGAME, "", 6, false},
      {"r4rk1/pp2qpp1/2n1b3/3p4/3P4/2N1B3/PP3PP1/R2Q1RK1 w - - 0 1", "", 7, true},
      {"r1q1kbr1/pb2n3/1p2p1p1/2ppP3/3n1p2/PNP3PP/1P1P1K2/RNB2B1R w q - 0 18", "", 6, true},  // fails low
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "", 9, false},
      // The game record lets the search see the repetition: a5b5 h5h8 b5a5 h8h5 repeats.
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "a5a6 h5h6 a6a5 h6h5 a5a6 h5h6 a6a5", 8, true},
  };
  for (const Case& c : cases) {
    std::string xboard = "setboard " + c.fen + "\nforce\n";
    std::istringstream moves(c.moves);
    for (std::string m; moves >> m;) xboard += m + "\n";
    xboard += "sd " + std::to_string(c.depth) + "\ngo\n";
    const std::vector<std::string> expected = xboard_lines(xboard);
    ASSERT_FALSE(expected.empty()) << c.fen;

    Uci uci;
    if (c.options_undone) {
      for (const char* option : {"MultiPV value 4", "UCI_Elo value 900", "UCI_LimitStrength value true",
                                 "UCI_LimitStrength value false", "MultiPV value 1"})
        uci.send(std::string("setoption name ") + option);
    }
    uci.send("position fen " + c.fen + (c.moves.empty() ? "" : " moves " + c.moves));
    const std::vector<std::string> output = uci.go("go depth " + std::to_string(c.depth));
    EXPECT_EQ(uci_lines(output), expected) << c.fen << " " << c.moves;
    // The final report repeats the last line, nodes apart.
    ASSERT_GE(output.size(), 2u);
    std::vector<std::string> last = words(expected.back()), final = words(uci_lines({output.end()[-2], ""})[0]);
    last.erase(last.begin() + 3);
    final.erase(final.begin() + 3);
    EXPECT_EQ(final, last) << c.fen;
    std::printf("[ identity ] depth %d %s%s: %s nodes\n", c.depth, c.fen.c_str(),
                c.moves.empty() ? "" : (" moves " + c.moves).c_str(), words(expected.back())[3].c_str());
  }
}

TEST(Uci, MateIsScoredInMovesAndEndsTheSearch) {
  Uci uci;
  uci.send("position fen 7k/8/8/8/8/8/R7/1R4K1 w - - 0 1");
  const std::vector<std::string> lines = uci.go("go depth 20");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[lines.size() - 2].find(" score mate 2 nodes "), std::string::npos) << lines[lines.size() - 2];
  EXPECT_EQ(lines.back(), "bestmove b1b7 ponder h8g8");
  // The side being mated sees a negative count.
  uci.send("position fen 7k/8/8/8/8/8/R7/1R4K1 w - - 0 1 moves b1b7");
  const std::vector<std::string> mated = uci.go("go depth 20");
  ASSERT_GE(mated.size(), 2u);
  EXPECT_NE(mated[mated.size() - 2].find(" score mate -1 nodes "), std::string::npos) << mated[mated.size() - 2];
  // "go mate 2" stops at the first mate it finds.
  uci.send("position fen 7k/8/8/8/8/8/R7/1R4K1 w - - 0 1");
  EXPECT_EQ(uci.best("go mate 2"), "b1b7");
}

// The info lines of a search of several lines, per depth: each line's rank,
// score and principal variation as "K score pv...".
std::vector<std::vector<std::string>> ranked_lines(const std::vector<std::string>& output) {
  std::vector<std::vector<std::string>> depths;
  for (std::size_t n = 0; n < output.size(); ++n) {
    const std::string& line = output[n];
    const std::vector<std::string> w = words(line);
    if (w.size() < 6 || w[0] != "info" || w[1] != "depth" || is_final_line(output, n)) continue;
    const std::size_t rank = std::find(w.begin(), w.end(), "multipv") - w.begin();
    const std::size_t score = std::find(w.begin(), w.end(), "score") - w.begin();
    if (rank >= score || score + 2 >= w.size()) {
      ADD_FAILURE() << "no multipv before the score: " << line;
      continue;
    }
    const std::size_t depth = std::stoul(w[2]);
    if (depths.size() < depth) depths.resize(depth);
    const std::size_t pv = line.find(" pv ");
    depths[depth - 1].push_back(w[rank + 1] + " " + w[score + 1] + " " + w[score + 2] +
                                (pv == std::string::npos ? "" : line.substr(pv + 3)));
  }
  return depths;
}

TEST(Uci, SeveralLinesAreRankedEachWithItsOwnMoveAndCappedByTheLegalMoves) {
  Uci uci;
  uci.send("setoption name OwnBook value false");
  struct Case {
    std::string fen;
    int lines, depth;
    std::size_t expected;  // lines per depth
  };
  const Case cases[] = {
      {MIDDLEGAME, 3, 5, 3},
      // In check with two ways out: sixteen asked, two searched.
      {"k3r3/8/8/8/8/8/3P1P2/4K3 w - - 0 1", 16, 4, 2},
      {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 2, 6, 2},  // mate in two
  };
  for (const Case& c : cases) {
    uci.send("setoption name MultiPV value " + std::to_string(c.lines));
    uci.send("position fen " + c.fen);
    const std::vector<std::string> output = uci.go("go depth " + std::to_string(c.depth));
    const std::vector<std::vector<std::string>> depths = ranked_lines(output);
    ASSERT_FALSE(depths.empty()) << c.fen;
    for (std::size_t d = 0; d < depths.size(); ++d) {
      const std::vector<std::string>& lines = depths[d];
      ASSERT_EQ(lines.size(), c.expected) << c.fen << " depth " << d + 1;
      std::vector<std::string> first_moves;
      for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::vector<std::string> w = words(lines[k]);
        EXPECT_EQ(w[0], std::to_string(k + 1)) << lines[k];
        first_moves.push_back(w[3]);
        if (k == 0 || w[1] != "cp") continue;
        // Best first: a centipawn score never above the one before, unless that was a mate against us.
        const std::vector<std::string> above = words(lines[k - 1]);
        if (above[1] == "cp") {
          EXPECT_LE(std::stoi(w[2]), std::stoi(above[2])) << lines[k];
        } else {
          EXPECT_GT(std::stoi(above[2]), 0) << lines[k];
        }
      }
      std::sort(first_moves.begin(), first_moves.end());
      EXPECT_EQ(std::adjacent_find(first_moves.begin(), first_moves.end()), first_moves.end()) << c.fen;
    }
    // The move played is the best line's, the reply it expects that line's second move.
    const std::vector<std::string> best = words(depths.back()[0]);
    EXPECT_EQ(output.back(), "bestmove " + best[3] + (best.size() > 4 ? " ponder " + best[4] : "")) << c.fen;
  }
}

// Several lines are the best root moves, each with the exact score it has
// alone: at every depth, a search of that move only, from an empty table,
// scores it the same, and no move left out scores above the last line.
// Moves past the last line are searched with a null window at its score
// and again only when they beat it, so a move let in on a bound, or kept
// out, shows here.
TEST(Uci, SeveralLinesAreTheBestMovesWithTheScoresEachHasAlone) {
  constexpr int DEPTH = 5;
  Uci uci;
  uci.send("setoption name OwnBook value false");
  struct Case {
    std::string fen;
    int lines;
  };
  const Case cases[] = {
      {MIDDLEGAME, 3},
      {"r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4", 5},
      // Sacrifices on f7 whose scores swing by pawns from depth to depth.
      {"r1bqk2r/pppp1ppp/2n2n2/2b1p1N1/2B1P3/8/PPPP1PPP/RNBQK2R w KQkq - 6 5", 4},
  };
  for (const Case& c : cases) {
    uci.send("position fen " + c.fen);
    // Each root move's score alone at each depth: the last line of the depth.
    std::vector<std::pair<std::string, std::vector<int>>> alone;
    for (const std::string& count : uci.answer("go perft 1")) {
      const std::size_t colon = count.find(':');
      if (colon == std::string::npos || count.find(' ') < colon) continue;  // not "Nodes searched: N"
      const std::string move = count.substr(0, colon);
      uci.send("setoption name Clear Hash");
      std::vector<int> scores(DEPTH);
      for (const std::string& line : uci_lines(uci.go("go depth " + std::to_string(DEPTH) + " searchmoves " + move))) {
        ASSERT_EQ(word(line, 1), "cp") << line;
        scores[std::stoi(word(line, 0)) - 1] = std::stoi(word(line, 2));
      }
      alone.emplace_back(move, scores);
    }
    ASSERT_GT(alone.size(), static_cast<std::size_t>(c.lines)) << c.fen;

    uci.send("setoption name Clear Hash");
    uci.send("setoption name MultiPV value " + std::to_string(c.lines));
    const std::vector<std::vector<std::string>> depths = ranked_lines(uci.go("go depth " + std::to_string(DEPTH)));
    uci.send("setoption name MultiPV value 1");
    ASSERT_EQ(depths.size(), static_cast<std::size_t>(DEPTH)) << c.fen;
    for (int d = 0; d < DEPTH; ++d) {
      std::vector<int> best;
      for (const auto& a : alone) best.push_back(a.second[d]);
      std::sort(best.rbegin(), best.rend());
      ASSERT_EQ(depths[d].size(), static_cast<std::size_t>(c.lines)) << c.fen;
      for (std::size_t k = 0; k < depths[d].size(); ++k) {
        const std::vector<std::string> w = words(depths[d][k]);
        ASSERT_EQ(w[1], "cp") << depths[d][k];
        const int score = std::stoi(w[2]);
        EXPECT_EQ(score, best[k]) << c.fen << " depth " << d + 1 << ": line " << depths[d][k];
        const auto own = std::find_if(alone.begin(), alone.end(), [&](const auto& a) { return a.first == w[3]; });
        ASSERT_NE(own, alone.end()) << depths[d][k];
        EXPECT_EQ(own->second[d], score) << c.fen << " depth " << d + 1 << ": " << w[3] << " alone";
      }
    }
  }
}

// A level plays within its own small search, yet never throws away what it
// sees: the weakest one still takes a queen left hanging and mates in one.
TEST(Uci, LevelsSearchLessButNeverGiveAwayWhatTheySee) {
  Uci uci;
  uci.send("setoption name OwnBook value false");
  uci.send("setoption name UCI_LimitStrength value true");
  uci.send("setoption name UCI_Elo value 800");
  uci.send("position fen " + MIDDLEGAME);
  const std::vector<std::string> weak = uci.go("go depth 12");
  const std::string weak_depth = last_depth(weak);
  // However deep the request: the weakest level stops at two or three
  // plies (two are the fewest that see the mate in one below).
  ASSERT_FALSE(weak_depth.empty());
  EXPECT_LE(std::stoi(weak_depth), 3);
  struct Case {
    std::string fen, move;
  };
  const Case cases[] = {
      {"r1b1kbnr/pppp1ppp/2n5/4p3/4P2q/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 4", "f3h4"},  // the queen hangs
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8"},                              // back-rank mate
  };
  for (const Case& c : cases) {
    for (int game = 0; game < 8; ++game) {
      uci.send("ucinewgame");
      uci.send("position fen " + c.fen);
      EXPECT_EQ(uci.best("go wtime 60000 btime 60000"), c.move) << c.fen;
    }
  }
  // Switched off, the same request searches to the depth asked.
  uci.send("setoption name UCI_LimitStrength value false");
  uci.send("position fen " + MIDDLEGAME);
  const std::vector<std::string> full = uci.go("go depth 6");
  EXPECT_EQ(last_depth(full), "6");
}

TEST(Uci, PositionsLoadThroughTheGameRecordAndBadOnesAreReported) {
  Uci uci;
  uci.send("setoption name OwnBook value false");
  // Reference searches of the start position and of 1. e4.
  const std::vector<std::string> start = uci_lines(uci.go("go depth 3"));  // "go" before any "position"
  uci.send("ucinewgame");
  uci.send("position startpos moves e2e4");
  const std::vector<std::string> after_e4 = uci_lines(uci.go("go depth 3"));
  struct Case {
    const char* position;
    std::string report;
    const std::vector<std::string>& searched;
  };
  const Case cases[] = {
      {"position fen 8/8/8/8/8/8/8/8 w - - 0 1 moves e2e4", "info string ", start},
      {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "info string ", start},
      {"position startpos moves e2e4 e2e5 d7d5", "info string illegal move e2e5", after_e4},
      {"position startpos moves e2e4 E7E5x", "info string illegal move E7E5x", after_e4},
      {"position", "info string position needs startpos or fen", after_e4},
      {"position somewhere", "info string position needs startpos or fen", after_e4},
  };
  for (const Case& c : cases) {
    uci.send("ucinewgame");
    uci.send("position startpos moves e2e4");
    const std::vector<std::string> answer = uci.answer(c.position);
    ASSERT_EQ(answer.size(), 1u) << c.position;
    EXPECT_EQ(answer[0].rfind(c.report, 0), 0u) << c.position << ": " << answer[0];
    // ucinewgame's empty tables, so that the trees can be compared.
    uci.send("setoption name Clear Hash");
    EXPECT_EQ(uci_lines(uci.go("go depth 3")), c.searched) << c.position;
  }
}

TEST(Uci, HostileInputIsReportedOrIgnoredAndThePositionKept) {
  Uci uci;
  uci.send("setoption name OwnBook value false");
  uci.send("position fen " + MIDDLEGAME);
  struct Case {
    std::string line;
    std::string report;  // "" when the line is ignored
  };
  const Case cases[] = {
      {"xyzzy", "info string unknown command xyzzy"},
      {"   ", ""},
      {"stop", ""},
      {"bench 0", "info string bench takes a depth of 1 to 64"},
      {"bench 65", "info string bench takes a depth of 1 to 64"},
      {"bench 2147483647", "info string bench takes a depth of 1 to 64"},
      {"setoption", "info string unknown option "},
      {std::string(70000, 'a'), "info string line too long, ignored"},
      {"position fen " + std::string(60000, '/'), "info string "},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> answer = uci.answer(c.line);
    if (c.report.empty()) {
      EXPECT_TRUE(answer.empty()) << c.line.substr(0, 40);
    } else {
      ASSERT_EQ(answer.size(), 1u) << c.line.substr(0, 40);
      EXPECT_EQ(answer[0].rfind(c.report, 0), 0u) << answer[0];
    }
  }
  // The refused FEN left the start position; the line too long left it alone.
  EXPECT_TRUE(is_first_move(uci.best("go depth 1"), '1', '2'));
  // Garbage numbers read as 0 (a spent clock: move at once) and are
  // reported; a keyword is never taken for a number.
  struct Go {
    const char* go;
    std::string move;    // "" for any move
    std::string report;  // the first line, "" when it is a search line
  };
  const Go gos[] = {
      {"go wtime x btime y", "", "info string go wtime takes a number, not \"x\"; read as 0"},
      {"go depth", "", "info string go depth takes a number, not \"\"; read as 0"},
      {"go movetime -5", "", ""},
      {"go nodes 0 depth 99", "", ""},
      {"go searchmoves e2e4 depth 2", "e2e4", ""},
      {"go wtime searchmoves a2a3 depth 2", "a2a3", "info string go wtime takes a number, not \"\"; read as 0"},
      {"go depth 2x searchmoves h2h4", "h2h4", "info string go depth takes a number, not \"2x\"; read as 0"},
      {"go wtime 0 btime 0 movestogo 0", "", ""},
      {"go searchmoves depth 1", "", ""},
  };
  for (const Go& g : gos) {
    const std::vector<std::string> lines = uci.go(g.go);
    ASSERT_FALSE(lines.empty()) << g.go;
    const std::string move = word(lines.back(), 1);
    EXPECT_TRUE(g.move.empty() ? is_move(move) : move == g.move) << g.go << ": " << lines.back();
    // The report, or none at all.
    EXPECT_EQ(lines.front().rfind("info string", 0) == 0 ? lines.front() : "", g.report) << g.go;
  }
  // A game of 1,000 moves (the knights' shuffle) is played through the record.
  std::string moves;
  for (int i = 0; i < 250; ++i) moves += " g1f3 g8f6 f3g1 f6g8";
  EXPECT_TRUE(uci.answer("position startpos moves" + moves).empty());
  EXPECT_TRUE(is_move(uci.best("go depth 2")));
  EXPECT_EQ(uci.answer("position startpos moves" + moves + " e2e5").at(0), "info string illegal move e2e5");
  uci.send("quit");
  EXPECT_EQ(uci.finish(), 0);
}

// Mated or stalemated, the answer is the null move after a line that
// scores the game's end.
TEST(Uci, NoLegalMoveAnswersTheNullMove) {
  struct Case {
    const char* position;
    const char* score;
  };
  const Case cases[] = {
      {"position startpos moves f2f3 e7e5 g2g4 d8h4", "mate 0"},
      {"position fen k7/8/8/2Q5/8/8/8/7K w - - 0 1 moves c5b6", "cp 0"},
      // The final position itself, mate and stalemate, as a GUI sends it.
      {"position fen 7k/5QQ1/8/8/8/8/8/K7 b - - 0 1", "mate 0"},
      {"position fen 7k/8/6Q1/8/8/8/8/K5R1 b - - 0 1", "cp 0"},
  };
  Uci uci;
  for (const Case& c : cases) {
    uci.send(c.position);
    const std::vector<std::string> answer = uci.go("go depth 3");
    ASSERT_EQ(answer.size(), 2u) << c.position;
    EXPECT_EQ(answer[0].rfind(std::string("info depth 0 seldepth 0 score ") + c.score + " nodes 0 ", 0), 0u)
        << answer[0];
    EXPECT_EQ(answer[1], "bestmove 0000");
  }
}

// Commands read while searching: isready answered at once, stop and quit
// obeyed within a clock poll. The times are printed, not asserted: the
// machine may be busy.
TEST(Uci, StopIsreadyAndQuitAreAnsweredDuringAnInfiniteSearch) {
  Uci uci;
  uci.send("position fen " + MIDDLEGAME);
  uci.send("go infinite");
  uci.read_until("info depth 5");
  auto start = std::chrono::steady_clock::now();
  uci.send("isready");
  std::vector<std::string> lines = uci.read_until("readyok");
  ASSERT_TRUE(uci.found());
  const long long ready_ms = ms_since(start);
  for (const std::string& line : lines) EXPECT_NE(line.rfind("bestmove", 0), 0u) << "answered before stop";
  start = std::chrono::steady_clock::now();
  uci.send("stop");
  lines = uci.read_until("bestmove ");
  ASSERT_TRUE(uci.found());
  const long long stop_ms = ms_since(start);
  EXPECT_TRUE(is_move(word(lines.back(), 1))) << lines.back();

  uci.send("go infinite");
  uci.read_until("info depth 5");
  start = std::chrono::steady_clock::now();
  uci.send("quit");
  EXPECT_EQ(uci.finish(30000), 0);
  const long long quit_ms = ms_since(start);
  std::printf("[ latency  ] isready %lld ms, stop %lld ms, quit %lld ms\n", ready_ms, stop_ms, quit_ms);
}

TEST(Uci, LinesSentWithStopRunOnceTheSearchHasAnswered) {
  Uci uci;
  uci.send("setoption name OwnBook value false");
  uci.send("position startpos");
  uci.send("go infinite");
  uci.read_until("info depth 4");
  // A new position during the search waits for its answer; the lines sent
  // in one write with "stop" are already read when it is seen.
  uci.send("position startpos moves e2e4");
  uci.read_until("info depth 5");
  uci.send("stop\nisready\ngo depth 3");
  const std::vector<std::string> lines = uci.read_until("readyok");
  ASSERT_TRUE(uci.found());
  EXPECT_EQ(lines[lines.size() - 2].rfind("bestmove ", 0), 0u);
  const std::string black = uci.best("go depth 1");  // "go depth 3" answers first
  EXPECT_TRUE(is_first_move(black, '8', '7')) << black;
  uci.send("quit");
  EXPECT_EQ(uci.finish(), 0);
}

TEST(Uci, TimedSearchesReturnWithinTheirTime) {
  Uci uci;
  uci.send("position fen " + MIDDLEGAME);
  struct Case {
    const char* go;
    long long limit_ms;  // generous: the machine may be busy
  };
  const Case cases[] = {
      {"go movetime 500", 5000},
      {"go wtime 2000 btime 2000", 5000},
      {"go wtime 60000 btime 60000 winc 1000 binc 1000", 10000},
      {"go wtime 4000 btime 4000 movestogo 1", 10000},
      {"go wtime 10 btime 10", 5000},
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(is_move(uci.best(c.go))) << c.go;
    const long long ms = ms_since(start);
    EXPECT_LT(ms, c.limit_ms) << c.go;
    std::printf("[ time     ] %s: %lld ms\n", c.go, ms);
  }
  // A node limit stops within a clock poll of it.
  const std::vector<std::string> lines = uci.go("go nodes 5000");
  ASSERT_GE(lines.size(), 2u);
  const std::vector<std::string> last = words(lines[lines.size() - 2]);
  for (std::size_t i = 0; i + 1 < last.size(); ++i)
    if (last[i] == "nodes") {
      EXPECT_LE(std::stoll(last[i + 1]), 5000 + 1024);
    }
}

// Run by hand, the program explains itself instead of waiting silently for
// UCI commands on its input.
TEST(Uci, HelpAndVersionPrintAndExit) {
  for (const char* option : {"--help", "-h"}) {
    const RunResult r = run_program(TALVO_UCI_BIN, {option}, "uci\n");
    EXPECT_EQ(r.status, 0) << option;
    EXPECT_EQ(r.out.rfind("usage: talvo-uci\n", 0), 0u) << option << ": " << r.out;
    EXPECT_NE(r.out.find("talvo-uci(6)"), std::string::npos) << option;
    EXPECT_EQ(r.out.find("uciok"), std::string::npos) << option;
  }
  const RunResult r = run_program(TALVO_UCI_BIN, {"--version"}, "uci\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "talvo v1.2 QX\n");
}

// OpenBench reads the bench total as "N nodes N nps"; it is talvo-bench's,
// whatever table the game has (at depth 5 a 4 MB table already changes the
// count), and the game's table and history outlive the bench.
TEST(Uci, BenchGivesTalvoBenchsTotal) {
  const RunResult tool = run_program(TALVO_BENCH_BIN, {"5"}, "");
  const std::size_t at = tool.out.find("Nodes searched: ");
  ASSERT_NE(at, std::string::npos) << tool.out;
  const std::string total = tool.out.substr(at + 16, tool.out.find('\n', at) - at - 16);
  ASSERT_TRUE(is_digits(total)) << total;
  const RunResult line = run_program(TALVO_UCI_BIN, {"bench", "5"}, "");
  EXPECT_EQ(line.status, 0);
  EXPECT_TRUE(!line.out.empty() && line.out.back() == '\n' &&
              is_bench_line(line.out.substr(0, line.out.size() - 1), total))
      << line.out;
  // The second of two searches, with or without a bench between them.
  std::vector<std::string> second[2];
  for (bool bench : {false, true}) {
    Uci uci;
    uci.send("setoption name Hash value 4");
    uci.send("setoption name OwnBook value false");
    uci.send("position startpos moves e2e4");
    const std::vector<std::string> first = uci_lines(uci.go("go depth 5"));
    if (bench) {
      const std::vector<std::string> answer = uci.answer("bench 5");
      ASSERT_EQ(answer.size(), 1u);
      EXPECT_TRUE(is_bench_line(answer[0], total)) << answer[0];
    }
    second[bench] = uci_lines(uci.go("go depth 5"));
    EXPECT_NE(second[bench], first);  // the table of the first search shows
  }
  EXPECT_EQ(second[true], second[false]);
}

// Reads up to the first line that reports a mate.
void read_until_mate(Uci& uci) {
  for (;;) {
    const std::vector<std::string> lines = uci.read_until("info depth ");
    if (!uci.found() || lines.back().find(" score mate ") != std::string::npos) return;
  }
}

// Ponder and infinite searches are the GUI's to end: the answer waits for
// "stop" (or "ponderhit") also when the search is over early or there is no
// search at all, and "isready" is still answered meanwhile.
TEST(Uci, PonderAndInfiniteSearchesAnswerOnlyWhenReleased) {
  struct Case {
    std::string fen, go, release, answer;  // answer "" for any move
  };
  const std::string mate_in_2 = "7k/8/8/8/8/8/R7/1R4K1 w - - 0 1";
  const Case cases[] = {
      {mate_in_2, "go infinite", "stop", "bestmove b1b7 ponder h8g8"},
      {mate_in_2, "go ponder wtime 1000 btime 1000", "ponderhit", "bestmove b1b7 ponder h8g8"},
      {mate_in_2, "go ponder movetime 100", "stop", "bestmove b1b7 ponder h8g8"},
      {"7k/5QQ1/8/8/8/8/8/K7 b - - 0 1", "go infinite", "stop", "bestmove 0000"},                        // mated
      {"7k/8/6Q1/8/8/8/8/K5R1 b - - 0 1", "go ponder wtime 10 btime 10", "ponderhit", "bestmove 0000"},  // stalemate
      {MIDDLEGAME, "go ponder depth 2", "ponderhit", ""},
      // The book answers at once, but not before the ponderhit.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "go ponder wtime 1000 btime 1000", "ponderhit", ""},
  };
  Uci uci;
  for (const Case& c : cases) {
    uci.send("position fen " + c.fen);
    uci.send(c.go);
    // Released sooner, the search would stop before it finds the mate.
    if (c.fen == mate_in_2) read_until_mate(uci);
    const std::vector<std::string> before = uci.answer("");
    for (const std::string& line : before) EXPECT_NE(line.rfind("bestmove", 0), 0u) << c.go << ": " << line;
    uci.send(c.release);
    const std::vector<std::string> after = uci.read_until("bestmove ");
    ASSERT_TRUE(uci.found()) << c.fen << " " << c.go;
    if (c.answer.empty())
      EXPECT_TRUE(is_move(word(after.back(), 1))) << after.back();
    else
      EXPECT_EQ(after.back(), c.answer) << c.fen << " " << c.go;
  }
  // "quit" while waiting ends the program.
  uci.send("position fen " + mate_in_2);
  uci.send("go infinite");
  read_until_mate(uci);
  for (const std::string& line : uci.answer("")) EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
  uci.send("quit");
  EXPECT_EQ(uci.finish(), 0);
}

// A ponder search runs without a budget, whatever the clock says, until
// "ponderhit" starts the clock (here one already spent: the answer comes at
// once) or "stop" ends it. The answer's ponder move is the second move of
// the principal variation it reported last.
TEST(Uci, PonderhitStartsTheClockAndStopEndsThePonderSearch) {
  Uci uci;
  uci.send("position fen " + MIDDLEGAME);
  for (const char* release : {"ponderhit", "stop"}) {
    uci.send(std::string("go ponder wtime 1 btime 1") + (release[0] == 's' ? "00000000" : ""));
    // A spent clock answers within a ply or two; pondering goes deeper.
    const std::vector<std::string> pondered = uci.read_until("info depth 6 ");
    ASSERT_TRUE(uci.found()) << release;
    for (const std::string& line : pondered) ASSERT_NE(line.rfind("bestmove", 0), 0u) << line;
    uci.send(release);
    std::vector<std::string> lines = uci.read_until("bestmove ");
    ASSERT_TRUE(uci.found()) << release;
    lines.insert(lines.begin(), pondered.begin(), pondered.end());
    // A failed-low line shows the old best move alone: the reply of its
    // last full line stands.
    std::vector<std::string> expected;
    for (const std::string& line : lines) {
      if (line.rfind("info depth ", 0) != 0) continue;
      const std::vector<std::string> pv = words(line.substr(line.find(" pv ") + 4));
      if (pv.size() >= 2 || expected.empty() || pv[0] != expected[0]) expected = pv;
    }
    ASSERT_GE(expected.size(), 2u);
    EXPECT_EQ(lines.back(), "bestmove " + expected[0] + " ponder " + expected[1]) << release;
  }
}

// UCI_ShowWDL adds "wdl W D L" per mille after every score: a mate won or
// lost outright, a stalemate drawn, and otherwise chances that sum to 1000
// and favour the side the score favours. Off by default.
TEST(Uci, ShowWdlGivesChancesThatFollowTheScore) {
  struct Case {
    std::string fen;
    std::string end;  // the last line's wdl when it is exact, else ""
  };
  const Case cases[] = {
      {MIDDLEGAME, ""},
      {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", "1000 0 0"},             // mates in two
      {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1 moves b1b7", "0 0 1000"},  // is mated in one
      {"7k/5QQ1/8/8/8/8/8/K7 b - - 0 1", "0 0 1000"},              // mated
      {"7k/8/6Q1/8/8/8/8/K5R1 b - - 0 1", "0 1000 0"},             // stalemate
  };
  Uci uci;
  EXPECT_EQ(uci.go("go depth 3").front().find(" wdl "), std::string::npos);
  uci.send("setoption name UCI_ShowWDL value true");
  for (const Case& c : cases) {
    uci.send("position fen " + c.fen);
    const std::vector<std::string> lines = uci.go("go depth 4");
    std::string last;
    for (const std::string& line : lines) {
      if (line.rfind("info depth ", 0) != 0) continue;
      // "info depth D seldepth S score cp|mate N wdl W D L ..."
      const std::vector<std::string> w = words(line);
      ASSERT_TRUE(w.size() > 11 && w[5] == "score" && w[8] == "wdl") << line;
      const int score = std::stoi(w[7]), win = std::stoi(w[9]), draw = std::stoi(w[10]), loss = std::stoi(w[11]);
      EXPECT_EQ(win + draw + loss, 1000) << line;
      EXPECT_TRUE(win >= 0 && draw >= 0 && loss >= 0) << line;
      // The side the score favours is the likelier winner.
      EXPECT_EQ(score > 0 ? 1 : score < 0 ? -1 : 0, score == 0 ? 0 : win > loss ? 1 : -1) << line;
      last = w[9] + " " + w[10] + " " + w[11];
    }
    EXPECT_EQ(c.end.empty() ? "" : last, c.end) << c.fen;
  }
}

// "ponder M" follows the move when the principal variation has a second
// move, never otherwise (a mate in one has none).
TEST(Uci, BestmoveNamesThePonderMoveOfItsLine) {
  struct Case {
    std::string position, go, answer;
  };
  const Case cases[] = {
      {"fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go depth 4", "bestmove d1d8"},
      {"fen 7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", "go depth 4", "bestmove b1b7 ponder h8g8"},
      {"startpos", "go wtime 1000 btime 1000", "bestmove "},  // from the book: the move alone
  };
  Uci uci;
  for (const Case& c : cases) {
    uci.send("position " + c.position);
    const std::vector<std::string> lines = uci.go(c.go);
    if (c.answer == "bestmove ")
      EXPECT_EQ(words(lines.back()).size(), 2u) << lines.back();
    else
      EXPECT_EQ(lines.back(), c.answer) << c.position;
  }
}

// "searchmoves" searches only the legal moves it lists (up to the next
// keyword), or every move when none of them is legal, and the full move list
// is back for the next search.
TEST(Uci, SearchmovesSearchesOnlyTheListedMoves) {
  struct Case {
    std::string fen, go;
    std::vector<std::string> allowed;
  };
  const std::string mate_in_1 = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
  const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  const Case cases[] = {
      {start, "go depth 5 searchmoves a2a3 h2h3", {"a2a3", "h2h3"}},  // not the book either
      {start, "go searchmoves a2a3 e2e5 A2A3 h2h3 depth 3", {"a2a3", "h2h3"}},
      {mate_in_1, "go depth 4 searchmoves d1d7 g1f1", {"d1d7", "g1f1"}},  // the mate excluded
      {MIDDLEGAME, "go searchmoves h2h3 depth 3", {"h2h3"}},
  };
  Uci uci;
  for (const Case& c : cases) {
    uci.send("position fen " + c.fen);
    const std::vector<std::string> lines = uci.go(c.go);
    for (const std::string& line : lines) {
      const std::string first = line.rfind("info depth ", 0) == 0 ? word(line.substr(line.find(" pv ")), 1)
                                : line.rfind("bestmove ", 0) == 0 ? word(line, 1)
                                                                  : "";
      if (first.empty()) continue;
      EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), first), c.allowed.end()) << c.go << ": " << line;
    }
  }
  // A list without a legal move restricts nothing.
  uci.send("position fen " + mate_in_1);
  EXPECT_EQ(uci.best("go depth 4 searchmoves e2e4 d1d9"), "d1d8");
  // Several lines rank the listed moves only, as many as there are.
  uci.send("setoption name MultiPV value 3");
  uci.send("position fen " + MIDDLEGAME);
  for (const std::vector<std::string>& lines : ranked_lines(uci.go("go depth 4 searchmoves h2h3 a2a3"))) {
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines) EXPECT_TRUE(word(line, 3) == "h2h3" || word(line, 3) == "a2a3") << line;
  }
  uci.send("setoption name MultiPV value 1");
  // The same tree as a fresh program's once the list is restored.
  uci.send("setoption name OwnBook value false");
  uci.send("position fen " + MIDDLEGAME);
  uci.send("setoption name Clear Hash");
  const std::vector<std::string> after = uci_lines(uci.go("go depth 5"));
  Uci fresh;
  fresh.send("position fen " + MIDDLEGAME);
  EXPECT_EQ(after, uci_lines(fresh.go("go depth 5")));
}

// Every search line carries the selective depth and how full the table is;
// the current root move is reported only once a search has run a second.
TEST(Uci, InfoLinesCarrySeldepthHashfullAndLateCurrmove) {
  Uci uci;
  uci.send("setoption name Hash value 4");
  uci.send("position fen " + MIDDLEGAME);
  const std::vector<std::string> lines = uci.go("go depth 7");
  int last_hashfull = 0, searched = 0;
  for (const std::string& line : lines) {
    if (line.rfind("info depth ", 0) != 0) continue;
    const std::vector<std::string> w = words(line);
    ASSERT_GE(w.size(), 12u) << line;
    ASSERT_EQ(w[3], "seldepth") << line;
    // Captures are left at every leaf of this position: quiescence goes deeper.
    EXPECT_GT(std::stoi(w[4]), std::stoi(w[2])) << line;
    const auto at = std::find(w.begin(), w.end(), "hashfull");
    ASSERT_NE(at, w.end()) << line;
    const int hashfull = std::stoi(*(at + 1));
    EXPECT_GE(hashfull, last_hashfull) << line;  // a search only adds entries
    EXPECT_LE(hashfull, 1000) << line;
    last_hashfull = hashfull;
    ++searched;
  }
  EXPECT_GT(searched, 7);
  EXPECT_GT(last_hashfull, 0);
  // The next search counts only its own entries; a short one names no
  // root move.
  const std::vector<std::string> next = uci.go("go depth 3");
  EXPECT_NE(next.front().find(" hashfull 0 "), std::string::npos) << next.front();
  for (const std::string& line : next) EXPECT_EQ(line.find("currmove"), std::string::npos) << line;

  uci.send("go infinite");
  const std::vector<std::string> early = uci.read_until("info currmove ");
  ASSERT_TRUE(uci.found());
  uci.send("stop");
  uci.read_until("bestmove ");
  const std::vector<std::string> w = words(early.back());
  ASSERT_EQ(w.size(), 5u) << early.back();
  EXPECT_TRUE(is_move(w[2])) << early.back();
  EXPECT_EQ(w[3], "currmovenumber");
  EXPECT_GE(std::stoi(w[4]), 1);
  EXPECT_LE(std::stoi(w[4]), 40);
}

// "go perft N" divides as talvo-perft --divide does and ends with the
// total; the game stays on the board.
TEST(Uci, GoPerftDividesAndCounts) {
  struct Case {
    std::string fen;
    int depth;
    std::string total;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, "197281"},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, "97862"},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 1, "14"},
  };
  Uci uci;
  for (const Case& c : cases) {
    uci.send("position fen " + c.fen);
    uci.send("go perft " + std::to_string(c.depth));
    const std::vector<std::string> lines = uci.read_until("Nodes searched: ");
    ASSERT_TRUE(uci.found()) << c.fen;
    EXPECT_EQ(lines.back(), "Nodes searched: " + c.total);
    const RunResult tool = run_program(TALVO_PERFT_BIN, {"--divide", std::to_string(c.depth), c.fen}, "");
    const std::vector<std::string> divided = split_lines(tool.out);
    ASSERT_GE(divided.size(), 2u);
    // The tool's lines up to its total, then a blank line.
    std::vector<std::string> expected(divided.begin(), divided.end() - 2);
    expected.push_back("");
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1), expected) << c.fen;
  }
  for (const char* bad : {"go perft 0", "go perft x", "go perft 71"})
    EXPECT_EQ(uci.answer(bad), std::vector<std::string>{"info string perft takes a depth of 1 to 70"}) << bad;
  EXPECT_EQ(uci.answer("d").back().rfind("Key: ", 0), 0u);
  EXPECT_EQ(uci.answer("d").end()[-2], "Fen: " + cases[2].fen);
}

// "d" shows the board, the position text as the loader reads it and the key,
// which depends on the position alone.
TEST(Uci, DShowsTheBoardTheFenAndTheKey) {
  struct Case {
    std::string position, fen, first_rank;
  };
  const std::string home = "1 |[R]|[N]|[B]|[Q]|[K]|[B]|[N]|[R]|";
  const Case cases[] = {
      {"startpos", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", home},
      // No pawn can take on e3: the square is not kept.
      {"startpos moves e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", home},
      {"startpos moves e2e4 d7d5 e4e5 f7f5", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", home},
      {"fen r3k2r/8/8/8/8/8/8/R3K2R b Kq - 5 40", "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 5 40",
       "1 |[R]|   |   |   |[K]|   |   |[R]|"},
      // Castling cannot be undone: like a pawn move, it starts the fifty-move count again.
      {"fen r3k2r/8/8/8/8/8/8/R3K2R w Kq - 5 40 moves e1g1 e8c8", "2kr3r/8/8/8/8/8/8/R4RK1 w - - 0 41",
       "1 |[R]|   |   |   |   |[R]|[K]|   |"},
  };
  Uci uci;
  std::vector<std::string> keys;
  for (const Case& c : cases) {
    uci.send("position " + c.position);
    const std::vector<std::string> shown = uci.answer("d");
    ASSERT_GE(shown.size(), 3u);
    EXPECT_NE(std::find(shown.begin(), shown.end(), c.first_rank), shown.end()) << c.position;
    EXPECT_EQ(shown[shown.size() - 2], "Fen: " + c.fen);
    const std::string key = shown.back();
    EXPECT_EQ(key.size(), 21u) << key;
    EXPECT_EQ(key.rfind("Key: ", 0), 0u) << key;
    EXPECT_EQ(key.find_first_not_of("0123456789ABCDEF", 5), std::string::npos) << key;
    keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(std::unique(keys.begin(), keys.end()), keys.end());
  // Two move orders to one position: one key.
  uci.send("position startpos moves g1f3 g8f6 b1c3");
  const std::string one = uci.answer("d").back();
  uci.send("position startpos moves b1c3 g8f6 g1f3");
  EXPECT_EQ(uci.answer("d").back(), one);
}

// A Chess960 game as a GUI plays it: the option on, the castling field in
// Shredder-FEN, castling as the king taking its rook both ways, the field
// written back as read, and no book move even from the standard start.
TEST(Uci, Chess960GamesCastleKingTakesRookAndSkipTheBook) {
  const std::string fen = "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9";
  Uci uci;
  // Until the option is on, file letters are not a castling field.
  uci.send("position fen " + fen);
  EXPECT_EQ(uci.answer("d").end()[-2], "Fen: bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w - - 0 1");
  EXPECT_EQ(uci.answer("setoption name UCI_Chess960 value true"), std::vector<std::string>{});
  // The same text again is read afresh, now with its castling rooks.
  uci.send("position fen " + fen);
  EXPECT_EQ(uci.answer("d").end()[-2], "Fen: " + fen);
  // Castling with the king already on g1: "g1h1" moves only the rook.
  uci.send("position fen " + fen + " moves g2g3 b7b6 f1f2 a7a6 g1h1 d8c7");
  EXPECT_EQ(uci.answer("d").end()[-2], "Fen: bqn2rkr/2b2ppp/pp1ppn2/2p5/5P2/P2P2P1/NPP1PR1P/BQ1BNRK1 w hf - 1 12");
  EXPECT_EQ(uci.answer("position fen " + fen + " moves g1f1"),
            std::vector<std::string>{"info string illegal move g1f1"});
  // The engine writes castling the same way.
  uci.send("position fen r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
  const std::vector<std::string> counted = uci.answer("go perft 1");
  EXPECT_NE(std::find(counted.begin(), counted.end(), "e8h8: 1"), counted.end());
  EXPECT_NE(std::find(counted.begin(), counted.end(), "e8a8: 1"), counted.end());
  uci.send("position startpos");
  EXPECT_EQ(uci.go("go depth 2").front().rfind("info depth 1 seldepth ", 0), 0u);
  // Switched off in mid-game, the position keeps its castling rooks until
  // the next "position": the king on g1 still castles with the rook on h1.
  uci.send("position fen " + fen + " moves g2g3 b7b6 f1f2 a7a6");
  EXPECT_EQ(uci.answer("setoption name UCI_Chess960 value false"), std::vector<std::string>{});
  const std::vector<std::string> still = uci.answer("go perft 1");
  EXPECT_NE(std::find(still.begin(), still.end(), "g1g1: 1"), still.end());
  EXPECT_FALSE(uci.best("go depth 3").empty());
  EXPECT_EQ(uci.answer("setoption name UCI_Chess960 value true"), std::vector<std::string>{});
  // A field naming a rook that is not there is refused with the reason.
  EXPECT_EQ(uci.answer("position fen 4k3/8/8/8/8/8/8/4K3 w K - 0 1"),
            std::vector<std::string>{"info string castling K names no rook"});
  EXPECT_EQ(uci.finish(), 1);
}

}  // namespace

namespace {

// The legal moves of the position on the board, as "go perft 1" lists them.
std::vector<std::string> legal_moves_of(Uci& uci) {
  std::vector<std::string> moves;
  uci.send("go perft 1");
  for (const std::string& line : uci.read_until("Nodes searched"))
    if (line.size() > 3 && line.compare(line.size() - 3, 3, ": 1") == 0)
      moves.push_back(line.substr(0, line.find(':')));
  return moves;
}

// The answer of a go: a legal move, and its ponder move the reply of the
// last line that had one.
void expect_one_legal_answer(const std::vector<std::string>& lines, const std::vector<std::string>& legal,
                             const std::string& what) {
  ASSERT_FALSE(lines.empty()) << what;
  int answers = 0;
  std::vector<std::string> expected;
  for (const std::string& line : lines) {
    answers += line.rfind("bestmove ", 0) == 0;
    if (line.rfind("info depth ", 0) != 0 || line.find(" multipv ") != std::string::npos) continue;
    const std::vector<std::string> pv = words(line.substr(line.find(" pv ") + 4));
    if (pv.size() >= 2 || expected.empty() || pv[0] != expected[0]) expected = pv;
  }
  EXPECT_EQ(answers, 1) << what;
  const std::vector<std::string> answer = words(lines.back());
  ASSERT_GE(answer.size(), 2u) << what;
  EXPECT_NE(std::find(legal.begin(), legal.end(), answer[1]), legal.end()) << what << ": " << lines.back();
  if (expected.size() >= 2 && expected[0] == answer[1]) {
    EXPECT_EQ(lines.back(), "bestmove " + expected[0] + " ponder " + expected[1]) << what;
  }
}

}  // namespace

// Helpers search beside the main thread; every kind of search answers once,
// with a legal move and the ponder move of its line, and the commands a
// search reads while it runs act as with one thread.
TEST(Uci, ThreadedSearchesAnswerAsOneThreadDoes) {
  Uci uci;
  uci.send("setoption name OwnBook value false");
  uci.send("setoption name Threads value 4");
  uci.send("position fen " + MIDDLEGAME);
  const std::vector<std::string> legal = legal_moves_of(uci);
  ASSERT_EQ(legal.size(), 26u);

  const std::vector<std::string> fixed = uci.go("go depth 7");
  EXPECT_EQ(last_depth(fixed), "7");
  expect_one_legal_answer(fixed, legal, "depth 7");
  expect_one_legal_answer(uci.go("go movetime 300"), legal, "movetime");
  expect_one_legal_answer(uci.go("go wtime 2000 btime 2000 winc 20 binc 20"), legal, "clock");

  uci.send("go infinite");
  std::vector<std::string> lines = uci.read_until("info depth 5");
  uci.send("isready");
  const std::vector<std::string> ready = uci.read_until("readyok");
  ASSERT_TRUE(uci.found());
  lines.insert(lines.end(), ready.begin(), ready.end());
  uci.send("stop");
  const std::vector<std::string> stopped = uci.read_until("bestmove ");
  lines.insert(lines.end(), stopped.begin(), stopped.end());
  expect_one_legal_answer(lines, legal, "infinite");

  uci.send("go ponder wtime 1000 btime 1000");
  lines = uci.read_until("info depth 6 ");
  uci.send("ponderhit");
  const std::vector<std::string> hit = uci.read_until("bestmove ");
  lines.insert(lines.end(), hit.begin(), hit.end());
  expect_one_legal_answer(lines, legal, "ponderhit");

  // Several lines: every iteration ranks three.
  uci.send("setoption name MultiPV value 3");
  for (const std::vector<std::string>& ranked : ranked_lines(uci.go("go depth 5"))) EXPECT_EQ(ranked.size(), 3u);
  uci.send("setoption name MultiPV value 1");
  const std::string restricted = word(uci.go("go depth 5 searchmoves h2h3 a2a3").back(), 1);
  EXPECT_TRUE(restricted == "h2h3" || restricted == "a2a3") << restricted;

  // The table resized and cleared, and the helpers ended and started again,
  // all between searches.
  for (const char* option : {"Hash value 8", "Clear Hash", "Threads value 2", "Threads value 8"}) {
    uci.send(std::string("setoption name ") + option);
    expect_one_legal_answer(uci.go("go depth 6"), legal, option);
  }
  uci.send("go infinite");
  uci.read_until("info depth 5");
  uci.send("quit");
  EXPECT_EQ(uci.finish(30000), 0);
}

// One thread again, after searches with helpers: the tree of a fresh
// program, once the game is new. A level searches on one thread whatever
// Threads says, so that its node budget buys what it was measured to buy.
TEST(Uci, ThreadsOneAndLevelsSearchTheTreeOfOneThread) {
  Uci fresh;
  fresh.send("position fen " + MIDDLEGAME);
  const std::vector<std::string> alone = uci_lines(fresh.go("go depth 6"));
  fresh.send("setoption name UCI_LimitStrength value true");
  fresh.send("setoption name UCI_Elo value 1200");
  fresh.send("ucinewgame");
  fresh.send("position fen " + MIDDLEGAME);
  const std::vector<std::string> level = fresh.go("go wtime 60000 btime 60000");

  Uci uci;
  uci.send("setoption name Threads value 4");
  uci.send("position fen " + MIDDLEGAME);
  uci.go("go depth 6");
  uci.send("setoption name UCI_LimitStrength value true");
  uci.send("setoption name UCI_Elo value 1200");
  uci.send("ucinewgame");
  uci.send("position fen " + MIDDLEGAME);
  const std::vector<std::string> threaded_level = uci.go("go wtime 60000 btime 60000");
  EXPECT_EQ(uci_lines(threaded_level), uci_lines(level));
  uci.send("setoption name UCI_LimitStrength value false");
  uci.send("setoption name Threads value 1");
  uci.send("ucinewgame");
  uci.send("position fen " + MIDDLEGAME);
  EXPECT_EQ(uci_lines(uci.go("go depth 6")), alone);
}

// More threads than the processors the system reports are taken as that
// many, and said so; a perft then splits over those. That is every
// processor on every platform, the Windows programs' included: one thread
// on a machine of several is a build that cannot run more.
TEST(Uci, ThreadsBeyondTheProcessorsAreCapped) {
  Uci uci;
  const std::vector<std::string> capped = uci.answer("setoption name Threads value 256");
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  if (processors < 256) {
    ASSERT_EQ(capped.size(), 1u);
    EXPECT_EQ(capped[0], "info string threads " + std::to_string(processors) + ", the most this program runs here");
  }
  uci.send("position startpos");
  uci.send("go perft 4");
  EXPECT_EQ(uci.read_until("Nodes searched").back(), "Nodes searched: 197281");
}
