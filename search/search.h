// talvo search: evaluation, transposition table, move ordering, the search
// stack and clock, alpha-beta, quiescence and the iterative-deepening driver.
//
// All of it is plain global state on one thread. The move lists of every ply
// on the current path lie one behind the other in `move_stack`; ply p's list
// runs from search_stack[p-1].moves_end to search_stack[p].moves_end. The
// clock is polled every 1024 nodes through the shared node counter.
#pragma once

#include "movegen/movegen.h"

// ---------------------------------------------------------------- constants
constexpr int MAX_PLY = 64;
constexpr int MATE_SCORE = 31000;
constexpr int MATE_BOUND = 30000;
constexpr int HASH_MOVE_SCORE = 2700;

// ---------------------------------------------------------------- search stack
struct SearchPly {
  MoveEntry* moves_end;
  Move killer1;
  Move killer2;
  u64 key;
};

extern SearchPly search_stack[MAX_PLY];
// Lists are built at plies 1..63 only (a node at MAX_PLY returns first) and no
// generator writes more than 256 entries, so the deepest possible path of
// maximal lists fits with a spare list behind it: no position can write past
// the buffer, and no check is needed in the hot path.
constexpr int MOVE_STACK_SIZE = MAX_PLY * 256 + 256;
extern MoveEntry move_stack[MOVE_STACK_SIZE];

// 64-bit so that long fixed-time searches cannot overflow it.
extern long node_count;
extern bool stop_search;
extern int root_score;
extern int search_start;
extern int time_budget;

// The platform's 32-bit millisecond tick counter; take differences in
// signed 32-bit arithmetic.
std::int32_t tick_ms();
// later - earlier in signed 32-bit arithmetic, correct across a wrap.
inline int tick_diff(std::int32_t later, std::int32_t earlier) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(later) - static_cast<std::uint32_t>(earlier));
}
void check_clock();

// ---------------------------------------------------------------- ordering
extern u32 history[2][4096];  // [side >> 3][from + 64 * to]
extern Move pv[66][66];
extern int pv_length[MAX_ROWS];
void order_moves(MoveEntry* first, MoveEntry* end, int ply, Move hash_move);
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
void update_pv(int ply, Move move);

// ---------------------------------------------------------------- transposition table
struct TTEntry {
  u64 key;
  u64 data;
};
static_assert(sizeof(TTEntry) == 16);

constexpr int TT_LOWER = 1;
constexpr int TT_UPPER = 2;
constexpr int TT_EXACT = 3;

struct TTHit {
  Move move;
  int bound;
  int depth;
  int score;
};

extern TTEntry* tt_entries;
extern u32 entry_count;
extern u32 index_mask;

int tt_init(int megabytes);
void tt_free();
void clear_tables();
void tt_age();
// Killers of plies 0..63 back to empty (part of clearing and of aging).
void clear_killers();
bool tt_probe(int ply, TTHit& hit);
void tt_store(int ply, int depth, int bound, int score, Move move);

// ---------------------------------------------------------------- evaluation and search
// Set once at static initialisation; read only by evaluate.
extern u64 centre_squares;
int evaluate();
int quiesce(int alpha, int beta, int ply);
int search(int alpha, int beta, int depth, int ply);

// ---------------------------------------------------------------- driver
extern int iteration;
int compute_time_budget();
void think();
void move_to_front(MoveEntry* list, MoveEntry* entry);
void print_thinking(int score, const char* mark);
void count_down_moves_to_go();
