// What the front end's own files share and nothing outside engine/ needs:
// the command table and loop, the reply writer, the end of a game and of the
// program, and the UCI loop's entry points.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "search/search.h"

extern const char* const command_names[];
void command_loop();
[[noreturn]] void exit_engine(int code);
void print_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Decimal digits from text on, as many as there are, saturated at `limit`
// (at least 0); text is left after them. Both front ends read numbers with it.
long long read_saturated(const char*& text, long long limit);
// The one writer of protocol lines: the text formatted into at most size - 1
// characters (size at most MAX_LINE_SIZE), a line end, and a flush.
constexpr int MAX_LINE_SIZE = 4096;
void write_line(int size, const char* format, std::va_list args);
void send_features();
void announce_result();
void refresh_legal_moves();
// The game position's legal moves put back in an order an earlier search of
// the same position left them in.
void restore_legal_order(const std::vector<MoveEntry>& order);
// Runs one UCI command line; a "go" also answers what must be answered
// while it searches and queues the rest. False once the program must end
// ("quit", or the end of input).
bool uci_execute(const std::string& line);
// Runs uci_step until "quit" (exit status 0) or the end of input (1).
[[noreturn]] void uci_loop();
// "bench": the bench searches, answered as "N nodes N nps".
void uci_bench(int depth);

// ---------------------------------------------------------------- UCI rooms
// The loop (uci.cpp) writes every line through uci_send; the options
// (uci_options.cpp) and the "go" reader (uci_go.cpp) are its two helpers.
void uci_send(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::vector<std::string> split_words(const std::string& line);
std::string lower(std::string text);
// A protocol number: an optional "-", then digits up to the first non-digit
// (none give 0), saturated well inside 64 bits.
long long to_number(const std::string& text);
int to_int(const std::string& text);
// Digits throughout, after an optional "-".
bool is_number(const std::string& text);
// Input text fit to be echoed in a reply: at most `limit` bytes of it, cut
// at a character, each control byte and each byte that is not part of a
// well-formed UTF-8 character shown as "?".
std::string printable(const std::string& text, std::size_t limit = 80);

// The options, in the order of the "uci" reply. Each has one row in the
// table of uci_options.cpp: its name, type, default, range and what puts a
// new value in force.
enum UciOption {
  OPTION_HASH,
  OPTION_THREADS,
  OPTION_CLEAR_HASH,
  OPTION_OWN_BOOK,
  OPTION_PONDER,
  OPTION_MOVE_OVERHEAD,
  OPTION_MULTI_PV,
  OPTION_LIMIT_STRENGTH,
  OPTION_ELO,
  OPTION_CHESS960,
  OPTION_ANALYSE_MODE,
  OPTION_SHOW_WDL,
  OPTION_COUNT
};
// The value in force (a check's is 1 or 0; a button has none).
int option_value(UciOption option);
int option_default(UciOption option);
// The "option" lines of the "uci" reply.
void send_options();
// "setoption name NAME [value VALUE]".
void set_option(const std::vector<std::string>& words);
// Every option back to its default, without applying it: the table keeps
// its size.
void reset_options();

// What a "go" asks for: the search's limits for the side to move, and how
// the answer waits for the GUI.
struct GoRequest {
  SearchLimits limits;
  bool infinite = false;
  bool ponder = false;
  bool restricted = false;  // "searchmoves" was given
  bool book = false;        // the book may answer it
};
GoRequest read_go(const std::vector<std::string>& words);

// ---------------------------------------------------------------- playing levels
constexpr int LEVEL_ELO_MIN = 800;
constexpr int LEVEL_ELO_MAX = 1700;
// Narrows a search to the level of `elo` (clamped to the levels' range): a
// node budget, and several root lines to choose from below the top level.
void limit_to_level(SearchLimits& l, int elo);
// The move the level of `elo` plays after a search limited by
// limit_to_level that chose `searched`.
Move level_move(Move searched, int elo);
