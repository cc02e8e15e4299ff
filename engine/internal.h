// What the front end's own files share and nothing outside engine/ needs:
// the command table and loop, the reply writer, the end of a game and of the
// program, and the UCI loop's entry points.
#pragma once

#include <cstdarg>
#include <string>

#include "engine/engine.h"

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
// Runs one UCI command line; a "go" also handles what arrives while it
// searches. False once the program must end ("quit", or the end of input).
bool uci_execute(const std::string& line);
// Runs uci_step until "quit" (exit status 0) or the end of input (1).
[[noreturn]] void uci_loop();
// "bench": the bench searches, answered as "N nodes N nps".
void uci_bench(int depth);

// ---------------------------------------------------------------- playing levels
constexpr int LEVEL_ELO_MIN = 800;
constexpr int LEVEL_ELO_MAX = 1700;
// Narrows a search to the level of `elo` (clamped to the levels' range): a
// node budget, and several root lines to choose from below the top level.
void limit_to_level(SearchLimits& l, int elo);
// The move the level of `elo` plays after a search limited by
// limit_to_level that chose `searched`.
Move level_move(Move searched, int elo);
