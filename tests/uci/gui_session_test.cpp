// Short sessions as GUIs and testers run them, each checked on the whole
// output: what an analyst or an interface would read wrongly if the engine
// answered out of order, from the wrong line or not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e.h"
#include "support/session.h"

namespace {

struct Transcript {
  std::vector<std::string> lines;
  int status;
};

// Runs `script` against talvo-uci started with `args`: each entry is a line
// sent, or "~N", a pause of N milliseconds. Then the input is closed and
// everything the program wrote until it ended is kept.
Transcript run_script(const std::vector<std::string>& args, const std::vector<std::string>& script) {
  Session uci(TALVO_UCI_BIN, args);
  for (const std::string& line : script) {
    if (!line.empty() && line[0] == '~')
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(line.substr(1))));
    else
      uci.send(line);
  }
  Transcript t;
  t.status = uci.finish(20000);
  t.lines = uci.read_until("\x01");
  return t;
}

// The index of the first line at or after `from` that starts with `prefix`;
// the line count when there is none.
std::size_t find_line(const Transcript& t, const std::string& prefix, std::size_t from = 0) {
  for (std::size_t i = from; i < t.lines.size(); ++i)
    if (t.lines[i].rfind(prefix, 0) == 0) return i;
  return t.lines.size();
}

// Well-formed UTF-8 without control characters, line by line.
bool is_clean_text(const std::string& line) {
  for (std::size_t i = 0; i < line.size();) {
    const auto c = static_cast<unsigned char>(line[i]);
    std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || (n == 1 && (c < 0x20 || c == 0x7F)) || (n == 2 && c < 0xC2) || i + n > line.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(line[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

using Check = std::function<std::string(const Transcript&)>;

// The lines of the transcript, for a failure message.
std::string shown(const Transcript& t) {
  std::string text;
  for (const std::string& line : t.lines) text += "  " + line.substr(0, 160) + "\n";
  return text + "  (exit status " + std::to_string(t.status) + ")\n";
}

struct Case {
  const char* what;  // the behaviour a GUI relies on
  std::vector<std::string> args;
  std::vector<std::string> script;
  Check check;  // what went wrong, "" when nothing did
};

// A refusal of `command` and nothing else before "readyok".
Check refused(const std::string& report) {
  return [report](const Transcript& t) -> std::string {
    const std::size_t at = find_line(t, "info string ");
    if (at == t.lines.size() || t.lines[at] != report) return "no refusal \"" + report + "\"";
    return "";
  };
}

// The line before the answer is a scored line whose first move is the move
// played; "" when it is.
std::string last_line_names_answer(const Transcript& t) {
  const std::size_t best = find_line(t, "bestmove ");
  if (best == 0 || best == t.lines.size()) return "no line before the answer";
  const std::vector<std::string> last = words(t.lines[best - 1]), answer = words(t.lines[best]);
  const auto pv = std::find(last.begin(), last.end(), "pv");
  if (last[0] != "info" || std::find(last.begin(), last.end(), "score") == last.end() || pv == last.end() ||
      pv + 1 == last.end())
    return "no scored line before the answer";
  return *(pv + 1) == answer[1] ? "" : "the line before the answer is not the move played's";
}

TEST(UciSession, GuisGetWhatTheyAskFor) {
  const std::string two_knights = "r1bqk2r/pppp1ppp/2n2n2/2b1p1N1/2B1P3/8/PPPP1PPP/RNBQK2R w KQkq - 6 5";
  const std::string after_e4 = "Fen: rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
  const std::string after_d4 = "Fen: rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1";
  std::vector<std::string> flood = {"go infinite", "~100"};
  flood.insert(flood.end(), 1001, "xyzzy");
  flood.insert(flood.end(), {"stop", "isready"});
  const Case cases[] = {
      // Lines sent during a search run in the order sent, a queued "go"
      // included.
      {"lines sent during searches run in order",
       {},
       {"go infinite", "~100", "go infinite", "position startpos moves e2e4", "d", "~100", "stop", "~100",
        "position startpos moves d2d4", "d", "~100", "stop", "~200", "d", "isready"},
       [&](const Transcript& t) -> std::string {
         std::vector<std::string> fens;
         for (const std::string& line : t.lines)
           if (line.rfind("Fen: ", 0) == 0) fens.push_back(line);
         return fens == std::vector<std::string>{after_e4, after_d4, after_d4} ? "" : "boards out of order";
       }},
      {"a queued go searches before the position sent after it",
       {},
       {"setoption name OwnBook value false", "go infinite", "go depth 6",
        "position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "stop", "go depth 2", "~1000"},
       [](const Transcript& t) -> std::string {
         std::vector<std::string> answers;
         for (const std::string& line : t.lines)
           if (line.rfind("bestmove ", 0) == 0) answers.push_back(line);
         if (answers.size() != 3) return std::to_string(answers.size()) + " answers";
         return answers.back() == "bestmove d1d8" ? "" : "the last go searched the old position";
       }},
      // A level shows only the lines asked for, and the line before its
      // answer is the one of the move it plays.
      {"a level shows one line and ends on the move it plays",
       {},
       {"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1400",
        "position fen " + two_knights, "go wtime 10000 btime 10000 winc 100 binc 100", "~1000", "isready"},
       [](const Transcript& t) -> std::string {
         for (const std::string& line : t.lines)
           if (line.find(" multipv ") != std::string::npos) return "a line of a rank not asked for";
         return last_line_names_answer(t);
       }},
      // Every answer follows a line with the final depth, score, nodes,
      // time and the line of the move played.
      {"a timed search ends on a line of its final state",
       {},
       {"position fen r4rk1/pp3ppp/2n5/3q4/3P4/5N2/PP3PPP/R2Q1RK1 w - - 0 15", "go movetime 500", "~1000", "isready"},
       [](const Transcript& t) -> std::string {
         const std::string fault = last_line_names_answer(t);
         if (!fault.empty()) return fault;
         const std::vector<std::string> w = words(t.lines[find_line(t, "bestmove ") - 1]);
         const auto time = std::find(w.begin(), w.end(), "time");
         return time != w.end() && std::stoi(*(time + 1)) >= 200 ? "" : "the time of an earlier line";
       }},
      {"a mated side's answer follows a line scoring the mate",
       {},
       {"position fen 7k/5QQ1/8/8/8/8/8/K7 b - - 0 1", "go depth 5", "isready"},
       [](const Transcript& t) -> std::string {
         const std::size_t best = find_line(t, "bestmove 0000");
         if (best == 0 || best == t.lines.size()) return "no line before the answer";
         return t.lines[best - 1].rfind("info depth 0 seldepth 0 score mate 0 ", 0) == 0 ? "" : "not the mate";
       }},
      // A count reads its input as a search does.
      {"isready is answered during a perft",
       {},
       {"go perft 6", "isready", "~500"},
       [](const Transcript& t) -> std::string {
         const std::size_t ready = find_line(t, "readyok");
         return ready < t.lines.size() && ready < find_line(t, "Nodes searched: ") ? ""
                                                                                   : "readyok waited for the count";
       }},
      {"quit ends a perft at once",
       {},
       {"go perft 7", "~300", "quit"},
       [](const Transcript& t) -> std::string {
         if (t.status != 0) return "exit status " + std::to_string(t.status);
         return find_line(t, "Nodes searched: ") == t.lines.size() ? "" : "the count ran to its end";
       }},
      {"stop ends a perft that would run for ever",
       {},
       {"go perft 70", "~200", "stop", "isready", "~200"},
       [](const Transcript& t) -> std::string {
         const std::size_t stopped = find_line(t, "info string perft stopped");
         return stopped < find_line(t, "readyok") && find_line(t, "readyok") < t.lines.size() ? "" : "not stopped";
       }},
      // Split over threads, the stop reaches every worker, and the next
      // count starts them afresh.
      {"stop ends a perft split over threads",
       {},
       {"setoption name Threads value 4", "go perft 70", "~200", "stop", "isready", "~200", "go perft 4", "~2000"},
       [](const Transcript& t) -> std::string {
         const std::size_t stopped = find_line(t, "info string perft stopped");
         const std::size_t ready = find_line(t, "readyok");
         if (!(stopped < ready && ready < t.lines.size())) return "not stopped";
         return find_line(t, "Nodes searched: 197281") < t.lines.size() ? "" : "the next count is wrong";
       }},
      {"a flood of lines during a search is held only up to a bound",
       {},
       flood,
       [](const Transcript& t) -> std::string {
         const auto unknown = std::count(t.lines.begin(), t.lines.end(), "info string unknown command xyzzy");
         const auto refused =
             std::count(t.lines.begin(), t.lines.end(), "info string too many lines waiting for the search, ignored");
         return unknown == 1000 && refused == 1 ? "" : "not bounded";
       }},
      // A bare "go" is "go infinite", also when the search is over at once.
      {"a bare go searches until stop",
       {},
       {"position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go", "~300", "isready", "~100", "stop", "~100"},
       [](const Transcript& t) -> std::string {
         const std::size_t best = find_line(t, "bestmove ");
         if (best == t.lines.size()) return "no answer";
         return find_line(t, "readyok") < best ? "" : "answered before stop";
       }},
      // The book answers timed play only, and says what it played with a
      // score a GUI can read.
      {"analysis to a depth is searched, not taken from the book",
       {},
       {"position startpos", "setoption name MultiPV value 3", "go depth 3", "isready"},
       [](const Transcript& t) -> std::string {
         if (find_line(t, "info string book move") < t.lines.size()) return "a book move";
         return find_line(t, "info depth 3 ") < find_line(t, "bestmove ") ? "" : "no search to depth 3";
       }},
      {"analysis mode keeps the book silent",
       {},
       {"setoption name UCI_AnalyseMode value true", "position startpos", "go movetime 200", "~400", "isready"},
       [](const Transcript& t) -> std::string {
         if (find_line(t, "info string book move") < t.lines.size()) return "a book move";
         return find_line(t, "bestmove ") < t.lines.size() ? "" : "no answer";
       }},
      {"a book move comes with a scored line of its move",
       {},
       {"position startpos moves e2e4", "go wtime 100 btime 100", "~200", "isready"},
       last_line_names_answer},
      // Option values are never coerced: the old value stays and the
      // search that follows shows it.
      {"a spin refuses a value that is not wholly a number",
       {},
       {"setoption name MultiPV value 4x", "setoption name OwnBook value false", "position fen " + two_knights,
        "go depth 3", "isready"},
       [](const Transcript& t) -> std::string {
         if (find_line(t, "info string MultiPV takes a number from 1 to 16, not \"4x\"; it stays 1") == t.lines.size())
           return "no refusal";
         for (const std::string& line : t.lines)
           if (line.find(" multipv ") != std::string::npos) return "the search reports several lines";
         return "";
       }},
      {"UCI_Elo refuses a thousands separator",
       {},
       {"setoption name UCI_Elo value 1,600", "isready"},
       refused("info string UCI_Elo takes a number from 800 to 1700, not \"1,600\"; it stays 1700")},
      {"a go number missing does not swallow the next keyword",
       {},
       {"setoption name OwnBook value false", "go wtime searchmoves a2a3 depth 2", "isready"},
       [](const Transcript& t) -> std::string {
         const std::size_t best = find_line(t, "bestmove ");
         if (best == t.lines.size() || t.lines[best].rfind("bestmove a2a3", 0) != 0) return "searchmoves was lost";
         return find_line(t, "info string go wtime takes a number") < best ? "" : "the missing number is not reported";
       }},
      {"echoed input is clean text",
       {},
       {std::string("x\xff\x01y\xc0\xaf"), std::string("setoption name a\x00\x80 value 1", 22), "isready"},
       [](const Transcript& t) -> std::string {
         if (find_line(t, "info string unknown command x??y??") == t.lines.size()) return "command not echoed";
         if (find_line(t, "info string unknown option a??") == t.lines.size()) return "option not echoed";
         for (const std::string& line : t.lines)
           if (!is_clean_text(line)) return "raw bytes in: " + line;
         return "";
       }},
      {"an unknown command-line word is a usage error",
       {"foo"},
       {"uci"},
       [](const Transcript& t) -> std::string {
         if (t.status != 2) return "exit status " + std::to_string(t.status);
         return find_line(t, "uciok") == t.lines.size() ? "" : "it ran the UCI loop";
       }},
  };
  for (const Case& c : cases) {
    const Transcript t = run_script(c.args, c.script);
    const std::string fault = c.check(t);
    EXPECT_EQ(fault, "") << c.what << ":\n" << shown(t);
  }
}

}  // namespace
