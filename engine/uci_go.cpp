// talvo-uci's reading of protocol words and of "go": the search limits a
// request asks for, for the side to move.
//
// The clock is shared out over the next CLOCK_HORIZON moves, or over
// "movestogo" when that is closer: a GUI sends the clock with every "go", so
// the plan can follow it move by move and spend it more freely than xboard
// play, where the engine keeps its own count. Move Overhead is kept back
// from the clock and from a fixed time per move.
#include <algorithm>
#include <cctype>
#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "internal.h"
#include "search/search.h"

namespace {

// Moves the clock is shared over in sudden death: about half of it is left
// by move 40 at 10+0.1, and the increment carries the rest of the game.
constexpr int CLOCK_HORIZON = 45;
// Protocol numbers are saturated well inside 64 bits.
constexpr long long NUMBER_LIMIT = 1000000000000LL;

bool is_go_keyword(const std::string& key) {
  for (const char* k : {"wtime", "btime", "winc", "binc", "movestogo", "movetime", "depth", "nodes", "mate", "infinite",
                        "ponder", "searchmoves", "perft"})
    if (key == k) return true;
  return false;
}

}  // namespace

std::vector<std::string> split_words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

long long to_number(const std::string& text) {
  const char* digits = text.c_str();
  const bool negative = *digits == '-';
  if (negative) ++digits;
  const long long value = read_saturated(digits, NUMBER_LIMIT);
  return negative ? -value : value;
}

bool is_number(const std::string& text) {
  const std::size_t first = text.size() > 0 && text[0] == '-' ? 1 : 0;
  return text.size() > first && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(first), text.end(),
                                            [](char c) { return c >= '0' && c <= '9'; });
}

int to_int(const std::string& text) {
  return static_cast<int>(std::clamp<long long>(to_number(text), INT_MIN, INT_MAX));
}

GoRequest read_go(const std::vector<std::string>& words) {
  GoRequest go;
  SearchLimits& l = go.limits;
  const int overhead_ms = option_value(OPTION_MOVE_OVERHEAD);
  l.move_time_ms = 0;
  l.move_time_reserve_ms = overhead_ms;
  l.unlimited = true;
  long long clocks[2] = {0, 0}, increments[2] = {0, 0}, move_time = 0;
  int moves_to_go = 0, mate = 0;
  bool clock_given = false, move_time_given = false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string key = lower(words[i]);
    const std::string value = i + 1 < words.size() ? words[i + 1] : "";
    bool takes_value = true;
    if (key == "wtime" || key == "btime") {
      clocks[key[0] == 'b'] = to_number(value);
      clock_given = true;
    } else if (key == "winc" || key == "binc") {
      increments[key[0] == 'b'] = std::max(0LL, to_number(value));
    } else if (key == "movestogo") {
      moves_to_go = to_int(value);
    } else if (key == "movetime") {
      move_time = to_number(value);
      move_time_given = true;
    } else if (key == "depth") {
      l.depth = to_int(value);
    } else if (key == "nodes") {
      l.nodes = std::max(1LL, to_number(value));
    } else if (key == "mate") {
      mate = to_int(value);
    } else if (key == "searchmoves") {
      // The moves run up to the next keyword; those that are not legal here
      // are dropped.
      go.restricted = true;
      for (; i + 1 < words.size() && !is_go_keyword(lower(words[i + 1])); ++i)
        if (const Move m = text_to_move(words[i + 1].c_str()))
          if (std::find(l.search_moves, l.search_moves + l.search_move_count, m) ==
              l.search_moves + l.search_move_count)
            l.search_moves[l.search_move_count++] = m;
      takes_value = false;
    } else {
      takes_value = false;
      if (key == "infinite") go.infinite = true;
      if (key == "ponder") go.ponder = true;
    }
    if (takes_value) ++i;
  }
  // A mate in M moves is seen by an iteration of 2M plies (its last move is
  // quiet, so the quiescence search below the mating ply cannot play it);
  // the driver stops as soon as it finds a mate.
  if (mate > 0) l.depth = std::min(l.depth, mate > 49 ? 99 : 2 * mate);
  const int us = side == WHITE ? 0 : 1;
  if (move_time_given) {
    l.unlimited = false;
    l.move_time_ms = std::max(1LL, move_time);
  } else if (clock_given) {
    l.unlimited = false;
    // At least 1 ms, so that a spent clock is a known clock: move at once.
    l.clock_ms = std::max(1LL, clocks[us] - overhead_ms);
    l.increment_ms = increments[us];
    l.moves_to_go = std::max(moves_to_go, 0);
    l.clock_horizon = CLOCK_HORIZON;
  }
  if (go.infinite) l.unlimited = true;
  l.lines = option_value(OPTION_MULTI_PV);
  if (option_value(OPTION_LIMIT_STRENGTH)) limit_to_level(l, option_value(OPTION_ELO));
  return go;
}
