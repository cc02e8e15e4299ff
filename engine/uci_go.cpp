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

// The keywords followed by a number.
bool is_go_number(const std::string& key) {
  for (const char* k : {"wtime", "btime", "winc", "binc", "movestogo", "movetime", "depth", "nodes", "mate"})
    if (key == k) return true;
  return false;
}

bool is_go_keyword(const std::string& key) {
  if (is_go_number(key)) return true;
  for (const char* k : {"infinite", "ponder", "searchmoves", "perft"})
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

std::string printable(const std::string& text, std::size_t limit) {
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The length of a well-formed character starting here (overlong forms,
    // surrogates and values past U+10FFFF are not), 0 for a stray byte.
    std::size_t length = c < 0x80                 ? 1
                         : c >= 0xC2 && c <= 0xDF ? 2
                         : c >= 0xE0 && c <= 0xEF ? 3
                         : c >= 0xF0 && c <= 0xF4 ? 4
                                                  : 0;
    if (length > 1) {
      if (i + length > text.size()) length = 0;
      for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) length = 0;
      const auto second = length ? static_cast<unsigned char>(text[i + 1]) : 0;
      if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) || (c == 0xF0 && second < 0x90) ||
          (c == 0xF4 && second > 0x8F))
        length = 0;
    }
    const bool control = length == 1 && (c < 0x20 || c == 0x7F);
    const std::size_t width = length == 0 || control ? 1 : length;
    if (shown.size() + width > limit) {
      shown += "...";
      break;
    }
    if (length == 0 || control)
      shown += '?';
    else
      for (std::size_t k = 0; k < length; ++k) shown += text[i + k];
    i += width;
  }
  return shown;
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
  bool clock_given = false, move_time_given = false, search_limited = false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string key = lower(words[i]);
    // A number that is missing or malformed reads as 0 and is reported; the
    // next keyword is never taken for one.
    const bool has_value = is_go_number(key) && i + 1 < words.size() && !is_go_keyword(lower(words[i + 1]));
    const std::string value = has_value ? words[i + 1] : "";
    const bool readable = is_number(value);
    if (is_go_number(key) && !readable)
      uci_send("info string go %s takes a number, not \"%s\"; read as 0", key.c_str(), printable(value).c_str());
    const long long number = readable ? to_number(value) : 0;
    const int small = static_cast<int>(std::clamp<long long>(number, INT_MIN, INT_MAX));
    if (key == "wtime" || key == "btime") {
      clocks[key[0] == 'b'] = number;
      clock_given = true;
    } else if (key == "winc" || key == "binc") {
      increments[key[0] == 'b'] = std::max(0LL, number);
    } else if (key == "movestogo") {
      moves_to_go = small;
    } else if (key == "movetime") {
      move_time = number;
      move_time_given = true;
    } else if (key == "depth") {
      l.depth = small;
      search_limited = true;
    } else if (key == "nodes") {
      l.nodes = std::max(1LL, number);
      search_limited = true;
    } else if (key == "mate") {
      mate = small;
      search_limited = true;
    } else if (key == "searchmoves") {
      // The moves run up to the next keyword; those that are not legal here
      // are dropped.
      go.restricted = true;
      for (; i + 1 < words.size() && !is_go_keyword(lower(words[i + 1])); ++i)
        if (const Move m = text_to_move(words[i + 1].c_str()))
          if (std::find(l.search_moves, l.search_moves + l.search_move_count, m) ==
              l.search_moves + l.search_move_count)
            l.search_moves[l.search_move_count++] = m;
    } else if (key == "infinite") {
      go.infinite = true;
    } else if (key == "ponder") {
      go.ponder = true;
    }
    if (has_value) ++i;
  }
  // A mate in M moves is seen by an iteration of 2M plies (its last move is
  // quiet, so the quiescence search below the mating ply cannot play it);
  // the driver stops as soon as it finds a mate.
  if (mate > 0) l.depth = std::min(l.depth, mate > 49 ? MAX_ITERATION : 2 * mate);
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
  // A "go" with no limit at all searches until "stop", as "go infinite".
  if (!move_time_given && !clock_given && !search_limited) go.infinite = true;
  if (go.infinite) l.unlimited = true;
  l.lines = option_value(OPTION_MULTI_PV);
  l.threads = option_value(OPTION_THREADS);
  // The book answers timed play only: an analyst asking for a depth, a node
  // count, a mate, a search until "stop", some of the moves or several
  // lines wants the search's own scores, and so does analysis mode.
  go.book = option_value(OPTION_OWN_BOOK) && (clock_given || move_time_given) && !search_limited && !go.infinite &&
            !go.restricted && l.lines == 1 && !option_value(OPTION_ANALYSE_MODE);
  if (option_value(OPTION_LIMIT_STRENGTH)) limit_to_level(l, option_value(OPTION_ELO));
  return go;
}
