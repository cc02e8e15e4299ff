// talvo search: evaluation, transposition table, move ordering, the search
// stack and clock, alpha-beta, quiescence and the iterative-deepening driver.
//
// All of it is plain global state. The searching thread's own part (its
// position, stacks, history, killers, lines and node counter) is per thread,
// so that helper threads can search the same root beside it over the shared
// transposition table; the limits, the hooks and the clock belong to the
// thread that calls think. The move lists of every ply on the current path
// lie one behind the other in `move_stack`; ply p's list runs from
// search_stack[p-1].moves_end to search_stack[p].moves_end. The clock is
// polled every 1024 nodes through the node counter.
#pragma once

#include <cstdint>

#include "movegen/movegen.h"
#include "platform/platform.h"

// ---------------------------------------------------------------- constants
constexpr int MAX_PLY = 64;
constexpr int MATE_SCORE = 31000;
constexpr int MATE_BOUND = 30000;
constexpr int HASH_MOVE_SCORE = 2700;
// The most threads one search runs on: the caller of think and its helpers.
constexpr int MAX_THREADS = 256;

// ---------------------------------------------------------------- search stack
struct SearchPly {
  MoveEntry* moves_end;
  Move killer1;
  Move killer2;
  u64 key;
};

extern TALVO_PER_THREAD SearchPly search_stack[MAX_PLY];
// Lists are built at plies 1..63 only (a node at MAX_PLY returns first) and no
// generator writes more than MAX_MOVES entries, so the deepest possible path of
// maximal lists fits with a spare list behind it: no position can write past
// the buffer, and no check is needed in the hot path.
constexpr int MOVE_STACK_SIZE = MAX_PLY * MAX_MOVES + MAX_MOVES;
extern TALVO_PER_THREAD MoveEntry move_stack[MOVE_STACK_SIZE];

// This thread's nodes; 64-bit so that long fixed-time searches cannot
// overflow it.
extern TALVO_PER_THREAD std::int64_t node_count;
// The nodes of the search under way (or the last one) over all its threads:
// node_count of the caller of think, with what its helpers counted by their
// last clock poll.
std::int64_t searched_nodes();
// The deepest ply a node of the current iteration stood on, quiescence
// included (the iteration's root moves stand on ply 1). Written by the
// searches and the driver.
extern TALVO_PER_THREAD int sel_depth;
extern TALVO_PER_THREAD bool stop_search;
extern int root_score;
extern int search_start;
extern int time_budget;

// later - earlier in signed 32-bit arithmetic, correct across a wrap.
inline int tick_diff(std::int32_t later, std::int32_t earlier) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(later) - static_cast<std::uint32_t>(earlier));
}
// Sets stop_search once the budget is spent, the node limit is reached or the
// front end asks for a stop; in a helper, once the search it helps is over.
void check_clock();

// How every search from the game position starts: the clock running from now
// with `budget` milliseconds and not stopped, and the root's stack entry (the
// game position's key for the repetition test, the start of the move buffer
// for ply 1's list). The searches never write entry 0.
inline void start_search(int budget) {
  search_start = tick_ms();
  stop_search = false;
  time_budget = budget;
  search_stack[0].key = hash_key;
  search_stack[0].moves_end = move_stack;
}
// The search going on with `budget` milliseconds from now: a ponder search
// that the opponent's move has turned into the engine's own thinking.
inline void restart_clock(int budget) {
  search_start = tick_ms();
  time_budget = budget;
}

