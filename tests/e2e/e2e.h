// Helpers for the end-to-end tests: talvo driven through standard input the
// way an interface or a person at a terminal drives it.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "support/run_talvo.h"

inline const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Everything talvo prints before it reads its first line: the start-up line,
// then (not yet in xboard mode) the board and the first prompt.
inline const std::string& startup_output() {
  static const std::string text = run_talvo("").out;
  return text;
}

// Output of `commands` sent after "xboard" and followed by "quit", without
// the start-up text. In xboard mode no board or prompt is drawn, so this is
// exactly the protocol stream an interface reads.
inline std::string xboard_session(const std::string& commands, const std::vector<std::string>& args = {}) {
  RunResult r = run_talvo("xboard\n" + commands + "quit\n", args);
  const std::string& prefix = startup_output();
  if (r.out.compare(0, prefix.size(), prefix) == 0) return r.out.substr(prefix.size());
  return r.out;
}

inline std::vector<std::string> xboard_lines(const std::string& commands) {
  return split_lines(xboard_session(commands));
}

// The words of a line, split at white space.
inline std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Coordinate move text ("e2e4", "e7e8q"), optionally followed by one of the
// given marks (a thinking line's "!" or "?").
inline bool is_move(const std::string& w, const char* marks = "") {
  std::string m = w;
  if (!m.empty() && *marks && std::string(marks).find(m.back()) != std::string::npos) m.pop_back();
  if (m.size() != 4 && !(m.size() == 5 && std::string("nbrq").find(m[4]) != std::string::npos)) return false;
  for (int i = 0; i < 4; i += 2)
    if (m[i] < 'a' || m[i] > 'h' || m[i + 1] < '1' || m[i + 1] > '8') return false;
  return true;
}

// Moves separated by spaces, one per line.
inline std::string move_lines(const std::string& moves) {
  std::string out;
  size_t start = 0;
  while (start < moves.size()) {
    size_t end = moves.find(' ', start);
    if (end == std::string::npos) end = moves.size();
    if (end > start) out += moves.substr(start, end - start) + "\n";
    start = end + 1;
  }
  return out;
}

// The unflipped board of a position, as "board" draws it.
inline std::string board_of(const std::string& fen) { return xboard_session("setboard " + fen + "\nboard\n"); }

// A thinking line without its elapsed-time field (the third number).
inline std::string untimed(const std::string& line) {
  size_t a = line.find(' '), b = line.find(' ', a + 1), c = line.find(' ', b + 1);
  if (c == std::string::npos) return line;
  return line.substr(0, b) + line.substr(c);
}

// The lines of an xboard session with the thinking lines' times taken out:
// what is left depends only on the commands, on every run and platform.
inline std::vector<std::string> untimed_session(const std::string& commands) {
  std::vector<std::string> lines = xboard_lines(commands);
  for (auto& l : lines)
    if (l.rfind("move ", 0) != 0 && l.find('{') == std::string::npos) l = untimed(l);
  return lines;
}
