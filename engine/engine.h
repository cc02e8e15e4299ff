// talvo front end, as the tools, the tests and the fuzz targets see it:
// protocol state, start-up, line input, the game record operations, the
// bench, the UCI entry points they drive and the engine's turn. What only the
// front end's own files share is in engine/internal.h.
#pragma once

#include <cstdio>
#include <string>

#include "movegen/movegen.h"
#include "platform/platform.h"

// ---------------------------------------------------------------- protocol state
extern const char* const engine_name;
extern bool xboard_mode;
extern bool force_mode;
extern bool post_mode;
extern int game_result;
extern int engine_side;

// The time controls and the depth limit live in the search's `limits`,
// written by the commands.

// game_result codes
constexpr int IN_PROGRESS = 0;
constexpr int WHITE_MATES = 1;
constexpr int BLACK_MATES = 2;
constexpr int BLACK_RESIGNS = 3;
constexpr int WHITE_RESIGNS = 4;
constexpr int STALEMATE = 5;
constexpr int REPETITION = 6;
constexpr int FIFTY_MOVES = 7;
constexpr int INSUFFICIENT = 8;
constexpr int STOPPED = -1;

// ---------------------------------------------------------------- start-up
// The transposition table's size in megabytes when none is asked for, and the
// smallest that a front end asks start_up for.
constexpr int DEFAULT_HASH_MB = 16;
constexpr int MIN_HASH_MB = 4;

// What every program runs before its first position load, in this order:
// allocate the geometry and attack tables, bind the key views, size the
// transposition table (below 2 megabytes, one bucket that every position
// shares), print the hash-size line when `announce` is set, fill the tables.
// Returns the size of the table obtained in megabytes.
int start_up(int megabytes, bool announce);
// Releases what start_up allocated.
void shut_down();

// ---------------------------------------------------------------- command lines
// The options of every program a person may start by hand: "--help" (or
// "-h") calls print_usage, "--version" prints the engine's name. True when
// the first argument was one of them and has been answered.
bool answer_help_or_version(int argc, char** argv, void (*print_usage)());
// A number on a program's command line: decimal digits only (no sign, no
// white space, nothing after them) giving a value from low to high; -1 for
// anything else.
int read_argument(const char* text, int low, int high);
// The answer to a command line a program cannot run: `usage` on standard
// error. Returns the exit status, 2.
int usage_error(const char* usage);

// ---------------------------------------------------------------- command loop
// An input line: at most 511 characters and the terminator.
constexpr int INPUT_LINE_SIZE = 512;

// Reads the next line of `in` into `line` (INPUT_LINE_SIZE bytes), line end
// included. Of a longer line only the first 511 characters are kept and the
// rest up to its line end is skipped. False at the end of input.
bool read_command_line(std::FILE* in, char* line);
// Runs one input line (a command or move text) exactly as one pass of the
// loop does after reading it; false when the line was "quit". The line may be
// edited in place.
bool execute_line(char* line);
int read_int(const char* text);
void trim_leading(char* text);

// ---------------------------------------------------------------- game record
// Starts a game on a position text (or, on failure, on the starting position)
// with everything that hangs off it: the position and its record, the legal
// moves, the result code, the engine's colour and clean search tables.
bool load_fen(const char* text);
Move text_to_move(const char* text);
int play_game_move(Move move);
bool take_back();

// ---------------------------------------------------------------- bench
// Fixed-depth searches of built-in positions on the transposition table in
// use (talvo-bench and talvo-uci's bench give it BENCH_HASH_MB); the node
// total at the default depth is the engine's behaviour signature.
// `each` (optional) runs after every position's search with its 1-based
// index. The last position searched stays loaded.
constexpr int BENCH_DEFAULT_DEPTH = 7;
// The bench's own table: its signature is the count on a table of this size,
// whatever the game's.
constexpr int BENCH_HASH_MB = 16;
extern const char* const bench_positions[];
extern const int bench_position_count;
struct BenchResult {
  std::int64_t nodes;
  double seconds;  // searching only
  int refused;     // 1-based index of a position the loader refused; 0 when none was
};
BenchResult run_bench(int depth, void (*each)(int index));

// ---------------------------------------------------------------- UCI front end
// Where talvo-uci's lines come from: the platform's standard input, or any
// other source with the same contract (the fuzz target feeds its bytes
// through it). `waiting` is asked at every clock poll of a search.
struct UciInput {
  bool (*waiting)();
  ReadResult (*read)(std::string& line, std::size_t limit);
};
extern UciInput uci_input;
// Runs the next line: the oldest of those that came in during a search, else
// one read from uci_input. False once the program must end.
bool uci_step();
// The search limits a "go" line asks for, for the side to move.
struct SearchLimits;
SearchLimits uci_go_limits(const std::string& line);
// Options, the game and the loop's state back to those of a fresh start.
void uci_reset();

// ---------------------------------------------------------------- engine's turn
void play_engine_move();
// The book's move for the game position, checked against the legal moves the
// same way user text is; 0 when the book is silent or its move is not legal.
Move book_move();
// After the engine's own move: resign (BLACK_RESIGNS / WHITE_RESIGNS) only
// when the last search sees a clearly lost game (root_score below -600) and
// the material on the board agrees (more than 500 down), so a sacrifice the
// search likes is played on. IN_PROGRESS otherwise.
int resign_result();