// ---------------------------------------------------------------- ordering
extern TALVO_PER_THREAD u32 history[2][4096];  // [side >> 3][history_index(move)]
// The from and to fields of a move, from + 64 * to.
constexpr int history_index(Move m) { return static_cast<int>(m & MOVE_SQUARE_BITS); }
static_assert(history_index(make_move_word(63, 63, 7, 15, 15, 7)) == 63 + 64 * 63);
// A node at MAX_PLY stands on row MAX_PLY and empties its line there, so the
// per-ply rows of the position and pv_length must reach that far; the line
// table keeps two plies of room beyond the deepest line.
static_assert(MAX_PLY < MAX_ROWS);
constexpr int PV_SIZE = MAX_PLY + 2;
extern TALVO_PER_THREAD Move pv[PV_SIZE][PV_SIZE];
extern TALVO_PER_THREAD int pv_length[MAX_ROWS];
// Move ordering: score_moves scores every entry, then at most SORT_PASSES
// bubble passes bring the best forward (a pass that swaps nothing ends them,
// the rest being in order). The caller runs pass k only when it reaches entry
// k: pass k moves the first of the best-scored entries from k onward to entry
// k and touches nothing before it; false when it swapped nothing.
// score_moves returns the entry pass 0 would bring to the front.
constexpr int SORT_PASSES = 5;
MoveEntry* score_moves(MoveEntry* first, MoveEntry* end, int ply, Move hash_move);
bool sort_pass(MoveEntry* first, MoveEntry* end, int k);
// Material a capture or promotion expects to win: the captured value (plus
// 800 for a promotion), minus what the mover puts at stake (900 for a
// promoting pawn) when the side not to move attacks the destination. Seen on
// the board before the move, the mover still on its square.
inline int exchange_gain(Move m) {
  int gain = piece_value[move_captured(m)];
  int risk = piece_value[move_piece_code(m)];
  if (move_promo(m)) {
    gain += 800;
    risk = 900;
  }
  return attacked(move_to(m), side ^ 8) ? gain - risk : gain;
}
void update_history(Move move, int ply, int depth);
// Before a search that keeps the tables: the history counters scaled down,
// so that what the last move's search learnt guides but no longer rules.
void age_history();
void update_pv(int ply, Move move);

// ---------------------------------------------------------------- transposition table
constexpr int TT_LOWER = 1;
constexpr int TT_UPPER = 2;
constexpr int TT_EXACT = 3;

struct TTHit {
  Move move;
  int bound;
  int depth;
  int score;
};

// A fresh table of at most `megabytes` (its size in megabytes returned; 0
// for the built-in bucket below 2), its memory faulted in now. Asking again
// for the size in use clears it in place.
int tt_init(int megabytes);
void tt_free();
// Sets the table in use aside untouched, with the history counters learnt
// alongside it, leaving none in use: tt_init then brings up another for a
// separate job. tt_restore frees that one and puts the set-aside table and
// counters back as they were.
void tt_set_aside();
void tt_restore();
void clear_tables();
// How many times clear_tables has run, so that a helper thread (whose
// history the clear cannot reach) clears its own before its next search.
extern unsigned table_clears;
void tt_age();
// Killers of plies 0..63 back to empty (part of clearing and of aging).
void clear_killers();
bool tt_probe(int ply, TTHit& hit);
void tt_store(int ply, int depth, int bound, int score, Move move);
// Starts loading the bucket of `key` into the cache, so that a probe soon
// after does not wait for memory.
void tt_prefetch(u64 key);
// For tests: the number of entries (0 for the built-in bucket), and one
// slot of a key's bucket decoded as a probe at ply 0 reads it (a mate score
// shows its stored distance), with its age bit.
struct TTSlot {
  u64 key;
  TTHit hit;
  bool old;
};
u32 tt_entry_count();
TTSlot tt_slot(u64 key, int slot);
// How full the table is, in entries per thousand that hold a position stored
// or found by the current search, sampled over the first thousand entries.
int tt_hashfull();

// ---------------------------------------------------------------- evaluation and search
// The static score of the position, for the side to move.
int evaluate();
// evaluate() of the position after the legal move m, worked out without
// playing it; `now` is evaluate() of the position as it stands.
int evaluate_after(Move m, int now);
int quiesce(int alpha, int beta, int ply);
int search(int alpha, int beta, int depth, int ply);

// ---------------------------------------------------------------- helper threads
// A search on several threads: helpers search the root of the caller of
// think, each on its own copy of the position and with its own stacks,
// history and killers, and share what they learn only through the table.
// Each searches iterations that its place leaves it (helpers skip depths in
// different patterns, so that they spread over neighbouring depths instead
// of all searching the same tree), without a clock or depth limit, until the
// search they help is over. start_helpers runs after the tables are prepared for the
// search, with the number of root moves it searches (the first of
// legal_moves). stop_helpers, as the search ends, only tells them to stop,
// so that the answer does not wait for threads the system may not run at
// once; park_helpers returns once every helper is parked again. think and
// every writer of the table's size, epochs and stamps park them first, and
// a front end parks them right after answering, before it reads its next
// command.
extern TALVO_PER_THREAD int helper_index;  // 0 in the caller of think
void start_helpers(int root_moves);
void stop_helpers();
void park_helpers();
// A helper's clock poll: publishes its node count, true once it must stop.
bool helper_poll(std::int64_t nodes);

// ---------------------------------------------------------------- driver
constexpr int FULL_WINDOW = 32767;
constexpr int ASPIRATION = 50;
// What the next search may spend. The search owns it; the front end writes it
// before calling think (the xboard loop keeps it from command to command, a
// front end that gets all limits with each search request rewrites it).
// Times are milliseconds, 64-bit because they come straight from protocol
// input; the budget saturates at the 32-bit clock's range.
constexpr int MAX_ITERATION = 99;  // the deepest iteration any search starts
struct SearchLimits {
  std::int64_t move_time_ms = 2000;  // above 0: a fixed time per move
  int move_time_reserve_ms = 100;    // kept back from a fixed time for transmission
  bool unlimited = false;            // no time budget at all: depth, nodes or the front end stop it
  int depth = MAX_ITERATION;         // deepest iteration the driver may start
  int control_moves = 0;             // moves per time control; 0 selects increment mode
  std::int64_t control_base_ms = 0;  // base time of the control
  std::int64_t increment_ms = 0;
  int moves_to_go = 0;        // moves left to the next control; counted down after every engine move
  std::int64_t clock_ms = 0;  // the engine's time left; 0 when not known
  // Above 0, with the clock known: the clock is shared out over this many
  // moves (fewer when moves_to_go is closer), the plan of engines that get
  // the clock with every request; 0: the rules above.
  int clock_horizon = 0;
  std::int64_t nodes = 0;  // stop once about this many nodes are searched (checked at the clock poll); 0: none
  int lines = 1;           // best root moves searched and reported each with its own score (capped by the root moves)
  // Above 0: the search considers only these root moves (those of them that
  // are legal; when none is, every move).
  int search_move_count = 0;
  Move search_moves[MAX_MOVES];
  // Threads that search: this one and up to threads - 1 helpers among the
  // workers there are (set_workers), each on its own position over the
  // shared table. The answer and the reports are this thread's alone.
  int threads = 1;
};
extern SearchLimits limits;

// What the search tells the front end while it runs, and the one thing it
// asks. Plain function pointers, each optional (null: nothing reported, never
// interrupted), called a few times per iteration and at each clock poll. The
// move to play is think's result.
constexpr int LINE_EXACT = 0;      // a new best line inside the window
constexpr int LINE_FAIL_HIGH = 1;  // the pass failed high: score is a lower bound
constexpr int LINE_FAIL_LOW = 2;   // the pass failed low: score is an upper bound, pv[0] the old best move
struct SearchLine {
  int depth;       // the iteration
  int sel_depth;   // the deepest ply it reached
  int score;       // centipawns from the root side's point of view; beyond +-MATE_BOUND a mate
  int kind;        // LINE_EXACT, LINE_FAIL_HIGH or LINE_FAIL_LOW
  int elapsed_ms;  // since the search started
  std::int64_t nodes;
  const Move* pv;  // at least one move
  int pv_length;
  int rank;  // 0 in a one-line search; else the line's place from 1 (best first), each reported per iteration
};
struct SearchHooks {
  void (*line)(const SearchLine& line);
  // Called at every clock poll; true stops the search as a spent budget does.
  bool (*interrupt)();
  // Called before each root move is searched, with its 1-based place in the
  // iteration's order.
  void (*root_move)(Move move, int number);
};
extern SearchHooks search_hooks;

extern int iteration;
// A search of several lines (limits.lines above 1) keeps the root moves of its
// last completed iteration here, best first, each scored exactly.
constexpr int MAX_LINES = 16;
struct RootLine {
  int score;
  int pv_length;
  Move pv[PV_SIZE];
};
extern RootLine root_lines[MAX_LINES];
extern int root_line_count;
int compute_time_budget();
// Searches the game position within `limits`; returns the move to play, which
// also stands first in legal_moves. The game must be in progress. A search
// narrowed by limits.search_moves instead leaves legal_moves as it found
// them.
Move think();
void move_to_front(MoveEntry* list, MoveEntry* entry);
void count_down_moves_to_go();
